#include "app/Application.h"
#include "core/AppLogger.h"
#include "platform/Http.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    kivora::app::setApplicationIdentity();
    // Before the application object: when that cannot be built (no display, no platform plugin),
    // Qt's last words must reach the log file too. The platform layer and QML report through Qt
    // logging as well.
    kivora::AppLogger::installMessageHandler();
    QApplication qtApp(argc, argv);

    kivora::app::Application shell;
    if (!shell.start())
        return 1;
    const int status = QApplication::exec();
    // Winds down Qt's network thread, and any transfer it still holds, while the event loop's
    // objects all still exist.
    kivora::platform::Http::releaseManager();
    return status;
}
