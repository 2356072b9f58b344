#include "app/Application.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    kivora::app::setApplicationIdentity();
    QApplication qtApp(argc, argv);

    kivora::app::Application shell;
    if (!shell.start())
        return 1;
    return QApplication::exec();
}
