#include "app/Application.h"
#include "core/AppLogger.h"
#include "platform/Http.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    kivora::app::setApplicationIdentity();
    QApplication qtApp(argc, argv);
    // The platform layer logs through Qt categories ("kivora.*"); route them into the log file.
    kivora::AppLogger::installMessageHandler();

    kivora::app::Application shell;
    if (!shell.start())
        return 1;
    const int status = QApplication::exec();
    // Winds down Qt's network thread, and any transfer it still holds, while the event loop's
    // objects all still exist.
    kivora::platform::Http::releaseManager();
    return status;
}
