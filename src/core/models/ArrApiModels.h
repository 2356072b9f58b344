#pragma once

#include "core/JsonFields.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QStringList>
#include <QString>

#include <optional>

// The bodies exchanged with Radarr and Sonarr (API v3) and Prowlarr (API v1), in the services' own
// camelCase keys. They are small views of the services' large objects: other keys are ignored.
//
// The services never send null for a missing year or "all seasons": Radarr and Sonarr send year 0
// for a title without a known year, and Sonarr uses season number -1 for "every season". Both are
// read as absent, so no reader mistakes them for real values. Season 0 is Sonarr's specials
// season and is kept.
namespace kivora {

struct RadarrImage
{
    std::optional<QString> coverType;
    std::optional<QString> url;
    std::optional<QString> remoteUrl;
    bool operator==(const RadarrImage &) const = default;
};

struct RadarrAddOptions
{
    bool searchForMovie = false;
    bool operator==(const RadarrAddOptions &) const = default;
};

// What a Radarr movie lookup returns; the program fills the settable fields and sends the same
// record back to add the film.
struct RadarrMovieLookup
{
    qint64 tmdbId = 0;
    QString title;
    std::optional<qint64> year;
    std::optional<QString> titleSlug;
    std::optional<QList<RadarrImage>> images;
    std::optional<QString> rootFolderPath;
    std::optional<QString> path;
    std::optional<qint64> qualityProfileId;
    std::optional<QString> minimumAvailability;
    std::optional<bool> monitored;
    std::optional<RadarrAddOptions> addOptions;
    std::optional<QList<qint64>> tags;
    bool operator==(const RadarrMovieLookup &) const = default;
};

struct SonarrAlternateTitle
{
    QString title;
    std::optional<qint64> seasonNumber;
    bool operator==(const SonarrAlternateTitle &) const = default;
};

struct SonarrImage
{
    std::optional<QString> coverType;
    std::optional<QString> url;
    std::optional<QString> remoteUrl;
    bool operator==(const SonarrImage &) const = default;
};

struct SonarrSeason
{
    std::optional<qint64> seasonNumber;
    std::optional<bool> monitored;
    bool operator==(const SonarrSeason &) const = default;
};

struct SonarrAddOptions
{
    bool searchForMissingEpisodes = false;
    std::optional<QString> monitor;
    bool operator==(const SonarrAddOptions &) const = default;
};

// What a Sonarr series lookup returns; filled and sent back to add the series.
struct SonarrSeriesLookup
{
    qint64 tvdbId = 0;
    std::optional<qint64> tmdbId;
    QString title;
    std::optional<QList<SonarrAlternateTitle>> alternateTitles;
    std::optional<qint64> year;
    std::optional<QString> titleSlug;
    std::optional<QList<SonarrImage>> images;
    std::optional<QList<SonarrSeason>> seasons;
    std::optional<QString> rootFolderPath;
    std::optional<QString> path;
    std::optional<qint64> qualityProfileId;
    std::optional<qint64> languageProfileId;
    std::optional<bool> monitored;
    std::optional<QString> seriesType;
    std::optional<bool> seasonFolder;
    std::optional<SonarrAddOptions> addOptions;
    std::optional<QList<qint64>> tags;
    bool operator==(const SonarrSeriesLookup &) const = default;
};

// Service settings; the profiles and root folders compare and hash over all their fields so they
// can serve as set members and picker values.
struct QualityProfile
{
    qint64 id = 0;
    QString name;
    bool operator==(const QualityProfile &) const = default;
};

struct LanguageProfile
{
    qint64 id = 0;
    QString name;
    bool operator==(const LanguageProfile &) const = default;
};

struct Tag
{
    qint64 id = 0;
    QString label;
    bool operator==(const Tag &) const = default;
};

// A folder reported without freeSpace differs from the same folder reported with it.
struct RootFolder
{
    qint64 id = 0;
    QString path;
    std::optional<qint64> freeSpace;
    bool operator==(const RootFolder &) const = default;
};

size_t qHash(const QualityProfile &profile, size_t seed = 0) noexcept;
size_t qHash(const LanguageProfile &profile, size_t seed = 0) noexcept;
size_t qHash(const RootFolder &folder, size_t seed = 0) noexcept;

// One warning of a queue row: a heading and its lines.
struct ArrStatusMessage
{
    std::optional<QString> title;
    std::optional<QStringList> messages;
    bool operator==(const ArrStatusMessage &) const = default;
};

// A language as Sonarr names it.
struct SonarrLanguage
{
    std::optional<qint64> id;
    std::optional<QString> name;
    bool operator==(const SonarrLanguage &) const = default;
};

// One series of Sonarr's library.
struct SonarrSeries
{
    qint64 id = 0;
    qint64 tvdbId = 0;
    std::optional<qint64> tmdbId;
    QString title;
    std::optional<QString> path;
    std::optional<qint64> year;
    std::optional<qint64> episodeFileCount;
    std::optional<qint64> episodeCount;
    std::optional<qint64> totalEpisodeCount;
    bool monitored = false;
    std::optional<QString> seriesType;
    std::optional<QString> status;
    std::optional<qint64> sizeOnDisk;
    std::optional<QList<SonarrImage>> images;
    std::optional<QList<SonarrAlternateTitle>> alternateTitles;
    std::optional<QList<qint64>> tags;
    std::optional<QStringList> genres;
    std::optional<SonarrLanguage> originalLanguage;

    // The path of the first poster's remote address after "/original" ("/abc.jpg").
    std::optional<QString> posterPath() const;

    bool operator==(const SonarrSeries &) const = default;
};

// The library state of one series as the watchlist and status code read it.
struct SonarrSeriesStatus
{
    qint64 sonarrId = 0;
    qint64 tvdbId = 0;
    QString title;
    qint64 episodeFileCount = 0;
    qint64 episodeCount = 0;
    qint64 totalEpisodeCount = 0;
    bool monitored = false;
    QString status;
    std::optional<qint64> sizeOnDisk;

    // From a series of Sonarr's answer to a lookup by `tvdbId`.
    static SonarrSeriesStatus from(const SonarrSeries &series, qint64 tvdbId);

    bool operator==(const SonarrSeriesStatus &) const = default;
};

// One episode as Sonarr's episode resource gives it.
struct SonarrFullEpisode
{
    qint64 id = 0;
    qint64 seriesId = 0;
    qint64 seasonNumber = 0;
    qint64 episodeNumber = 0;
    std::optional<qint64> absoluteEpisodeNumber;
    std::optional<QString> title;
    std::optional<QString> airDateUtc;
    std::optional<bool> hasFile;
    std::optional<bool> monitored;
    std::optional<qint64> episodeFileId;
    std::optional<QString> lastSearchTime;
    bool operator==(const SonarrFullEpisode &) const = default;
};

// The episode and series nested in a Sonarr queue row.
struct SonarrEpisode
{
    qint64 seasonNumber = 0;
    qint64 episodeNumber = 0;
    std::optional<QString> title;
    std::optional<bool> monitored;
    std::optional<bool> hasFile;
    bool operator==(const SonarrEpisode &) const = default;
};

struct SonarrQueueSeries
{
    qint64 id = 0;
    QString title;
    std::optional<qint64> year;
    bool operator==(const SonarrQueueSeries &) const = default;
};

// One row of Sonarr's download queue; the same shared fields as a Radarr row.
struct SonarrQueueItem
{
    qint64 id = 0;
    std::optional<qint64> seriesId;
    std::optional<qint64> episodeId;
    std::optional<QString> title;
    std::optional<QString> status;
    std::optional<double> sizeleft;
    std::optional<double> size;
    std::optional<QString> timeleft;
    std::optional<SonarrEpisode> episode;
    std::optional<SonarrQueueSeries> series;
    std::optional<QString> downloadId;
    std::optional<QString> trackedDownloadStatus;
    std::optional<QString> trackedDownloadState;
    std::optional<QList<ArrStatusMessage>> statusMessages;
    std::optional<QString> added;
    std::optional<QString> errorMessage;
    std::optional<bool> downloadClientHasPostImportCategory;
    std::optional<QString> outputPath;

    double progress() const;
    // "S01E05" for the row's episode; never cut ("S123E04").
    std::optional<QString> episodeTag() const;

    bool operator==(const SonarrQueueItem &) const = default;
};

struct SonarrQueueResponse
{
    QList<SonarrQueueItem> records;
    qint64 totalRecords = 0;
    bool operator==(const SonarrQueueResponse &) const = default;
};

// One release of Sonarr's interactive search: the fields of a Radarr release plus the season.
// Read leniently, field by field.
struct SonarrRelease
{
    std::optional<QString> guid;
    std::optional<QString> title;
    std::optional<qint64> indexerId;
    std::optional<qint64> size;
    std::optional<qint64> seeders;
    std::optional<qint64> customFormatScore;
    bool rejected = false;
    QStringList rejectionReasons;
    QStringList languageNames;
    std::optional<QString> qualityName;
    std::optional<QString> indexer;
    QStringList customFormatNames;
    bool fullSeason = false;
    std::optional<qint64> seasonNumber;
    std::optional<QString> infoHash;

    static SonarrRelease fromJson(const QJsonObject &object);

    bool operator==(const SonarrRelease &) const = default;
};

// What Sonarr's title parser says of a release or file name.
struct SonarrParseResult
{
    std::optional<qint64> seriesId;
    std::optional<qint64> seriesTmdbId;
    std::optional<QString> seriesTitle;
    std::optional<qint64> seasonNumber;
    QList<qint64> episodeNumbers;
    QList<qint64> absoluteEpisodeNumbers;
    bool isAbsoluteNumbering = false;

    // Nothing without parsedEpisodeInfo, or without both a series title and a series id.
    static std::optional<SonarrParseResult> fromJson(const QJsonValue &answer);

    bool operator==(const SonarrParseResult &) const = default;
};

// The part of a history record's `data` object that names the paths of an import.
struct ArrImportPaths
{
    std::optional<QString> droppedPath;
    std::optional<QString> importedPath;
    bool operator==(const ArrImportPaths &) const = default;
};

struct RadarrHistoryMovie
{
    qint64 id = 0;
    qint64 tmdbId = 0;
    QString title;
    std::optional<qint64> year;
    bool operator==(const RadarrHistoryMovie &) const = default;
};

struct RadarrHistoryRecord
{
    qint64 id = 0;
    qint64 movieId = 0;
    QString eventType;
    QString date;
    std::optional<QString> sourceTitle;
    std::optional<RadarrHistoryMovie> movie;
    std::optional<ArrImportPaths> data;
    std::optional<QString> downloadId;
    bool operator==(const RadarrHistoryRecord &) const = default;
};

struct SonarrHistorySeries
{
    qint64 id = 0;
    qint64 tvdbId = 0;
    QString title;
    std::optional<qint64> year;
    bool operator==(const SonarrHistorySeries &) const = default;
};

struct SonarrHistoryEpisode
{
    qint64 id = 0;
    qint64 seasonNumber = 0;
    qint64 episodeNumber = 0;
    std::optional<QString> title;
    bool operator==(const SonarrHistoryEpisode &) const = default;
};

struct SonarrHistoryRecord
{
    qint64 id = 0;
    qint64 seriesId = 0;
    qint64 episodeId = 0;
    QString eventType;
    QString date;
    std::optional<QString> sourceTitle;
    std::optional<SonarrHistorySeries> series;
    std::optional<SonarrHistoryEpisode> episode;
    std::optional<ArrImportPaths> data;
    std::optional<QString> downloadId;
    bool operator==(const SonarrHistoryRecord &) const = default;
};

// One page of a service's history.
template<typename Record>
struct ArrHistoryResponse
{
    qint64 page = 0;
    qint64 pageSize = 0;
    qint64 totalRecords = 0;
    QList<Record> records;
    bool operator==(const ArrHistoryResponse &) const = default;
};

// A language as Radarr names it (English names).
struct RadarrLanguage
{
    std::optional<qint64> id;
    std::optional<QString> name;
    bool operator==(const RadarrLanguage &) const = default;
};

// One film of Radarr's library. Dates stay text as Radarr sends them.
struct RadarrMovie
{
    qint64 id = 0;
    qint64 tmdbId = 0;
    QString title;
    std::optional<qint64> year;
    bool hasFile = false;
    bool isAvailable = false;
    bool monitored = false;
    QString status;
    std::optional<qint64> sizeOnDisk;
    std::optional<QList<RadarrImage>> images;
    std::optional<RadarrLanguage> originalLanguage;
    std::optional<QString> releaseDate;
    std::optional<QString> digitalRelease;
    std::optional<QString> physicalRelease;
    std::optional<qint64> runtime;

    // The release date when it reads, else the earlier of the digital and physical releases.
    std::optional<QDateTime> expectedReleaseDate() const;

    bool operator==(const RadarrMovie &) const = default;
};

// The library state of one film as the services hand it on.
struct RadarrMovieStatus
{
    qint64 radarrId = 0;
    qint64 tmdbId = 0;
    QString title;
    bool hasFile = false;
    bool isAvailable = false;
    bool monitored = false;
    QString status;
    std::optional<qint64> sizeOnDisk;
    std::optional<qint64> runtime;
    bool operator==(const RadarrMovieStatus &) const = default;
};

// Radarr's answer to a title parse.
struct RadarrParseResult
{
    std::optional<qint64> movieId;
    std::optional<qint64> tmdbId;
    std::optional<QString> movieTitle;
    std::optional<qint64> year;
    bool operator==(const RadarrParseResult &) const = default;
};

// The answer of an add: only the new item's id is read.
struct ServerAddResponse
{
    qint64 id = 0;
    bool operator==(const ServerAddResponse &) const = default;
};

// One release of Radarr's interactive search. Read field by field and leniently: the search
// answer is large and loosely typed, and one odd field must not cost the release.
struct RadarrRelease
{
    std::optional<QString> guid;
    std::optional<QString> title;
    std::optional<qint64> indexerId;
    std::optional<qint64> size;
    std::optional<qint64> seeders;
    std::optional<qint64> customFormatScore;
    bool rejected = false;
    QStringList rejectionReasons;
    QStringList languageNames;
    std::optional<QString> qualityName;
    std::optional<QString> indexer;
    QStringList customFormatNames;

    // Never fails: a field of another type stays empty.
    static RadarrRelease fromJson(const QJsonObject &object);

    bool operator==(const RadarrRelease &) const = default;
};

// A date-time as the Arr services write it, with or without fractional seconds.
std::optional<QDateTime> parseArrDate(const std::optional<QString> &text);

// The ISO 639 code of a language named in English ("English" -> "en"), ignoring case.
std::optional<QString> isoLanguageCode(const std::optional<QString> &languageName);

// The film a Radarr queue row belongs to.
struct RadarrQueueMovie
{
    qint64 id = 0;
    QString title;
    std::optional<qint64> year;
    std::optional<qint64> tmdbId;
    std::optional<bool> monitored;
    std::optional<bool> hasFile;
    bool operator==(const RadarrQueueMovie &) const = default;
};

// One row of Radarr's download queue. Rows of one download share its downloadId.
struct RadarrQueueItem
{
    qint64 id = 0;
    std::optional<qint64> movieId;
    std::optional<QString> title;
    std::optional<QString> status;
    std::optional<double> sizeleft;
    std::optional<double> size;
    std::optional<QString> timeleft;
    std::optional<RadarrQueueMovie> movie;
    std::optional<QString> downloadId;
    std::optional<QString> trackedDownloadStatus;
    std::optional<QString> trackedDownloadState;
    std::optional<QList<ArrStatusMessage>> statusMessages;
    std::optional<QString> added;
    std::optional<QString> errorMessage;
    std::optional<bool> downloadClientHasPostImportCategory;
    std::optional<QString> outputPath;

    // The downloaded share, 0 to 1; 0 while the sizes are unknown.
    double progress() const;

    bool operator==(const RadarrQueueItem &) const = default;
};

// One page of Radarr's download queue.
struct RadarrQueueResponse
{
    QList<RadarrQueueItem> records;
    qint64 totalRecords = 0;
    bool operator==(const RadarrQueueResponse &) const = default;
};

struct ProwlarrIndexer
{
    qint64 id = 0;
    QString name;
    std::optional<QString> definitionName;
    std::optional<QString> implementation;
    std::optional<bool> enable;
    bool operator==(const ProwlarrIndexer &) const = default;
};

// External ids of a TMDB title, read from TMDB's snake_case answer.
struct TMDBExternalIds
{
    std::optional<QString> imdbId;
    std::optional<qint64> tvdbId;
    std::optional<QString> facebookId;
    std::optional<QString> instagramId;
    std::optional<QString> twitterId;
    bool operator==(const TMDBExternalIds &) const = default;
};

// JSON coding, keys equal to the member names. The history records are only ever read.
KIVORA_DECLARE_JSON_CODING(RadarrImage);
KIVORA_DECLARE_JSON_CODING(RadarrAddOptions);
KIVORA_DECLARE_JSON_CODING(RadarrMovieLookup);
KIVORA_DECLARE_JSON_CODING(SonarrAlternateTitle);
KIVORA_DECLARE_JSON_CODING(SonarrImage);
KIVORA_DECLARE_JSON_CODING(SonarrSeason);
KIVORA_DECLARE_JSON_CODING(SonarrAddOptions);
KIVORA_DECLARE_JSON_CODING(SonarrSeriesLookup);
KIVORA_DECLARE_JSON_CODING(QualityProfile);
KIVORA_DECLARE_JSON_CODING(LanguageProfile);
KIVORA_DECLARE_JSON_CODING(Tag);
KIVORA_DECLARE_JSON_CODING(RootFolder);
KIVORA_DECLARE_JSON_DECODING(ArrImportPaths);
KIVORA_DECLARE_JSON_DECODING(RadarrHistoryMovie);
KIVORA_DECLARE_JSON_DECODING(RadarrHistoryRecord);
KIVORA_DECLARE_JSON_DECODING(SonarrHistorySeries);
KIVORA_DECLARE_JSON_DECODING(SonarrHistoryEpisode);
KIVORA_DECLARE_JSON_DECODING(SonarrHistoryRecord);
KIVORA_DECLARE_JSON_CODING(RadarrLanguage);
KIVORA_DECLARE_JSON_CODING(RadarrMovie);
KIVORA_DECLARE_JSON_CODING(ServerAddResponse);
KIVORA_DECLARE_JSON_CODING(ArrStatusMessage);
KIVORA_DECLARE_JSON_CODING(SonarrLanguage);
KIVORA_DECLARE_JSON_CODING(SonarrSeries);
KIVORA_DECLARE_JSON_CODING(SonarrFullEpisode);
KIVORA_DECLARE_JSON_CODING(SonarrEpisode);
KIVORA_DECLARE_JSON_CODING(SonarrQueueSeries);
KIVORA_DECLARE_JSON_CODING(SonarrQueueItem);
KIVORA_DECLARE_JSON_CODING(SonarrQueueResponse);
KIVORA_DECLARE_JSON_CODING(RadarrQueueMovie);
KIVORA_DECLARE_JSON_CODING(RadarrQueueItem);
KIVORA_DECLARE_JSON_CODING(RadarrQueueResponse);
KIVORA_DECLARE_JSON_CODING(ProwlarrIndexer);
KIVORA_DECLARE_JSON_CODING(TMDBExternalIds);

template<typename Record>
void fromJson(const json::Value &value, ArrHistoryResponse<Record> &out)
{
    out.page = value.get<qint64>(u"page");
    out.pageSize = value.get<qint64>(u"pageSize");
    out.totalRecords = value.get<qint64>(u"totalRecords");
    out.records = value.get<QList<Record>>(u"records");
}

} // namespace kivora
