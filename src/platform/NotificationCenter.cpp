#include "platform/NotificationCenter.h"

#include <QCoreApplication>
#include <QThread>

namespace kivora::platform {

namespace {

QThread *mainThread()
{
    const auto *app = QCoreApplication::instance();
    return app ? app->thread() : nullptr;
}

} // namespace

NotificationCenter &NotificationCenter::shared()
{
    static NotificationCenter center;
    return center;
}

NotificationCenter::NotificationCenter(QObject *parent)
    : QObject(parent)
{
    // shared() may first be reached from a worker thread; delivery must still be on the main one.
    if (QThread *main = mainThread(); main && !parent && thread() != main)
        moveToThread(main);
}

void NotificationCenter::post(const QString &name, const QVariantMap &userInfo)
{
    if (QThread::currentThread() == thread()) {
        emit posted(name, userInfo);
        return;
    }
    QMetaObject::invokeMethod(
        this, [this, name, userInfo] { emit posted(name, userInfo); }, Qt::QueuedConnection);
}

} // namespace kivora::platform
