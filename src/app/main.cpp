#include "app/Application.h"
#include "core/AppLogger.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    kivora::app::setApplicationIdentity();
    QApplication qtApp(argc, argv);
    // Qt's own warnings and the platform layer's categories go to the log file too.
    kivora::AppLogger::installMessageHandler();

    kivora::app::Application shell;
    if (!shell.start())
        return 1;
    return QApplication::exec();
}
