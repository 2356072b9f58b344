#pragma once

#include <QString>

#include <optional>

// Cleaning and comparing of titles as they come from file names, TMDB and the user's searches.
namespace kivora::text {

// `title` decomposed (NFD) without its non-spacing marks: "Amélie" gives "Amelie". Left decomposed;
// callers that compare composed text normalise it again.
QString withoutNonSpacingMarks(const QString &title);

// A title ready for a TMDB search: bracketed groups ("[1080p]") and runs of / : . _ - become
// blanks, everything but letters, marks, digits, blanks and the plain apostrophe is dropped, blank
// runs collapse and the ends are trimmed. Letter case is kept.
QString normalizedSearchTitle(const QString &title);

// The title without a trailing year from 1900 to 2099, written "(2021)" or after a blank; nothing
// when the text ends in no such year or only the year is left.
std::optional<QString> splitTitleAndYear(const QString &title);

// `text` with no character (grapheme) repeated more than twice in a row: "heyyyyy" is "heyy".
QString collapsedCharacterRuns(const QString &text);

// Edit distance between the lower-cased texts, counted in characters as people see them, so an
// accented letter written with a combining mark is one character. No transpositions.
qsizetype levenshteinDistance(const QString &a, const QString &b);

// The first 8 bytes of the SHA-256 digest of the UTF-8 text, as 16 lower-case hex digits.
QString shortSHA256Hex(const QString &text);

// Typographic dashes, quotes, apostrophes and odd spaces folded to their plain forms, blank runs
// collapsed and the ends trimmed.
QString normalizedPunctuation(const QString &text);

// A Discover shortcut for a genre word the user typed ("sci-fi", "rom com").
struct GenreSearchMatch
{
    QString displayName;
    QString movieGenreId;
    std::optional<QString> tvGenreId; // absent where TMDB has no television genre for it
    QString icon;

    // The entry one of whose words equals the lower-cased, trimmed query; nothing otherwise.
    static std::optional<GenreSearchMatch> match(const QString &query);

    friend bool operator==(const GenreSearchMatch &, const GenreSearchMatch &) = default;
};

// A Discover shortcut for a nationality or language word ("k-drama", "bollywood").
struct NationalitySearchMatch
{
    QString displayName;
    QString languageCode; // TMDB original-language code
    QString icon;

    static std::optional<NationalitySearchMatch> match(const QString &query);

    friend bool operator==(const NationalitySearchMatch &,
                           const NationalitySearchMatch &) = default;
};

} // namespace kivora::text
