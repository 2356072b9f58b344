#include "core/models/ArrApiModels.h"

#include <QHashFunctions>
#include <QJsonArray>
#include <QLocale>

#include <algorithm>
#include <cmath>

namespace kivora {

namespace {

using json::field;

constexpr auto kRadarrImageFields = std::tuple {
    field(u"coverType", &RadarrImage::coverType),
    field(u"url", &RadarrImage::url),
    field(u"remoteUrl", &RadarrImage::remoteUrl),
};

constexpr auto kRadarrAddOptionsFields = std::tuple {
    field(u"searchForMovie", &RadarrAddOptions::searchForMovie),
};

constexpr auto kRadarrMovieLookupFields = std::tuple {
    field(u"tmdbId", &RadarrMovieLookup::tmdbId),
    field(u"title", &RadarrMovieLookup::title),
    field(u"year", &RadarrMovieLookup::year),
    field(u"titleSlug", &RadarrMovieLookup::titleSlug),
    field(u"images", &RadarrMovieLookup::images),
    field(u"rootFolderPath", &RadarrMovieLookup::rootFolderPath),
    field(u"path", &RadarrMovieLookup::path),
    field(u"qualityProfileId", &RadarrMovieLookup::qualityProfileId),
    field(u"minimumAvailability", &RadarrMovieLookup::minimumAvailability),
    field(u"monitored", &RadarrMovieLookup::monitored),
    field(u"addOptions", &RadarrMovieLookup::addOptions),
    field(u"tags", &RadarrMovieLookup::tags),
};

constexpr auto kSonarrAlternateTitleFields = std::tuple {
    field(u"title", &SonarrAlternateTitle::title),
    field(u"seasonNumber", &SonarrAlternateTitle::seasonNumber),
};

constexpr auto kSonarrImageFields = std::tuple {
    field(u"coverType", &SonarrImage::coverType),
    field(u"url", &SonarrImage::url),
    field(u"remoteUrl", &SonarrImage::remoteUrl),
};

constexpr auto kSonarrSeasonFields = std::tuple {
    field(u"seasonNumber", &SonarrSeason::seasonNumber),
    field(u"monitored", &SonarrSeason::monitored),
};

constexpr auto kSonarrAddOptionsFields = std::tuple {
    field(u"searchForMissingEpisodes", &SonarrAddOptions::searchForMissingEpisodes),
    field(u"monitor", &SonarrAddOptions::monitor),
};

constexpr auto kSonarrSeriesLookupFields = std::tuple {
    field(u"tvdbId", &SonarrSeriesLookup::tvdbId),
    field(u"tmdbId", &SonarrSeriesLookup::tmdbId),
    field(u"title", &SonarrSeriesLookup::title),
    field(u"alternateTitles", &SonarrSeriesLookup::alternateTitles),
    field(u"year", &SonarrSeriesLookup::year),
    field(u"titleSlug", &SonarrSeriesLookup::titleSlug),
    field(u"images", &SonarrSeriesLookup::images),
    field(u"seasons", &SonarrSeriesLookup::seasons),
    field(u"rootFolderPath", &SonarrSeriesLookup::rootFolderPath),
    field(u"path", &SonarrSeriesLookup::path),
    field(u"qualityProfileId", &SonarrSeriesLookup::qualityProfileId),
    field(u"languageProfileId", &SonarrSeriesLookup::languageProfileId),
    field(u"monitored", &SonarrSeriesLookup::monitored),
    field(u"seriesType", &SonarrSeriesLookup::seriesType),
    field(u"seasonFolder", &SonarrSeriesLookup::seasonFolder),
    field(u"addOptions", &SonarrSeriesLookup::addOptions),
    field(u"tags", &SonarrSeriesLookup::tags),
};

constexpr auto kQualityProfileFields = std::tuple {
    field(u"id", &QualityProfile::id),
    field(u"name", &QualityProfile::name),
};

constexpr auto kLanguageProfileFields = std::tuple {
    field(u"id", &LanguageProfile::id),
    field(u"name", &LanguageProfile::name),
};

constexpr auto kTagFields = std::tuple {
    field(u"id", &Tag::id),
    field(u"label", &Tag::label),
};

constexpr auto kRootFolderFields = std::tuple {
    field(u"id", &RootFolder::id),
    field(u"path", &RootFolder::path),
    field(u"freeSpace", &RootFolder::freeSpace),
};

constexpr auto kImportPathsFields = std::tuple {
    field(u"droppedPath", &ArrImportPaths::droppedPath),
    field(u"importedPath", &ArrImportPaths::importedPath),
};

constexpr auto kRadarrHistoryMovieFields = std::tuple {
    field(u"id", &RadarrHistoryMovie::id),
    field(u"tmdbId", &RadarrHistoryMovie::tmdbId),
    field(u"title", &RadarrHistoryMovie::title),
    field(u"year", &RadarrHistoryMovie::year),
};

constexpr auto kRadarrHistoryRecordFields = std::tuple {
    field(u"id", &RadarrHistoryRecord::id),
    field(u"movieId", &RadarrHistoryRecord::movieId),
    field(u"eventType", &RadarrHistoryRecord::eventType),
    field(u"date", &RadarrHistoryRecord::date),
    field(u"sourceTitle", &RadarrHistoryRecord::sourceTitle),
    field(u"movie", &RadarrHistoryRecord::movie),
    field(u"data", &RadarrHistoryRecord::data),
    field(u"downloadId", &RadarrHistoryRecord::downloadId),
};

constexpr auto kSonarrHistorySeriesFields = std::tuple {
    field(u"id", &SonarrHistorySeries::id),
    field(u"tvdbId", &SonarrHistorySeries::tvdbId),
    field(u"title", &SonarrHistorySeries::title),
    field(u"year", &SonarrHistorySeries::year),
};

constexpr auto kSonarrHistoryEpisodeFields = std::tuple {
    field(u"id", &SonarrHistoryEpisode::id),
    field(u"seasonNumber", &SonarrHistoryEpisode::seasonNumber),
    field(u"episodeNumber", &SonarrHistoryEpisode::episodeNumber),
    field(u"title", &SonarrHistoryEpisode::title),
};

constexpr auto kSonarrHistoryRecordFields = std::tuple {
    field(u"id", &SonarrHistoryRecord::id),
    field(u"seriesId", &SonarrHistoryRecord::seriesId),
    field(u"episodeId", &SonarrHistoryRecord::episodeId),
    field(u"eventType", &SonarrHistoryRecord::eventType),
    field(u"date", &SonarrHistoryRecord::date),
    field(u"sourceTitle", &SonarrHistoryRecord::sourceTitle),
    field(u"series", &SonarrHistoryRecord::series),
    field(u"episode", &SonarrHistoryRecord::episode),
    field(u"data", &SonarrHistoryRecord::data),
    field(u"downloadId", &SonarrHistoryRecord::downloadId),
};

constexpr auto kRadarrLanguageFields = std::tuple {
    field(u"id", &RadarrLanguage::id),
    field(u"name", &RadarrLanguage::name),
};

constexpr auto kRadarrMovieFields = std::tuple {
    field(u"id", &RadarrMovie::id),
    field(u"tmdbId", &RadarrMovie::tmdbId),
    field(u"title", &RadarrMovie::title),
    field(u"year", &RadarrMovie::year),
    field(u"hasFile", &RadarrMovie::hasFile),
    field(u"isAvailable", &RadarrMovie::isAvailable),
    field(u"monitored", &RadarrMovie::monitored),
    field(u"status", &RadarrMovie::status),
    field(u"sizeOnDisk", &RadarrMovie::sizeOnDisk),
    field(u"images", &RadarrMovie::images),
    field(u"originalLanguage", &RadarrMovie::originalLanguage),
    field(u"releaseDate", &RadarrMovie::releaseDate),
    field(u"digitalRelease", &RadarrMovie::digitalRelease),
    field(u"physicalRelease", &RadarrMovie::physicalRelease),
    field(u"runtime", &RadarrMovie::runtime),
};

constexpr auto kServerAddResponseFields = std::tuple {
    field(u"id", &ServerAddResponse::id),
};

constexpr auto kArrStatusMessageFields = std::tuple {
    field(u"title", &ArrStatusMessage::title),
    field(u"messages", &ArrStatusMessage::messages),
};

constexpr auto kRadarrQueueMovieFields = std::tuple {
    field(u"id", &RadarrQueueMovie::id),
    field(u"title", &RadarrQueueMovie::title),
    field(u"year", &RadarrQueueMovie::year),
    field(u"tmdbId", &RadarrQueueMovie::tmdbId),
    field(u"monitored", &RadarrQueueMovie::monitored),
    field(u"hasFile", &RadarrQueueMovie::hasFile),
};

constexpr auto kRadarrQueueItemFields = std::tuple {
    field(u"id", &RadarrQueueItem::id),
    field(u"movieId", &RadarrQueueItem::movieId),
    field(u"title", &RadarrQueueItem::title),
    field(u"status", &RadarrQueueItem::status),
    field(u"sizeleft", &RadarrQueueItem::sizeleft),
    field(u"size", &RadarrQueueItem::size),
    field(u"timeleft", &RadarrQueueItem::timeleft),
    field(u"movie", &RadarrQueueItem::movie),
    field(u"downloadId", &RadarrQueueItem::downloadId),
    field(u"trackedDownloadStatus", &RadarrQueueItem::trackedDownloadStatus),
    field(u"trackedDownloadState", &RadarrQueueItem::trackedDownloadState),
    field(u"statusMessages", &RadarrQueueItem::statusMessages),
    field(u"added", &RadarrQueueItem::added),
    field(u"errorMessage", &RadarrQueueItem::errorMessage),
    field(u"downloadClientHasPostImportCategory",
          &RadarrQueueItem::downloadClientHasPostImportCategory),
    field(u"outputPath", &RadarrQueueItem::outputPath),
};

constexpr auto kRadarrQueueResponseFields = std::tuple {
    field(u"records", &RadarrQueueResponse::records),
    field(u"totalRecords", &RadarrQueueResponse::totalRecords),
};

constexpr auto kSonarrLanguageFields = std::tuple {
    field(u"id", &SonarrLanguage::id),
    field(u"name", &SonarrLanguage::name),
};

constexpr auto kSonarrSeriesFields = std::tuple {
    field(u"id", &SonarrSeries::id),
    field(u"tvdbId", &SonarrSeries::tvdbId),
    field(u"tmdbId", &SonarrSeries::tmdbId),
    field(u"title", &SonarrSeries::title),
    field(u"path", &SonarrSeries::path),
    field(u"year", &SonarrSeries::year),
    field(u"episodeFileCount", &SonarrSeries::episodeFileCount),
    field(u"episodeCount", &SonarrSeries::episodeCount),
    field(u"totalEpisodeCount", &SonarrSeries::totalEpisodeCount),
    field(u"monitored", &SonarrSeries::monitored),
    field(u"seriesType", &SonarrSeries::seriesType),
    field(u"status", &SonarrSeries::status),
    field(u"sizeOnDisk", &SonarrSeries::sizeOnDisk),
    field(u"images", &SonarrSeries::images),
    field(u"alternateTitles", &SonarrSeries::alternateTitles),
    field(u"tags", &SonarrSeries::tags),
    field(u"genres", &SonarrSeries::genres),
    field(u"originalLanguage", &SonarrSeries::originalLanguage),
};

constexpr auto kSonarrFullEpisodeFields = std::tuple {
    field(u"id", &SonarrFullEpisode::id),
    field(u"seriesId", &SonarrFullEpisode::seriesId),
    field(u"seasonNumber", &SonarrFullEpisode::seasonNumber),
    field(u"episodeNumber", &SonarrFullEpisode::episodeNumber),
    field(u"absoluteEpisodeNumber", &SonarrFullEpisode::absoluteEpisodeNumber),
    field(u"title", &SonarrFullEpisode::title),
    field(u"airDateUtc", &SonarrFullEpisode::airDateUtc),
    field(u"hasFile", &SonarrFullEpisode::hasFile),
    field(u"monitored", &SonarrFullEpisode::monitored),
    field(u"episodeFileId", &SonarrFullEpisode::episodeFileId),
    field(u"lastSearchTime", &SonarrFullEpisode::lastSearchTime),
};

constexpr auto kSonarrEpisodeFields = std::tuple {
    field(u"seasonNumber", &SonarrEpisode::seasonNumber),
    field(u"episodeNumber", &SonarrEpisode::episodeNumber),
    field(u"title", &SonarrEpisode::title),
    field(u"monitored", &SonarrEpisode::monitored),
    field(u"hasFile", &SonarrEpisode::hasFile),
};

constexpr auto kSonarrQueueSeriesFields = std::tuple {
    field(u"id", &SonarrQueueSeries::id),
    field(u"title", &SonarrQueueSeries::title),
    field(u"year", &SonarrQueueSeries::year),
};

constexpr auto kSonarrQueueItemFields = std::tuple {
    field(u"id", &SonarrQueueItem::id),
    field(u"seriesId", &SonarrQueueItem::seriesId),
    field(u"episodeId", &SonarrQueueItem::episodeId),
    field(u"title", &SonarrQueueItem::title),
    field(u"status", &SonarrQueueItem::status),
    field(u"sizeleft", &SonarrQueueItem::sizeleft),
    field(u"size", &SonarrQueueItem::size),
    field(u"timeleft", &SonarrQueueItem::timeleft),
    field(u"episode", &SonarrQueueItem::episode),
    field(u"series", &SonarrQueueItem::series),
    field(u"downloadId", &SonarrQueueItem::downloadId),
    field(u"trackedDownloadStatus", &SonarrQueueItem::trackedDownloadStatus),
    field(u"trackedDownloadState", &SonarrQueueItem::trackedDownloadState),
    field(u"statusMessages", &SonarrQueueItem::statusMessages),
    field(u"added", &SonarrQueueItem::added),
    field(u"errorMessage", &SonarrQueueItem::errorMessage),
    field(u"downloadClientHasPostImportCategory",
          &SonarrQueueItem::downloadClientHasPostImportCategory),
    field(u"outputPath", &SonarrQueueItem::outputPath),
};

constexpr auto kSonarrQueueResponseFields = std::tuple {
    field(u"records", &SonarrQueueResponse::records),
    field(u"totalRecords", &SonarrQueueResponse::totalRecords),
};

constexpr auto kProwlarrIndexerFields = std::tuple {
    field(u"id", &ProwlarrIndexer::id),
    field(u"name", &ProwlarrIndexer::name),
    field(u"definitionName", &ProwlarrIndexer::definitionName),
    field(u"implementation", &ProwlarrIndexer::implementation),
    field(u"enable", &ProwlarrIndexer::enable),
};

constexpr auto kTMDBExternalIdsFields = std::tuple {
    field(u"imdbId", &TMDBExternalIds::imdbId),
    field(u"tvdbId", &TMDBExternalIds::tvdbId),
    field(u"facebookId", &TMDBExternalIds::facebookId),
    field(u"instagramId", &TMDBExternalIds::instagramId),
    field(u"twitterId", &TMDBExternalIds::twitterId),
};

// Radarr and Sonarr send year 0 for a title whose year they do not know.
void dropUnknownYear(const json::Value &, auto &record)
{
    if (record.year == 0)
        record.year.reset();
}

// Sonarr's "every season" marker.
void dropAllSeasonsMarker(const json::Value &, auto &record)
{
    if (record.seasonNumber == -1)
        record.seasonNumber.reset();
}

} // namespace

size_t qHash(const QualityProfile &profile, size_t seed) noexcept
{
    return qHashMulti(seed, profile.id, profile.name);
}

size_t qHash(const LanguageProfile &profile, size_t seed) noexcept
{
    return qHashMulti(seed, profile.id, profile.name);
}

size_t qHash(const RootFolder &folder, size_t seed) noexcept
{
    return qHashMulti(seed, folder.id, folder.path, folder.freeSpace.has_value(),
                      folder.freeSpace.value_or(0));
}

KIVORA_DEFINE_JSON_CODING(RadarrImage, kRadarrImageFields)
KIVORA_DEFINE_JSON_CODING(RadarrAddOptions, kRadarrAddOptionsFields)
KIVORA_DEFINE_JSON_DECODING_THEN(RadarrMovieLookup, kRadarrMovieLookupFields, dropUnknownYear)
KIVORA_DEFINE_JSON_ENCODING(RadarrMovieLookup, kRadarrMovieLookupFields)
KIVORA_DEFINE_JSON_DECODING_THEN(SonarrAlternateTitle, kSonarrAlternateTitleFields,
                                 dropAllSeasonsMarker)
KIVORA_DEFINE_JSON_ENCODING(SonarrAlternateTitle, kSonarrAlternateTitleFields)
KIVORA_DEFINE_JSON_CODING(SonarrImage, kSonarrImageFields)
KIVORA_DEFINE_JSON_DECODING_THEN(SonarrSeason, kSonarrSeasonFields, dropAllSeasonsMarker)
KIVORA_DEFINE_JSON_ENCODING(SonarrSeason, kSonarrSeasonFields)
KIVORA_DEFINE_JSON_CODING(SonarrAddOptions, kSonarrAddOptionsFields)
KIVORA_DEFINE_JSON_DECODING_THEN(SonarrSeriesLookup, kSonarrSeriesLookupFields, dropUnknownYear)
KIVORA_DEFINE_JSON_ENCODING(SonarrSeriesLookup, kSonarrSeriesLookupFields)
KIVORA_DEFINE_JSON_CODING(QualityProfile, kQualityProfileFields)
KIVORA_DEFINE_JSON_CODING(LanguageProfile, kLanguageProfileFields)
KIVORA_DEFINE_JSON_CODING(Tag, kTagFields)
KIVORA_DEFINE_JSON_CODING(RootFolder, kRootFolderFields)
KIVORA_DEFINE_JSON_DECODING(ArrImportPaths, kImportPathsFields)
KIVORA_DEFINE_JSON_DECODING_THEN(RadarrHistoryMovie, kRadarrHistoryMovieFields, dropUnknownYear)
KIVORA_DEFINE_JSON_DECODING(RadarrHistoryRecord, kRadarrHistoryRecordFields)
KIVORA_DEFINE_JSON_DECODING_THEN(SonarrHistorySeries, kSonarrHistorySeriesFields, dropUnknownYear)
KIVORA_DEFINE_JSON_DECODING(SonarrHistoryEpisode, kSonarrHistoryEpisodeFields)
KIVORA_DEFINE_JSON_DECODING(SonarrHistoryRecord, kSonarrHistoryRecordFields)
KIVORA_DEFINE_JSON_CODING(RadarrLanguage, kRadarrLanguageFields)
KIVORA_DEFINE_JSON_DECODING_THEN(RadarrMovie, kRadarrMovieFields, dropUnknownYear)
KIVORA_DEFINE_JSON_ENCODING(RadarrMovie, kRadarrMovieFields)
KIVORA_DEFINE_JSON_CODING(ServerAddResponse, kServerAddResponseFields)
KIVORA_DEFINE_JSON_CODING(ArrStatusMessage, kArrStatusMessageFields)
KIVORA_DEFINE_JSON_CODING(SonarrLanguage, kSonarrLanguageFields)
KIVORA_DEFINE_JSON_DECODING_THEN(SonarrSeries, kSonarrSeriesFields, dropUnknownYear)
KIVORA_DEFINE_JSON_ENCODING(SonarrSeries, kSonarrSeriesFields)
KIVORA_DEFINE_JSON_CODING(SonarrFullEpisode, kSonarrFullEpisodeFields)
KIVORA_DEFINE_JSON_CODING(SonarrEpisode, kSonarrEpisodeFields)
KIVORA_DEFINE_JSON_DECODING_THEN(SonarrQueueSeries, kSonarrQueueSeriesFields, dropUnknownYear)
KIVORA_DEFINE_JSON_ENCODING(SonarrQueueSeries, kSonarrQueueSeriesFields)
KIVORA_DEFINE_JSON_CODING(SonarrQueueItem, kSonarrQueueItemFields)
KIVORA_DEFINE_JSON_CODING(SonarrQueueResponse, kSonarrQueueResponseFields)
KIVORA_DEFINE_JSON_DECODING_THEN(RadarrQueueMovie, kRadarrQueueMovieFields, dropUnknownYear)
KIVORA_DEFINE_JSON_ENCODING(RadarrQueueMovie, kRadarrQueueMovieFields)
KIVORA_DEFINE_JSON_CODING(RadarrQueueItem, kRadarrQueueItemFields)
KIVORA_DEFINE_JSON_CODING(RadarrQueueResponse, kRadarrQueueResponseFields)
KIVORA_DEFINE_JSON_CODING(ProwlarrIndexer, kProwlarrIndexerFields)

// The downloaded share of a queue row, 0 while the sizes are unknown.
static double queueProgress(const std::optional<double> &size, const std::optional<double> &sizeleft)
{
    if (!size || *size <= 0 || !sizeleft)
        return 0;
    return std::clamp((*size - *sizeleft) / *size, 0.0, 1.0);
}

double RadarrQueueItem::progress() const
{
    return queueProgress(size, sizeleft);
}

double SonarrQueueItem::progress() const
{
    return queueProgress(size, sizeleft);
}

std::optional<QString> SonarrQueueItem::episodeTag() const
{
    if (!episode)
        return std::nullopt;
    return QStringLiteral("S%1E%2").arg(episode->seasonNumber, 2, 10, QLatin1Char('0'))
        .arg(episode->episodeNumber, 2, 10, QLatin1Char('0'));
}

std::optional<QString> SonarrSeries::posterPath() const
{
    for (const SonarrImage &image : images.value_or(QList<SonarrImage>())) {
        if (image.coverType != QStringLiteral("poster"))
            continue;
        if (!image.remoteUrl)
            return std::nullopt;
        const qsizetype at = image.remoteUrl->indexOf(QStringLiteral("/original"));
        if (at < 0)
            return std::nullopt;
        return image.remoteUrl->mid(at + 9);
    }
    return std::nullopt;
}

SonarrSeriesStatus SonarrSeriesStatus::from(const SonarrSeries &series, qint64 tvdbId)
{
    return {series.id,
            tvdbId,
            series.title,
            series.episodeFileCount.value_or(0),
            series.episodeCount.value_or(0),
            series.totalEpisodeCount.value_or(0),
            series.monitored,
            series.status.value_or(QStringLiteral("unknown")),
            series.sizeOnDisk};
}
KIVORA_DEFINE_JSON_CODING(TMDBExternalIds, kTMDBExternalIdsFields)

} // namespace kivora

namespace kivora {
namespace {

std::optional<qint64> wholeNumber(const QJsonValue &value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    if (number != std::trunc(number) || std::abs(number) > 9.0e15)
        return std::nullopt;
    return qint64(number);
}

std::optional<QString> string(const QJsonValue &value)
{
    return value.isString() ? std::optional<QString>(value.toString()) : std::nullopt;
}

// The `key` strings of the objects of an array; nothing from anything else.
QStringList namesOfObjects(const QJsonValue &value, const QString &key)
{
    QStringList names;
    if (!value.isArray())
        return names;
    const QJsonArray array = value.toArray();
    if (!std::all_of(array.begin(), array.end(), [](const QJsonValue &item) { return item.isObject(); }))
        return names;
    for (const QJsonValue &item : array) {
        if (const auto name = string(item.toObject().value(key)))
            names.append(*name);
    }
    return names;
}

} // namespace

RadarrRelease RadarrRelease::fromJson(const QJsonObject &object)
{
    using namespace Qt::Literals::StringLiterals;
    RadarrRelease release;
    release.guid = string(object.value(u"guid"_s));
    release.title = string(object.value(u"title"_s));
    release.indexer = string(object.value(u"indexer"_s));
    release.indexerId = wholeNumber(object.value(u"indexerId"_s));
    release.seeders = wholeNumber(object.value(u"seeders"_s));
    release.customFormatScore = wholeNumber(object.value(u"customFormatScore"_s));
    const QJsonValue size = object.value(u"size"_s);
    if (size.isDouble() && std::abs(size.toDouble()) < 9.2e18)
        release.size = qint64(std::trunc(size.toDouble()));
    release.rejected = object.value(u"rejected"_s).toBool(false);
    const QJsonValue rejections = object.value(u"rejections"_s);
    const QJsonArray rejectionList = rejections.toArray();
    const bool allStrings = rejections.isArray()
        && std::all_of(rejectionList.begin(), rejectionList.end(), [](const QJsonValue &item) { return item.isString(); });
    if (allStrings) {
        for (const QJsonValue &item : rejectionList)
            release.rejectionReasons.append(item.toString());
    } else {
        release.rejectionReasons = namesOfObjects(rejections, u"reason"_s);
    }
    release.languageNames = namesOfObjects(object.value(u"languages"_s), u"name"_s);
    const QJsonValue outer = object.value(u"quality"_s);
    const QJsonValue inner = outer.toObject().value(u"quality"_s);
    if (outer.isObject() && inner.isObject())
        release.qualityName = string(inner.toObject().value(u"name"_s));
    release.customFormatNames = namesOfObjects(object.value(u"customFormats"_s), u"name"_s);
    return release;
}

std::optional<QDateTime> parseArrDate(const std::optional<QString> &text)
{
    if (!text || text->isEmpty())
        return std::nullopt;
    if (auto withFraction = json::parseIso8601(*text, true))
        return withFraction;
    return json::parseIso8601(*text, false);
}

std::optional<QDateTime> RadarrMovie::expectedReleaseDate() const
{
    if (const auto release = parseArrDate(releaseDate))
        return release;
    std::optional<QDateTime> earliest;
    for (const auto &text : {digitalRelease, physicalRelease}) {
        const auto date = parseArrDate(text);
        if (date && (!earliest || *date < *earliest))
            earliest = date;
    }
    return earliest;
}

std::optional<QString> isoLanguageCode(const std::optional<QString> &languageName)
{
    if (!languageName || languageName->toLower().isEmpty())
        return std::nullopt;
    const QString wanted = languageName->toLower();
    for (int value = QLocale::AnyLanguage + 1; value <= QLocale::LastLanguage; ++value) {
        const auto language = QLocale::Language(value);
        if (QLocale::languageToString(language).toLower() != wanted)
            continue;
        const QString code = QLocale::languageToCode(language, QLocale::ISO639Part1);
        if (!code.isEmpty())
            return code;
    }
    return std::nullopt;
}

} // namespace kivora

namespace kivora {

SonarrRelease SonarrRelease::fromJson(const QJsonObject &object)
{
    using namespace Qt::Literals::StringLiterals;
    // The fields both services share are read the same way.
    const RadarrRelease shared = RadarrRelease::fromJson(object);
    SonarrRelease release;
    release.guid = shared.guid;
    release.title = shared.title;
    release.indexerId = shared.indexerId;
    release.size = shared.size;
    release.seeders = shared.seeders;
    release.customFormatScore = shared.customFormatScore;
    release.rejected = shared.rejected;
    release.rejectionReasons = shared.rejectionReasons;
    release.languageNames = shared.languageNames;
    release.qualityName = shared.qualityName;
    release.indexer = shared.indexer;
    release.customFormatNames = shared.customFormatNames;
    release.fullSeason = object.value(u"fullSeason"_s).toBool(false);
    release.seasonNumber = wholeNumber(object.value(u"seasonNumber"_s));
    if (release.seasonNumber == -1)
        release.seasonNumber.reset();
    const std::optional<QString> hash = string(object.value(u"infoHash"_s));
    if (hash && !hash->isEmpty())
        release.infoHash = hash;
    return release;
}

std::optional<SonarrParseResult> SonarrParseResult::fromJson(const QJsonValue &answer)
{
    using namespace Qt::Literals::StringLiterals;
    const QJsonValue info = answer.toObject().value(u"parsedEpisodeInfo"_s);
    if (!answer.isObject() || !info.isObject())
        return std::nullopt;
    const QJsonObject parsed = info.toObject();
    const QJsonObject series = answer.toObject().value(u"series"_s).toObject();
    const auto numbers = [](const QJsonValue &value) {
        QList<qint64> result;
        for (const QJsonValue &item : value.toArray()) {
            if (const auto number = wholeNumber(item))
                result.append(*number);
        }
        return result;
    };
    SonarrParseResult result;
    result.seriesId = wholeNumber(series.value(u"id"_s));
    result.seriesTmdbId = wholeNumber(series.value(u"tmdbId"_s));
    result.seriesTitle = string(parsed.value(u"seriesTitle"_s));
    result.seasonNumber = wholeNumber(parsed.value(u"seasonNumber"_s));
    result.episodeNumbers = numbers(parsed.value(u"episodeNumbers"_s));
    result.absoluteEpisodeNumbers = numbers(parsed.value(u"absoluteEpisodeNumbers"_s));
    result.isAbsoluteNumbering = parsed.value(u"isAbsoluteNumbering"_s).toBool(false);
    if (!result.seriesTitle && !result.seriesId)
        return std::nullopt;
    return result;
}

} // namespace kivora
