#include "renamer/naming/MovieClassificationEngine.h"

#include "core/text/VisibleText.h"
#include "platform/FolderBookmark.h"
#include "renamer/parsing/RegexTools.h"

#include <QRegularExpression>

using namespace Qt::Literals::StringLiterals;

namespace kivora {
namespace {

std::optional<QUrl> resolveRuleFolder(const std::optional<QByteArray> &bookmark,
                                      const QString &targetDirectory)
{
    if (bookmark) {
        // A stale bookmark still names the folder the user picked; the settings store renews it.
        const platform::FolderBookmark::Resolution resolved =
            platform::FolderBookmark::resolve(*bookmark);
        if (resolved.path)
            return QUrl::fromLocalFile(*resolved.path);
    }
    if (!targetDirectory.isEmpty())
        return QUrl::fromLocalFile(targetDirectory);
    return std::nullopt;
}

// The distinct rule keywords (trimmed, lower-cased) that stand in `text` as whole words: no
// letter or digit of any script right before or after them.
QSet<QString> keywordsFoundIn(const QString &text, const QStringList &ruleKeywords)
{
    QSet<QString> found;
    for (const QString &entry : ruleKeywords) {
        const QString keyword = text::trimmedSpacesAndTabs(entry).toLower();
        if (keyword.isEmpty() || found.contains(keyword))
            continue;
        const QRegularExpression pattern =
            safeRegex(u"(?<![\\p{L}\\p{N}])"_s + QRegularExpression::escape(keyword)
                          + u"(?![\\p{L}\\p{N}])"_s,
                      QRegularExpression::CaseInsensitiveOption);
        if (pattern.match(text).hasMatch())
            found.insert(keyword);
    }
    return found;
}

std::optional<MovieClassificationEngine::MatchSource> matchOf(const MovieCategoryRule &rule,
                                                              const QSet<QString> &movieKeywords,
                                                              const QStringList &titles,
                                                              const QString &overview)
{
    using Source = MovieClassificationEngine::MatchSource;
    if (MovieClassificationEngine::matchesTMDBKeywords(movieKeywords, rule.keywords))
        return Source::tmdbKeywords;
    for (const QString &title : titles) {
        if (!title.isEmpty() && !keywordsFoundIn(title, rule.keywords).isEmpty())
            return Source::title;
    }
    // One word in a synopsis is too weak a sign ("a Christmas party" in a thriller).
    if (!overview.isEmpty() && keywordsFoundIn(overview, rule.keywords).size() >= 2)
        return Source::overview;
    return std::nullopt;
}

} // namespace

QString MovieClassificationEngine::rawValue(MatchSource source)
{
    switch (source) {
    case MatchSource::tmdbKeywords:
        return u"TMDB keywords"_s;
    case MatchSource::title:
        return u"title"_s;
    case MatchSource::overview:
        return u"overview"_s;
    }
    return {};
}

std::optional<MovieClassificationEngine::MatchSource>
MovieClassificationEngine::matchSourceFromRawValue(const QString &text)
{
    for (const MatchSource source :
         {MatchSource::tmdbKeywords, MatchSource::title, MatchSource::overview}) {
        if (rawValue(source) == text)
            return source;
    }
    return std::nullopt;
}

MovieClassificationEngine::ClassificationResult
MovieClassificationEngine::classify(const TMDB::TMDBMovieDetails &movie,
                                    const QList<MovieCategoryRule> &rules)
{
    QSet<QString> movieKeywords;
    if (movie.keywords && movie.keywords->keywords) {
        for (const TMDB::TMDBMovieDetails::Keyword &keyword : *movie.keywords->keywords) {
            if (keyword.name)
                movieKeywords.insert(keyword.name->toLower());
        }
    }
    const QStringList titles {movie.title, movie.originalTitle.value_or(QString())};
    const QString overview = movie.overview.value_or(QString());

    for (const MovieCategoryRule &rule : rules) {
        if (!rule.isEnabled || rule.targetDirectory.isEmpty() || rule.keywords.isEmpty())
            continue;
        if (const std::optional<MatchSource> source =
                matchOf(rule, movieKeywords, titles, overview)) {
            return {rule, resolveFolder(rule), rule.name, source};
        }
    }
    return {};
}

std::optional<QUrl> MovieClassificationEngine::resolveFolder(const MovieCategoryRule &rule)
{
    return resolveRuleFolder(rule.bookmarkData, rule.targetDirectory);
}

std::optional<QUrl> MovieClassificationEngine::resolveFolder(const GenreSortRule &rule)
{
    return resolveRuleFolder(rule.bookmarkData, rule.targetDirectory);
}

std::optional<QUrl> MovieClassificationEngine::resolveFolder(const MovieRatingRule &rule)
{
    return resolveRuleFolder(rule.bookmarkData, rule.targetDirectory);
}

bool MovieClassificationEngine::matchesTMDBKeywords(const QSet<QString> &keywords,
                                                    const QStringList &ruleKeywords)
{
    for (const QString &keyword : ruleKeywords) {
        if (keywords.contains(keyword.toLower()))
            return true;
    }
    return false;
}

} // namespace kivora
