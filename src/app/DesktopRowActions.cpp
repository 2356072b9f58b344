#include "app/DesktopRowActions.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QFileInfo>
#include <QGuiApplication>

namespace kivora::app {

void DesktopRowActions::copyText(const QString &text)
{
    // Without a desktop (a process with no window system) there is no clipboard to fill.
    if (QGuiApplication *desktop = qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        desktop->clipboard()->setText(text);
}

void DesktopRowActions::revealFile(const QUrl &file)
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(file.toLocalFile()).absolutePath()));
}

} // namespace kivora::app
