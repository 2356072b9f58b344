#pragma once

#include "core/models/MediaType.h"
#include "core/models/WatchlistStatus.h"

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <chrono>
#include <optional>

namespace kivora {

// One requested or tracked title: the unit the whole request pipeline passes around. This is the
// local stored form; the backend's own snake_case object is mapped by its client.
struct WatchlistItem
{
    // A replacement release or the best available one counts as asked for during this long.
    static constexpr std::chrono::seconds reGrabActiveInterval {86400};
    static constexpr std::chrono::seconds bestAvailableActiveInterval {86400};

    QUuid id {};
    qint64 tmdbId = 0;
    std::optional<QString> imdbId {};
    std::optional<int> tvdbId {};
    QString title {}; // may already end in " (<year>)", see titleWithoutYear()
    std::optional<int> year {};
    std::optional<QString> overview {};
    std::optional<QString> posterPath {};
    std::optional<QString> backdropPath {};
    QStringList genres {};
    MediaType mediaType = MediaType::movie;
    WatchlistStatus status = WatchlistStatus::watchlist;
    QDateTime dateAdded {};
    QDateTime dateStatusChanged {};
    std::optional<int> radarrId {};
    std::optional<int> sonarrId {};
    std::optional<int> qualityProfileId {};
    std::optional<QString> destinationPath {};
    // The status line: a machine-written form read back by the status namespaces, or free text.
    std::optional<QString> errorMessage {};
    bool isDownloadedInPlex = false;
    bool isArrUnmonitored = false;
    std::optional<QDateTime> reGrabRequestedAt {};
    std::optional<QDateTime> bestAvailableRequestedAt {};
    std::optional<QString> episodeTag {}; // S02E05, or S02 for a whole season
    std::optional<QString> episodeTitle {};
    std::optional<QString> addedByUserId {};
    std::optional<QString> addedByDisplayName {};
    std::optional<QString> sourceLabel {};
    QStringList alternateTitles {};
    std::optional<QString> originalLanguage {};

    // Equal when everything but overview, backdropPath, dateAdded and dateStatusChanged is
    // equal: lists and views treat an item whose synopsis or dates were refreshed as unchanged.
    bool operator==(const WatchlistItem &other) const;

    // Every field compared, the four above included. Change detection (what to store and send)
    // uses this so that a new overview, backdrop or date is not lost.
    bool isIdentical(const WatchlistItem &other) const;

    // Name for lists, notifications and events: "Severance S2, E3", "Alien (1979)", or the title.
    QString displayTitle() const;
    // `title` without a trailing " (<year>)" when it ends in the item's own year.
    QString titleWithoutYear() const;
    // A failed item shows its status line as it stands; otherwise the status label.
    QString simpleStatusLabel() const;

    bool isOrganized() const { return status == WatchlistStatus::organized; }
    bool isFailed() const { return status == WatchlistStatus::failed; }
    bool isInFlight() const;

    // Asked for less than a day before `now` (a time ahead of `now` counts as active).
    bool isReGrabActive(const QDateTime &now = QDateTime::currentDateTimeUtc()) const;
    bool isBestAvailableActive(const QDateTime &now = QDateTime::currentDateTimeUtc()) const;

    // A copy back on the watchlist: status `watchlist`, no status line, status date `now`.
    WatchlistItem resetToWatchlist(const QDateTime &now = QDateTime::currentDateTimeUtc()) const;

    // The sentence people see for the status line, or none.
    std::optional<QString>
    statusExplanation(const QLocale &locale = QLocale(),
                      const QDateTime &now = QDateTime::currentDateTimeUtc()) const;
    static std::optional<QString>
    explanation(const std::optional<QString> &message, WatchlistStatus status,
                const QLocale &locale, const QDateTime &now = QDateTime::currentDateTimeUtc());
    static std::optional<QString>
    explainMessage(const QString &message, const QLocale &locale,
                   const QDateTime &now = QDateTime::currentDateTimeUtc());

    // A requested item whose last search found only releases below the quality settings, and
    // for which the best available one was not asked for in the last day.
    bool canRequestBestAvailable(const QDateTime &now = QDateTime::currentDateTimeUtc()) const;
};

// The stored form: camelCase keys, dates as seconds since 2001. Reading is lenient where stored
// items of older versions differ (a year as text, missing dates or lists, older status names) and
// strict elsewhere: a missing id, tmdbId or title, or an unknown media type, fails the item.
void fromJson(const json::Value &value, WatchlistItem &out);
QJsonValue toJson(const WatchlistItem &item, const json::EncodeOptions &options);

// `id` as the backend and the log spell it: upper case, without braces.
QString watchlistIdText(const QUuid &id);

// Whether `id` is one of demo mode's sample items ("D0000001-DE00-DE00-DE00-000000000001"), which
// never reach the disk or the backend.
bool isDemoWatchlistItemId(const QUuid &id);

// Over `id` and `tmdbId` only, so items equal by operator== hash alike.
size_t qHash(const WatchlistItem &item, size_t seed = 0) noexcept;

} // namespace kivora
