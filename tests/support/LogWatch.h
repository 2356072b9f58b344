#pragma once

#include "core/AppLogger.h"
#include "core/LogStore.h"

#include <QStringList>

namespace kivora::test {

// The lines AppLogger::shared() writes from the watch's creation on, without their time stamp:
// "[WARNING] [watchlist] HTTP 503 (attempt 1/3): busy". Header only: the tests that use it link
// kivora_core. Runs on the main thread (the LogStore's).
class LogWatch
{
public:
    LogWatch()
    {
        AppLogger::shared().flush();
        m_start = LogStore::shared().revision();
    }

    [[nodiscard]] QStringList lines() const
    {
        AppLogger::shared().flush();
        const LogStore &store = LogStore::shared();
        const auto added = qsizetype(store.revision() - m_start);
        QStringList result;
        for (const QString &line :
             store.entries().mid(qMax<qsizetype>(0, store.entries().size() - added))) {
            // "[<time>] [LEVEL] message": drop the time.
            const qsizetype end = line.indexOf(QLatin1String("] "));
            result.append(end < 0 ? line : line.mid(end + 2));
        }
        return result;
    }

private:
    quint64 m_start = 0;
};

} // namespace kivora::test
