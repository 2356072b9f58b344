#pragma once

// The small values the settings store keeps: the duplicate policy, the movie sorting features and
// rules with their destination folders, the user's filename tokens and re-match records, and how
// the application presents itself.
//
// Stored forms are JSON written through core/Json.h: one key per field named as the field, an
// optional field left out when empty, a UUID as upper-case canonical text, bytes as Base64, an
// enumeration as its raw text. Every key that is not optional must be present when reading; a
// default in code never fills in a missing key. Raw texts are exact and case-sensitive, and the
// case tables below are in the order pickers list them.

#include "core/Json.h"
#include "core/JsonFields.h"
#include "core/models/TMDBSearchResult.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <array>
#include <optional>

namespace kivora {

// What the rename step does when a file with the destination name already exists.
enum class DuplicateFileHandlingPolicy { keepBoth, replaceIfLarger, alwaysReplace };
constexpr auto jsonRawValues(DuplicateFileHandlingPolicy)
{
    using P = DuplicateFileHandlingPolicy;
    return std::array {json::RawValue {P::keepBoth, u"keepBoth"},
                       json::RawValue {P::replaceIfLarger, u"replaceIfLarger"},
                       json::RawValue {P::alwaysReplace, u"alwaysReplace"}};
}

// The ways of choosing a movie's sort folder; the store keeps them as an ordered priority.
enum class MovieSortFeature { recentMovies, categoryRules, genreRules, ratingRules };
constexpr auto jsonRawValues(MovieSortFeature)
{
    using F = MovieSortFeature;
    return std::array {json::RawValue {F::recentMovies, u"recentMovies"},
                       json::RawValue {F::categoryRules, u"categoryRules"},
                       json::RawValue {F::genreRules, u"genreRules"},
                       json::RawValue {F::ratingRules, u"ratingRules"}};
}

// The film certifications a rating rule can name.
enum class ContentCertification { nr, g, pg, pg13, r, nc17 };
constexpr auto jsonRawValues(ContentCertification)
{
    using C = ContentCertification;
    return std::array {json::RawValue {C::nr, u"NR"}, json::RawValue {C::g, u"G"},
                       json::RawValue {C::pg, u"PG"}, json::RawValue {C::pg13, u"PG-13"},
                       json::RawValue {C::r, u"R"},   json::RawValue {C::nc17, u"NC-17"}};
}

// Capitalised raw values: they were stored that way from the start.
enum class MovieCategoryType { christmas, custom };
constexpr auto jsonRawValues(MovieCategoryType)
{
    return std::array {json::RawValue {MovieCategoryType::christmas, u"Christmas"},
                       json::RawValue {MovieCategoryType::custom, u"Custom"}};
}

// A normal application with its main window, or the tray item alone.
enum class AppDisplayMode { standard, menuBar };
constexpr auto jsonRawValues(AppDisplayMode)
{
    return std::array {json::RawValue {AppDisplayMode::standard, u"Standard"},
                       json::RawValue {AppDisplayMode::menuBar, u"Menu Bar"}};
}

enum class AppTheme { purple, dark, light };
constexpr auto jsonRawValues(AppTheme)
{
    return std::array {json::RawValue {AppTheme::purple, u"Purple"},
                       json::RawValue {AppTheme::dark, u"Dark"},
                       json::RawValue {AppTheme::light, u"Light"}};
}

enum class ColorSchemePreference { system, light, dark };
constexpr auto jsonRawValues(ColorSchemePreference)
{
    using C = ColorSchemePreference;
    return std::array {json::RawValue {C::system, u"System"}, json::RawValue {C::light, u"Light"},
                       json::RawValue {C::dark, u"Dark"}};
}

// Sends movies of the listed certifications to one folder.
struct MovieRatingRule
{
    QUuid id = QUuid::createUuid();
    QList<ContentCertification> certifications {ContentCertification::g};
    QString targetDirectory;
    // Bookmark of the destination folder.
    std::optional<QByteArray> bookmarkData;

    bool operator==(const MovieRatingRule &) const = default;
};
KIVORA_DECLARE_JSON_CODING(MovieRatingRule);

// A named category of movies recognised by keywords, with its own folder.
struct MovieCategoryRule
{
    // The keyword version of the built-in presets. Stored rules that were written under an older
    // version get the keywords added since (see presetKeywordAdditions()).
    static constexpr int presetKeywordVersion = 1;

    QUuid id = QUuid::createUuid();
    MovieCategoryType categoryType = MovieCategoryType::custom;
    QString name;
    bool isEnabled = false;
    QString icon = defaultIcon();
    QStringList keywords;
    QString targetDirectory;
    std::optional<QByteArray> bookmarkData;

    static QString defaultIcon();
    // The icon proposed while the user edits a rule's keywords: the first keyword group (in a
    // fixed order) that holds one of the keywords as a whole text, ignoring letter case.
    static QString suggestedIcon(const QStringList &keywords);
    // The built-in Christmas category, with a new id.
    static MovieCategoryRule christmasPreset();
    // The keywords preset version `version` added to the Christmas preset; empty for a version
    // that added none.
    static QStringList presetKeywordAdditions(int version);

    bool operator==(const MovieCategoryRule &) const = default;
};
KIVORA_DECLARE_JSON_CODING(MovieCategoryRule);

// Sends movies of the listed genres to one folder.
struct GenreSortRule
{
    QUuid id = QUuid::createUuid();
    QStringList genres;
    QString targetDirectory;
    std::optional<QByteArray> bookmarkData;

    bool operator==(const GenreSortRule &) const = default;
};
KIVORA_DECLARE_JSON_CODING(GenreSortRule);

// One TMDB match as remembered in a re-match record.
struct MatchInfo
{
    qint64 tmdbId = 0;
    QString title;
    std::optional<QString> year;
    // Film and series ids are separate number spaces, so an id means nothing without its kind.
    // Absent in records stored before the kind was kept.
    std::optional<TMDBMediaKind> kind;

    bool operator==(const MatchInfo &) const = default;
};
KIVORA_DECLARE_JSON_CODING(MatchInfo);

// The user's correction of a match: a file whose title is `triggerTitle` gets `overrideMatch`.
struct UserRematchRecord
{
    QString triggerTitle;
    std::optional<MatchInfo> originalMatch;
    MatchInfo overrideMatch;

    QString id() const { return triggerTitle; }
    bool operator==(const UserRematchRecord &) const = default;
};
KIVORA_DECLARE_JSON_CODING(UserRematchRecord);

// A piece of the user's own text that naming templates can insert.
struct CustomFilenameToken
{
    QUuid id = QUuid::createUuid();
    QString text;

    bool operator==(const CustomFilenameToken &) const = default;
};
KIVORA_DECLARE_JSON_CODING(CustomFilenameToken);

// The sorting priority of a first launch, which is also every feature once.
inline QList<MovieSortFeature> defaultMovieSortPriority()
{
    return {MovieSortFeature::recentMovies, MovieSortFeature::categoryRules,
            MovieSortFeature::genreRules, MovieSortFeature::ratingRules};
}

} // namespace kivora
