#pragma once

#include <QObject>

#include <functional>
#include <memory>

class QAction;
class QMenu;
class QSystemTrayIcon;

namespace kivora {

class KivoSettingsStore;

namespace app {

// Kivora's tray item, there for the whole run: the processing mode, the window, Settings, About
// and Quit. The menu reads the settings store live, so it always shows the current mode.
class TrayMenu : public QObject
{
    Q_OBJECT

public:
    // `openMainWindow` shows the main window (making it when none exists) and brings it forward.
    TrayMenu(KivoSettingsStore &settings, std::function<void()> openMainWindow,
             QObject *parent = nullptr);
    ~TrayMenu() override;

    // Shows the icon when the desktop has a tray; answers whether it has one. Without a tray the
    // window stays reachable by launching Kivora again.
    bool show();

    [[nodiscard]] QMenu *menu() const { return m_menu.get(); }

private:
    void refreshMode();
    void openWindowThenSettings(int delayMs);

    KivoSettingsStore &m_settings;
    std::function<void()> m_openMainWindow;
    std::unique_ptr<QMenu> m_menu;
    std::unique_ptr<QSystemTrayIcon> m_icon;
    QAction *m_manual = nullptr;
    QAction *m_automatic = nullptr;
};

} // namespace app
} // namespace kivora
