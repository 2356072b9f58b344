#pragma once

#include <QObject>
#include <QUrl>

#include <memory>

class QQmlApplicationEngine;
class QQmlEngine;
class QQuickWindow;

namespace kivora::ui {
class Theme;
}

namespace kivora::app {

// Builds the shell: the QML engine and the main window. The QApplication is the caller's, so the
// executable and the tests start the same shell.
class Application : public QObject
{
    Q_OBJECT

public:
    // The main window's view, built into the application.
    static QUrl mainView();

    // In a test host whose network is refused, the views' own requests are refused as well.
    explicit Application(const QUrl &rootView = mainView(), QObject *parent = nullptr);
    ~Application() override;

    // Loads the main window. Returns false (after logging why) when the root view fails to load.
    // Closing the window does not end the program: it goes on in the tray until Quit or Ctrl+Q.
    bool start();

    QQuickWindow *mainWindow() const;
    QQmlEngine *engine() const;
    // Shows the main window and brings it forward.
    void showMainWindow();

private:
    const QUrl m_rootView;
    // The views' Theme singleton; declared before the engine, which must go first.
    std::unique_ptr<ui::Theme> m_theme;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
};

// Application-wide identity (organisation, name, version) that QStandardPaths and the window
// title rely on. Called once, before the QApplication is built.
void setApplicationIdentity();

} // namespace kivora::app
