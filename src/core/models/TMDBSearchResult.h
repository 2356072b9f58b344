#pragma once

#include "core/JsonFields.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <array>
#include <optional>

namespace kivora {

enum class TMDBMediaKind { movie = 0, series = 1 };

constexpr auto jsonRawValues(TMDBMediaKind)
{
    return std::array {json::RawValue {TMDBMediaKind::movie, u"movie"},
                       json::RawValue {TMDBMediaKind::series, u"series"}};
}

// A film or series found on TMDB, flattened to what every list of titles needs: search rows,
// the renamer's match candidates, manual-match rows and discovery tiles.
struct TMDBSearchResult
{
    qint64 id = 0;
    QString title; // a film's title or a series' name
    std::optional<QString> year; // normally the first four characters of the date
    std::optional<QString> posterPath;
    std::optional<QString> backdropPath;
    std::optional<QString> overview;
    qint64 voteCount = 0;
    TMDBMediaKind kind = TMDBMediaKind::movie;
    std::optional<QString> originalLanguage;
    std::optional<QString> releaseDate; // yyyy-MM-dd: release or first air date
    std::optional<QString> certification;

    bool operator==(const TMDBSearchResult &) const = default;

    // "movie-603" or "series-1399": a row's stable identity in lists and per-row look-ups.
    QString itemKey() const;
    bool isSeries() const { return kind == TMDBMediaKind::series; }
    // TMDB's own name of the media type: "tv" or "movie".
    QString tmdbType() const;
    // The symbol shown for the row's kind: "tv" or "film".
    QString symbolName() const;

    // Not out yet at `now`: no usable release date, or its day starts (00:00 UTC) after `now`.
    // A title released today is not upcoming.
    bool isUpcoming(const QDateTime &now) const;

    TMDBSearchResult withYear(const std::optional<QString> &newYear) const;

    // The year to keep when details name `candidate` as another year of the same title: the
    // candidate when it lies in 1888...2200 and is earlier than the whole-number `year`, else
    // `year` unchanged. A missing or empty year is never filled in.
    static std::optional<QString> earlierYear(const std::optional<QString> &year,
                                              std::optional<qint64> candidate);

    // The row that stands for `title`: among the rows of `year` (or all rows when no year is
    // given or none has it), the first whose title matches ignoring case, accents, punctuation
    // and a trailing "(yyyy)"; else the first of them. Nothing only for an empty list.
    static std::optional<TMDBSearchResult> bestMatch(const QList<TMDBSearchResult> &rows,
                                                     const QString &title,
                                                     std::optional<qint64> year);
};

size_t qHash(const TMDBSearchResult &row, size_t seed = 0) noexcept;

KIVORA_DECLARE_JSON_CODING(TMDBSearchResult);

} // namespace kivora
