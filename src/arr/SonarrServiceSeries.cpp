#include "arr/ArrAddAnswer.h"
#include "arr/SonarrService.h"
#include "core/AppLogger.h"
#include "core/Json.h"
#include "core/models/IntegrationError.h"
#include "core/models/TitleFolders.h"
#include "core/text/FileNames.h"
#include "platform/Http.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QSet>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

namespace kivora {
namespace {

using platform::HttpRequest;
using platform::HttpResponse;

// A miss is reported again only after this long, so a poll that asks every few minutes does
// not repeat the same warning all day.
constexpr std::chrono::nanoseconds unmonitorMissMemory = 24h;

QString kindWord(bool isAnime)
{
    return isAnime ? u"anime"_s : u"TV"_s;
}

bool isNonEmpty(const std::optional<QString> &text)
{
    return text && !text->isEmpty();
}

} // namespace

QCoro::Task<std::optional<qint64>>
SonarrService::addSeries(qint64 tmdbId, qint64 tvdbId, SonarrConnection connection, bool isAnime,
                         bool monitored, std::optional<QString> title,
                         std::optional<QString> animePreference, bool monitorNoEpisodes)
{
    QPointer<SonarrService> self(this);
    const QString key = co_await apiKey(connection.id);
    ensureAlive(self);
    if (!connection.defaultQualityProfileId || !connection.defaultRootPath)
        throw IntegrationError(IntegrationError::Case::missingConfiguration);
    SonarrSeriesLookup series = co_await verifiedTvdbLookup(key, tvdbId, tmdbId, title, connection);
    ensureAlive(self);
    const QString resolvedTitle = series.title;

    const AddSettings settings = m_addSettings ? m_addSettings() : AddSettings {};
    const std::optional<QString> destination =
        isAnime ? settings.animeFolder : settings.seriesFolder;
    const std::optional<QString> otherDestination =
        isAnime ? settings.seriesFolder : settings.animeFolder;
    const bool inTitleFolders =
        isAnime ? settings.animeInTitleFolders : settings.seriesInTitleFolders;

    QStringList roots;
    try {
        const QList<RootFolder> listed = co_await rootFolders(connection.serverURL, connection.id);
        for (const RootFolder &root : listed)
            roots.append(root.path);
    } catch (...) {
        // Without Sonarr's folders the series still goes under a root it can use.
        roots.clear();
    }
    ensureAlive(self);

    const QString folderTitle = title.value_or(resolvedTitle);
    const std::optional<TitleFolderLocation> renamerFolder = locateExistingTitleFolder(
        folderTitle, destination, inTitleFolders, roots, otherDestination);
    if (renamerFolder) {
        series.rootFolderPath = renamerFolder->rootFolderPath;
        series.path = renamerFolder->titleFolderPath;
        AppLogger::shared().info(u"Sonarr: adding '%1' at %2, where the renamer files it"_s.arg(
            resolvedTitle, renamerFolder->titleFolderPath));
    } else {
        const std::optional<QString> root = rootFolderAvoidingOtherKind(
            *connection.defaultRootPath, isAnime, otherDestination, roots);
        if (!root) {
            AppLogger::shared().error(
                u"Sonarr: not adding '%1': the default root %2 is the %3 library and Sonarr has "
                "no other root folder the app could read"_s.arg(
                    resolvedTitle, *connection.defaultRootPath, kindWord(!isAnime)));
            throw IntegrationError::unknown(
                u"Sonarr has no %1 root folder for '%2'. Add one in Sonarr or set the app's %1 "
                "destination to one of Sonarr's root folders."_s.arg(kindWord(isAnime),
                                                                     resolvedTitle));
        }
        const QString name = sanitizedFileName(folderTitle);
        if (name.isEmpty())
            throw IntegrationError::unknown(
                u"'%1' has no title the app can name a folder after"_s.arg(resolvedTitle));
        const QString trimmedRoot = trimmingTrailingSlashes(*root);
        const QString path =
            trimmedRoot.endsWith(u'/') ? trimmedRoot + name : trimmedRoot + u'/' + name;
        series.rootFolderPath = *root;
        series.path = path;
        AppLogger::shared().warning(
            u"Sonarr: adding '%1' at %2 — the app's %3 destination (%4) is not a Sonarr root "
            "folder or does not use per-show folders, so Sonarr may not see the files the app "
            "imports"_s.arg(resolvedTitle, path, kindWord(isAnime),
                            isNonEmpty(destination) ? *destination : u"none"_s));
    }

    series.qualityProfileId = connection.defaultQualityProfileId;
    if (connection.defaultLanguageProfileId)
        series.languageProfileId = connection.defaultLanguageProfileId;
    series.monitored = monitored;
    series.seriesType = isAnime ? u"anime"_s : u"standard"_s;
    series.seasonFolder = isAnime ? settings.animeSeasonFolders : settings.seriesSeasonFolders;

    if (isAnime && (animePreference == u"dubbed"_s || animePreference == u"subbed"_s)) {
        std::optional<qint64> tagId;
        try {
            tagId = co_await createTag(*animePreference, connection.serverURL, connection.id);
        } catch (...) {
            // The series matters more than its tag: add it without.
            tagId.reset();
        }
        ensureAlive(self);
        if (tagId) {
            QList<qint64> tags = series.tags.value_or(QList<qint64>());
            if (!tags.contains(*tagId))
                tags.append(*tagId);
            series.tags = tags;
            AppLogger::shared().info(
                u"Applied '%1' tag (ID: %2) to anime series before add (TMDb ID: %3)"_s.arg(
                    *animePreference, QString::number(*tagId), QString::number(tmdbId)));
        }
    }
    series.addOptions = SonarrAddOptions {
        monitored && !monitorNoEpisodes,
        monitorNoEpisodes ? std::optional<QString>(u"none"_s) : std::nullopt,
    };

    HttpRequest add = request(connection.serverURL, u"/api/v3/series"_s, key, requestTimeout);
    add.method = "POST";
    add.headers.set("Content-Type", "application/json");
    add.body = json::encode(series);
    const std::optional<qint64> newId = co_await sendAdd(std::move(add));
    AppLogger::shared().info(
        u"Successfully added series (TMDb ID: %1, TVDb ID: %2, Sonarr ID: %3) to Sonarr as %4"_s
            .arg(QString::number(tmdbId), QString::number(tvdbId),
                 newId ? QString::number(*newId) : u"nil"_s, isAnime ? u"anime"_s : u"standard"_s));
    co_return newId;
}

QCoro::Task<> SonarrService::setEpisodesMonitored(QList<qint64> ids, bool monitored,
                                                  SonarrConnection connection)
{
    if (ids.isEmpty())
        co_return;
    QPointer<SonarrService> self(this);
    const QString key = co_await apiKey(connection.id);
    ensureAlive(self);
    HttpRequest write =
        request(connection.serverURL, u"/api/v3/episode/monitor"_s, key, requestTimeout);
    write.method = "PUT";
    write.headers.set("Content-Type", "application/json");
    QJsonArray episodeIds;
    for (const qint64 id : ids)
        episodeIds.append(id);
    write.body =
        QJsonDocument(QJsonObject {{u"episodeIds"_s, episodeIds}, {u"monitored"_s, monitored}})
            .toJson(QJsonDocument::Compact);
    co_await sendExpectingSuccess(std::move(write));
}

QCoro::Task<> SonarrService::setEpisodeMonitored(qint64 id, bool monitored,
                                                 SonarrConnection connection)
{
    QPointer<SonarrService> self(this);
    const QString key = co_await apiKey(connection.id);
    ensureAlive(self);
    const QString path = u"/api/v3/episode/"_s + QString::number(id);
    // The record goes back whole, as read: members this program does not model must survive.
    QJsonObject record = co_await readRecord(connection.serverURL, key, path);
    record.insert(u"monitored"_s, monitored);
    ensureAlive(self);
    co_await writeRecord(connection.serverURL, key, path, record);
}

QString SonarrService::unmonitorNotFoundKey(qint64 seriesId, qint64 season, qint64 episode)
{
    return u"%1:S%2E%3"_s.arg(QString::number(seriesId), QString::number(season),
                              QString::number(episode));
}

std::optional<SonarrFullEpisode>
SonarrService::findEpisode(qint64 season, qint64 episode, const QList<SonarrFullEpisode> &episodes,
                           bool absoluteNumbering)
{
    for (const SonarrFullEpisode &candidate : episodes) {
        if (candidate.seasonNumber == season && candidate.episodeNumber == episode)
            return candidate;
    }
    const bool seasonKnown =
        std::any_of(episodes.begin(), episodes.end(),
                    [season](const SonarrFullEpisode &e) { return e.seasonNumber == season; });
    if (!absoluteNumbering && seasonKnown)
        return std::nullopt;
    for (const SonarrFullEpisode &candidate : episodes) {
        if (candidate.absoluteEpisodeNumber == episode)
            return candidate;
    }
    return std::nullopt;
}

std::optional<SonarrFullEpisode>
SonarrService::episodeForUnmonitor(const QList<SonarrFullEpisode> &episodes, qint64 season,
                                   qint64 episode)
{
    for (const SonarrFullEpisode &candidate : episodes) {
        if (candidate.seasonNumber == season && candidate.episodeNumber == episode)
            return candidate;
    }
    // Unmonitoring only ever takes an absolute match that is in hand, so a wrong guess costs
    // nothing Sonarr still had to find.
    for (const SonarrFullEpisode &candidate : episodes) {
        if (candidate.absoluteEpisodeNumber == episode && candidate.hasFile == true
            && candidate.monitored != false)
            return candidate;
    }
    return std::nullopt;
}

void SonarrService::pruneUnmonitorNotFoundCache()
{
    const std::chrono::nanoseconds now = m_clock.monotonicNow();
    m_unmonitorNotFoundCache.removeIf(
        [now](const auto &entry) { return now - entry.value() >= unmonitorMissMemory; });
}

QCoro::Task<> SonarrService::unmonitorEpisode(qint64 seriesId, qint64 season, qint64 episode,
                                              SonarrConnection connection)
{
    QPointer<SonarrService> self(this);
    const QList<SonarrFullEpisode> known = co_await episodes(seriesId, connection);
    ensureAlive(self);
    const std::optional<SonarrFullEpisode> match = episodeForUnmonitor(known, season, episode);
    if (!match) {
        const QString key = unmonitorNotFoundKey(seriesId, season, episode);
        pruneUnmonitorNotFoundCache();
        if (!m_unmonitorNotFoundCache.contains(key)) {
            m_unmonitorNotFoundCache.insert(key, m_clock.monotonicNow());
            AppLogger::shared().warning(u"Episode not found for unmonitor"_s, u"SN.3"_s);
        }
        co_return;
    }
    if (match->seasonNumber != season || match->episodeNumber != episode)
        AppLogger::shared().info(u"Episode matched via fallback"_s, u"SN.2"_s);
    co_await setEpisodeMonitored(match->id, false, connection);
}

QCoro::Task<qint64> SonarrService::unmonitorEpisodes(qint64 seriesId,
                                                     QList<std::pair<qint64, qint64>> episodes,
                                                     SonarrConnection connection)
{
    if (episodes.isEmpty())
        co_return 0;
    QPointer<SonarrService> self(this);
    const QList<SonarrFullEpisode> known = co_await this->episodes(seriesId, connection);
    ensureAlive(self);
    QSet<qint64> ids;
    qsizetype notFound = 0;
    for (const auto &[season, number] : std::as_const(episodes)) {
        const std::optional<SonarrFullEpisode> match = episodeForUnmonitor(known, season, number);
        if (!match)
            ++notFound;
        else if (match->monitored != false)
            ids.insert(match->id);
    }
    if (notFound > 0)
        AppLogger::shared().debug(
            u"Sonarr unmonitor: %1 of %2 episode(s) not found for series %3 (tried direct + "
            "absolute number matching)"_s.arg(QString::number(notFound),
                                              QString::number(episodes.size()),
                                              QString::number(seriesId)));
    QList<qint64> sorted(ids.begin(), ids.end());
    std::sort(sorted.begin(), sorted.end());
    const auto count = qint64(sorted.size());
    co_await setEpisodesMonitored(std::move(sorted), false, connection);
    co_return count;
}

} // namespace kivora
