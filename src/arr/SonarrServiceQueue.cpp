#include "arr/SonarrService.h"
#include "core/Json.h"
#include "platform/Http.h"

#include <QPointer>

using namespace Qt::Literals::StringLiterals;

namespace kivora {

QCoro::Task<SonarrService::Queue> SonarrService::fetchQueue(SonarrConnection connection)
{
    QPointer<SonarrService> self(this);
    const QString key = co_await apiKey(connection.id);
    ensureAlive(self);
    Queue queue;
    const auto readPage = [&queue](const QByteArray &body) {
        const auto answer = json::decode<SonarrQueueResponse>(body);
        queue.rows.append(answer.records);
        return QueuePage {answer.records.size(), answer.totalRecords};
    };
    const QueryItems includeItems {{u"includeSeries"_s, u"true"_s},
                                   {u"includeEpisode"_s, u"true"_s}};
    queue.complete = co_await readQueuePages(connection.serverURL, key, includeItems, readPage);
    co_return queue;
}

QCoro::Task<bool> SonarrService::removeQueueItem(SonarrQueueItem row, bool blocklist,
                                                 SharedDownloadGuard sharedDownloadGuard,
                                                 bool skipRedownload, SonarrConnection connection)
{
    QPointer<SonarrService> self(this);
    const RemovableQueueRow target = removableRow(row);
    if (refusesImporting(target))
        co_return false;
    if (sharedDownloadGuard != SharedDownloadGuard::unchecked) {
        const Queue queue = co_await fetchQueue(connection);
        ensureAlive(self);
        if (refusesSharedDownload(target, queuerules::views(queue.rows), queue.complete,
                                  sharedDownloadGuard, u"episodes"_s))
            co_return false;
    }
    co_return co_await sendQueueRemoval(connection.serverURL, connection.id, target, blocklist,
                                        skipRedownload);
}

} // namespace kivora
