#pragma once

#include <QString>
#include <qcoro/qcorotask.h>

namespace kivora {

// The user notices the watcher sends about the files it processed. They belong to the
// auto-processing kind, so the user's notification switches for it decide whether they show; they
// have no category and no sound.
class WatcherNotices
{
public:
    virtual ~WatcherNotices() = default;

    // Never throws; a notice that is declined changes nothing for the caller.
    virtual QCoro::Task<> sendAutoProcessingNotification(QString body) = 0;
};

} // namespace kivora
