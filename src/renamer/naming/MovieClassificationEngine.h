#pragma once

#include "core/models/TMDBDetails.h"
#include "core/settings/SettingsValueTypes.h"

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

namespace kivora {

// Decides which of the user's movie categories (a Christmas folder, a horror folder, ...) a film
// falls into, from its TMDB keywords, its titles and its overview. Holds no state: safe on any
// thread, though resolving a folder looks at the file system.
class MovieClassificationEngine
{
public:
    enum class MatchSource { tmdbKeywords, title, overview };

    struct ClassificationResult
    {
        std::optional<MovieCategoryRule> matchedRule;
        std::optional<QUrl> resolvedFolderURL;
        std::optional<QString> categoryName;
        std::optional<MatchSource> matchSource;

        bool operator==(const ClassificationResult &) const = default;
    };

    // "TMDB keywords", "title" or "overview": the words the log lines use.
    static QString rawValue(MatchSource source);
    // The source whose raw value is exactly `text`.
    static std::optional<MatchSource> matchSourceFromRawValue(const QString &text);

    // The first enabled rule with a folder that the film matches: a rule keyword among its TMDB
    // keywords, in its title or original title, or two different rule keywords in its overview.
    static ClassificationResult classify(const TMDB::TMDBMovieDetails &movie,
                                         const QList<MovieCategoryRule> &rules);

    // A rule's folder: its bookmark when that resolves, else its path; none when it has neither.
    static std::optional<QUrl> resolveFolder(const MovieCategoryRule &rule);
    static std::optional<QUrl> resolveFolder(const GenreSortRule &rule);
    static std::optional<QUrl> resolveFolder(const MovieRatingRule &rule);

    // True when one of `ruleKeywords`, lower-cased as written (not trimmed), is in `keywords`.
    static bool matchesTMDBKeywords(const QSet<QString> &keywords, const QStringList &ruleKeywords);
};

} // namespace kivora
