#include "arr/SonarrService.h"
#include "core/AppLogger.h"
#include "core/Json.h"
#include "core/models/IntegrationError.h"
#include "platform/Http.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

namespace kivora {
namespace {

using platform::HttpRequest;
using platform::HttpResponse;

// Sonarr asks every indexer while the request waits.
constexpr auto releaseSearchTimeout = 900s;

} // namespace

QCoro::Task<QList<SonarrRelease>> SonarrService::searchReleases(QString path, QString subject,
                                                                QString unreadableLine,
                                                                bool logFailure,
                                                                SonarrConnection connection)
{
    QPointer<SonarrService> self(this);
    const QString key = co_await apiKey(connection.id);
    ensureAlive(self);
    HttpRequest search = request(connection.serverURL, path, key, releaseSearchTimeout);
    const QString line = u"Sonarr interactive search for "_s + subject;
    AppLogger::shared().info(u"%1 starting, allowing %2s"_s.arg(
        line, QString::number(std::chrono::seconds(releaseSearchTimeout).count())));
    // The clock outlives the service, so the time can be told even after it is gone.
    const platform::Clock &clock = m_clock;
    const std::chrono::nanoseconds started = clock.monotonicNow();
    const auto elapsed = [&clock, started] {
        return QString::number(
            std::chrono::duration_cast<std::chrono::seconds>(clock.monotonicNow() - started)
                .count());
    };
    QList<SonarrRelease> found;
    std::exception_ptr failure;
    try {
        const HttpResponse response = co_await sendExpectingSuccess(std::move(search));
        const QJsonValue answer = json::parse(response.body).raw();
        const QJsonArray items = answer.toArray();
        const bool allObjects = answer.isArray()
            && std::all_of(items.begin(), items.end(),
                           [](const QJsonValue &item) { return item.isObject(); });
        if (!allObjects) {
            AppLogger::shared().error(unreadableLine);
            AppLogger::shared().info(
                u"%1 finished in %2s (unreadable response)"_s.arg(line, elapsed()));
            throw IntegrationError(IntegrationError::Case::connectionFailed);
        }
        AppLogger::shared().info(u"%1 finished in %2s (%3 release(s))"_s.arg(
            line, elapsed(), QString::number(items.size())));
        found.reserve(items.size());
        for (const QJsonValue &item : items)
            found.append(SonarrRelease::fromJson(item.toObject()));
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        if (logFailure)
            AppLogger::shared().info(
                u"%1 ended after %2s: %3"_s.arg(line, elapsed(), describeFailure(failure)));
        std::rethrow_exception(failure);
    }
    co_return found;
}

QCoro::Task<QList<SonarrRelease>> SonarrService::releases(qint64 seriesId, qint64 season,
                                                          SonarrConnection connection)
{
    co_return co_await searchReleases(
        u"/api/v3/release?seriesId=%1&seasonNumber=%2"_s.arg(QString::number(seriesId),
                                                             QString::number(season)),
        u"seriesId=%1 S%2"_s.arg(QString::number(seriesId), QString::number(season)),
        u"SonarrRelease: response is not a JSON array"_s, false, connection);
}

QCoro::Task<QList<SonarrRelease>> SonarrService::releases(qint64 episodeId,
                                                          SonarrConnection connection)
{
    co_return co_await searchReleases(u"/api/v3/release?episodeId="_s + QString::number(episodeId),
                                      u"episodeId="_s + QString::number(episodeId),
                                      u"SonarrRelease (episode): response is not a JSON array"_s,
                                      true, connection);
}

QCoro::Task<> SonarrService::grabRelease(QString guid, qint64 indexerId,
                                         SonarrConnection connection)
{
    QPointer<SonarrService> self(this);
    const QString key = co_await apiKey(connection.id);
    ensureAlive(self);
    HttpRequest grab = request(connection.serverURL, u"/api/v3/release"_s, key, requestTimeout);
    grab.method = "POST";
    grab.headers.set("Content-Type", "application/json");
    grab.body = QJsonDocument(QJsonObject {{u"guid"_s, guid}, {u"indexerId"_s, indexerId}})
                    .toJson(QJsonDocument::Compact);
    const HttpResponse response = co_await platform::Http::send(std::move(grab));
    if (response.isSuccess())
        co_return;
    ensureAlive(self);
    failGrab(response, QString());
}

} // namespace kivora
