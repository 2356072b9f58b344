#include "app/Application.h"

#include <QApplication>
#include <QQuickWindow>
#include <QTimer>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

class TestAppStart : public QObject
{
    Q_OBJECT

private slots:
    void showsMainWindowAndQuitsWhenItCloses()
    {
        kivora::app::Application shell;
        QVERIFY(shell.start());
        QQuickWindow *window = shell.mainWindow();
        QVERIFY(window);
        QCOMPARE(window->title(), u"Kivora"_s);
        QVERIFY(QTest::qWaitForWindowExposed(window));

        // Closing the only window ends the event loop with exit code 0.
        QTimer::singleShot(0, window, &QWindow::close);
        QCOMPARE(QApplication::exec(), 0);
        QVERIFY(!window->isVisible());
    }
};

int main(int argc, char *argv[])
{
    kivora::app::setApplicationIdentity();
    QApplication app(argc, argv);
    TestAppStart test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_appstart.moc"
