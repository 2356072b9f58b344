#include "core/models/ArrApiModels.h"

#include <QHashFunctions>

#include <algorithm>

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
KIVORA_DEFINE_JSON_CODING(ArrStatusMessage, kArrStatusMessageFields)
KIVORA_DEFINE_JSON_DECODING_THEN(RadarrQueueMovie, kRadarrQueueMovieFields, dropUnknownYear)
KIVORA_DEFINE_JSON_ENCODING(RadarrQueueMovie, kRadarrQueueMovieFields)
KIVORA_DEFINE_JSON_CODING(RadarrQueueItem, kRadarrQueueItemFields)
KIVORA_DEFINE_JSON_CODING(RadarrQueueResponse, kRadarrQueueResponseFields)
KIVORA_DEFINE_JSON_CODING(ProwlarrIndexer, kProwlarrIndexerFields)

double RadarrQueueItem::progress() const
{
    if (!size || *size <= 0 || !sizeleft)
        return 0;
    return std::clamp((*size - *sizeleft) / *size, 0.0, 1.0);
}
KIVORA_DEFINE_JSON_CODING(TMDBExternalIds, kTMDBExternalIdsFields)

} // namespace kivora
