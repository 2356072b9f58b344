#include "arr/AnimeReleaseProfiles.h"
#include "arr/SonarrService.h"
#include "core/AppLogger.h"
#include "core/models/IntegrationError.h"
#include "platform/Http.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QSet>

using namespace Qt::Literals::StringLiterals;

namespace kivora {
namespace {

using platform::HttpRequest;
using platform::HttpResponse;
using namespace animeprofiles;

// The user text of a failure, whichever layer threw it.
QString describe(const std::exception &failure)
{
    if (const auto *integration = dynamic_cast<const IntegrationError *>(&failure))
        return integration->errorDescription();
    if (const auto *http = dynamic_cast<const platform::HttpError *>(&failure))
        return http->message();
    return QString::fromUtf8(failure.what());
}

bool isCancellation(const std::exception &failure)
{
    const auto *http = dynamic_cast<const platform::HttpError *>(&failure);
    return http && http->kind() == platform::HttpError::Kind::cancelled;
}

// Anime by Sonarr's own series type, or a Japanese animated show Sonarr files as standard.
bool isAnime(const SonarrSeries &series)
{
    if (series.seriesType == u"anime"_s)
        return true;
    const bool japanese = series.originalLanguage && series.originalLanguage->name
        && series.originalLanguage->name->toLower() == u"japanese"_s;
    if (!japanese || !series.genres)
        return false;
    return std::any_of(series.genres->cbegin(), series.genres->cend(), [](const QString &genre) {
        const QString lower = genre.toLower();
        return lower == u"anime"_s || lower == u"animation"_s;
    });
}

// A whole JSON number; Sonarr's ids and tags are never fractions.
std::optional<qint64> integerOf(const QJsonValue &value)
{
    if (!value.isDouble() || double(value.toInteger()) != value.toDouble())
        return std::nullopt;
    return value.toInteger();
}

// The "tags" member as a list of integers; missing or of another shape, none.
QList<qint64> tagsOf(const QJsonObject &record)
{
    const QJsonValue tags = record.value(u"tags"_s);
    if (!tags.isArray())
        return {};
    QList<qint64> ids;
    for (const QJsonValue &tag : tags.toArray()) {
        const std::optional<qint64> id = integerOf(tag);
        if (!id)
            return {};
        ids.append(*id);
    }
    return ids;
}

QJsonArray jsonArray(const QList<qint64> &ids)
{
    QJsonArray array;
    for (const qint64 id : ids)
        array.append(id);
    return array;
}

} // namespace

QCoro::Task<> SonarrService::applyAnimePreferenceTags(std::optional<QString> preference,
                                                      SonarrConnection connection)
{
    QPointer<SonarrService> self(this);
    const QString label = preferenceLabel(preference);
    qsizetype animeCount = 0;
    qsizetype updated = 0;
    try {
        QSet<qint64> preferenceTagIds;
        std::optional<qint64> wantedTagId;
        for (const QString &tagLabel : {dubbedLabel, subbedLabel}) {
            if (tagLabel == label) {
                // Only the wanted tag is created: a missing other tag has no series to leave.
                const qint64 id = co_await createTag(tagLabel, connection.serverURL, connection.id);
                ensureAlive(self);
                preferenceTagIds.insert(id);
                wantedTagId = id;
            } else {
                const std::optional<qint64> id =
                    co_await tagID(tagLabel, connection.serverURL, connection.id);
                ensureAlive(self);
                if (id)
                    preferenceTagIds.insert(*id);
            }
        }
        const QString key = co_await apiKey(connection.id);
        ensureAlive(self);
        const QList<SonarrSeries> library = co_await allSeries(connection);
        ensureAlive(self);
        QList<SonarrSeries> anime;
        std::copy_if(library.cbegin(), library.cend(), std::back_inserter(anime), isAnime);
        animeCount = anime.size();

        for (const SonarrSeries &series : std::as_const(anime)) {
            const QList<qint64> current = series.tags.value_or(QList<qint64>());
            // A series whose listed tags are right costs no request.
            if (mergedPreferenceTags(current, wantedTagId, preferenceTagIds) == current)
                continue;
            const QString path = u"/api/v3/series/"_s + QString::number(series.id);
            HttpRequest read;
            try {
                read = request(connection.serverURL, path, key, requestTimeout);
            } catch (const IntegrationError &) {
                continue;
            }
            const HttpResponse answer = co_await platform::Http::send(std::move(read));
            ensureAlive(self);
            if (!answer.isSuccess())
                continue;
            const QJsonDocument document = QJsonDocument::fromJson(answer.body);
            if (!document.isObject())
                continue;
            // The record goes back whole, as read, with only its tags changed: Sonarr replaces
            // the series with what it is sent, members this program does not know included.
            QJsonObject record = document.object();
            record.insert(
                u"tags"_s,
                jsonArray(mergedPreferenceTags(tagsOf(record), wantedTagId, preferenceTagIds)));
            HttpRequest write = request(connection.serverURL, path, key, requestTimeout);
            write.method = "PUT";
            write.headers.set("Content-Type", "application/json");
            write.body = QJsonDocument(record).toJson(QJsonDocument::Compact);
            const HttpResponse written = co_await platform::Http::send(std::move(write));
            ensureAlive(self);
            if (written.isSuccess())
                ++updated;
            else
                AppLogger::shared().warning(
                    u"⚠️ Failed to set the anime preference tag on '%1'"_s.arg(series.title));
        }
    } catch (const std::exception &failure) {
        if (!isCancellation(failure))
            AppLogger::shared().error(u"❌ Failed to tag anime series: "_s + describe(failure));
        co_return;
    }
    if (updated == 0)
        AppLogger::shared().debug(
            u"🏷️ All %1 anime series already match preference '%2'"_s.arg(
                QString::number(animeCount), label));
    else
        AppLogger::shared().info(
            u"🏷️ Set anime preference '%1' on %2 of %3 anime series"_s.arg(
                label, QString::number(updated), QString::number(animeCount)));
}

} // namespace kivora
