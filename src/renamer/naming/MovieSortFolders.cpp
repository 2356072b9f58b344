#include "renamer/naming/MovieSortFolders.h"

#include "core/AppLogger.h"
#include "core/settings/KivoSettingsStore.h"
#include "platform/Clock.h"
#include "renamer/engine/AppRenamerEngine.h"
#include "renamer/engine/RenamerBatchStream.h"
#include "renamer/episodes/NamingUtilities.h"
#include "renamer/naming/MovieClassificationEngine.h"
#include "tmdb/TMDBClient.h"

#include <QDate>
#include <QPointer>
#include <QSet>

using namespace Qt::Literals::StringLiterals;

namespace kivora {
namespace {

struct SwitchedOn
{
    bool recentMovies = false;
    bool categoryRules = false;
    bool genreRules = false;
    bool ratingRules = false;

    bool any() const { return recentMovies || categoryRules || genreRules || ratingRules; }
    bool contains(MovieSortFeature feature) const
    {
        switch (feature) {
        case MovieSortFeature::recentMovies:
            return recentMovies;
        case MovieSortFeature::categoryRules:
            return categoryRules;
        case MovieSortFeature::genreRules:
            return genreRules;
        case MovieSortFeature::ratingRules:
            return ratingRules;
        }
        return false;
    }
};

SwitchedOn switchedOn(const KivoSettingsStore &settings)
{
    return {
        .recentMovies =
            settings.enableNewMovieRule() && !settings.newMovieRuleTargetURL().isEmpty(),
        .categoryRules =
            settings.enableMovieCategoryRules() && !settings.movieCategoryRules().isEmpty(),
        .genreRules = settings.enableGenreSortRules() && !settings.genreSortRules().isEmpty(),
        .ratingRules = settings.enableMovieRatingRules() && !settings.movieRatingRules().isEmpty(),
    };
}

QString prefix(const QString &title)
{
    return u"\U0001F4C2 Movie sort priority: '"_s + title + u'\'';
}

std::optional<QUrl> recentMoviesFolder(const AppRenamerEngine &engine,
                                       const TMDB::TMDBMovieDetails &movie, const QString &title)
{
    const KivoSettingsStore &settings = engine.settings();
    const QUrl folder = settings.newMovieRuleTargetURL();
    if (folder.isEmpty() || !movie.releaseDate)
        return std::nullopt;
    const QDate released = QDate::fromString(*movie.releaseDate, u"yyyy-MM-dd"_s);
    if (!released.isValid())
        return std::nullopt;
    // In 64 bits, so no number of years the user can store overflows the window.
    const qint64 currentYear = engine.clock().now().toLocalTime().date().year();
    if (qint64(released.year()) < currentYear - qint64(settings.recentMovieYears()))
        return std::nullopt;
    AppLogger::shared().info(prefix(title) + u" matched Recent Movies rule \u2192 "_s
                             + folder.toLocalFile());
    return folder;
}

std::optional<QUrl> categoryFolder(const AppRenamerEngine &engine,
                                   const TMDB::TMDBMovieDetails &movie, const QString &title)
{
    const MovieClassificationEngine::ClassificationResult result =
        MovieClassificationEngine::classify(movie, engine.settings().movieCategoryRules());
    if (result.resolvedFolderURL) {
        AppLogger::shared().info(prefix(title) + u" matched Category '"_s
                                 + result.categoryName.value_or(QString()) + u"' by "_s
                                 + MovieClassificationEngine::rawValue(result.matchSource.value_or(
                                     MovieClassificationEngine::MatchSource::title))
                                 + u" \u2192 "_s + result.resolvedFolderURL->toLocalFile());
        return result.resolvedFolderURL;
    }
    qsizetype keywordCount = 0;
    if (movie.keywords && movie.keywords->keywords)
        keywordCount = movie.keywords->keywords->size();
    AppLogger::shared().info(prefix(title) + u" matched no Category rule ("_s
                             + QString::number(keywordCount)
                             + u" TMDB keyword(s), title and overview checked)"_s);
    return std::nullopt;
}

std::optional<QUrl> genreFolder(const AppRenamerEngine &engine, const TMDB::TMDBMovieDetails &movie,
                                const QString &title)
{
    const std::optional<QUrl> folder = genreSortFolder(engine, movie);
    if (folder)
        AppLogger::shared().info(prefix(title) + u" matched Genre rule \u2192 "_s
                                 + folder->toLocalFile());
    return folder;
}

std::optional<QUrl> ratingFolder(const AppRenamerEngine &engine,
                                 const TMDB::TMDBMovieDetails &movie, const QString &title)
{
    const std::optional<QString> certification = usCertification(movie);
    if (!certification || certification->isEmpty())
        return std::nullopt;
    const std::optional<QUrl> folder = ratingSortFolder(engine, *certification);
    if (folder) {
        AppLogger::shared().info(prefix(title) + u" (rated "_s + *certification
                                 + u") matched Content Rating rule \u2192 "_s
                                 + folder->toLocalFile());
    }
    return folder;
}

std::optional<QUrl> featureFolder(MovieSortFeature feature, const AppRenamerEngine &engine,
                                  const TMDB::TMDBMovieDetails &movie, const QString &title)
{
    switch (feature) {
    case MovieSortFeature::recentMovies:
        return recentMoviesFolder(engine, movie, title);
    case MovieSortFeature::categoryRules:
        return categoryFolder(engine, movie, title);
    case MovieSortFeature::genreRules:
        return genreFolder(engine, movie, title);
    case MovieSortFeature::ratingRules:
        return ratingFolder(engine, movie, title);
    }
    return std::nullopt;
}

} // namespace

QCoro::Task<QUrl> movieSortFolder(AppRenamerEngine *engine, qint64 tmdbId, QString title,
                                  QUrl defaultFolder)
{
    const SwitchedOn on = switchedOn(engine->settings());
    if (!on.any())
        co_return defaultFolder;

    const QPointer<AppRenamerEngine> self(engine);
    std::optional<TMDB::TMDBMovieDetails> details;
    QString failure;
    try {
        details = co_await engine->tmdb().movieDetails(tmdbId);
    } catch (...) {
        failure = describeRenamerFailure(std::current_exception());
    }
    if (!self)
        co_return defaultFolder;
    if (!details) {
        AppLogger::shared().warning(u"\U0001F4C2 Movie sort priority: TMDB fetch failed for '"_s
                                    + title + u"': "_s + failure + u". Using default folder."_s);
    } else {
        for (const MovieSortFeature feature : engine->settings().movieSortPriority()) {
            if (!on.contains(feature))
                continue;
            if (const std::optional<QUrl> folder = featureFolder(feature, *engine, *details, title))
                co_return *folder;
        }
    }
    AppLogger::shared().info(prefix(title) + u" matched no sort rule \u2192 default folder "_s
                             + defaultFolder.toLocalFile());
    co_return defaultFolder;
}

std::optional<QUrl> genreSortFolder(const AppRenamerEngine &engine,
                                    const TMDB::TMDBMovieDetails &movie)
{
    QSet<QString> genres;
    for (const TMDB::TMDBMovieDetails::Genre &genre :
         movie.genres.value_or(QList<TMDB::TMDBMovieDetails::Genre>())) {
        if (genre.name)
            genres.insert(genre.name->toLower());
    }
    if (genres.isEmpty())
        return std::nullopt;
    for (const GenreSortRule &rule : engine.settings().genreSortRules()) {
        const bool applies =
            std::any_of(rule.genres.cbegin(), rule.genres.cend(), [&genres](const QString &genre) {
                return genres.contains(genre.toLower());
            });
        if (!applies)
            continue;
        if (std::optional<QUrl> folder = MovieClassificationEngine::resolveFolder(rule))
            return folder;
    }
    return std::nullopt;
}

std::optional<QUrl> ratingSortFolder(const AppRenamerEngine &engine, const QString &certification)
{
    const QString normalised = certification.trimmed().toUpper();
    for (const MovieRatingRule &rule : engine.settings().movieRatingRules()) {
        const bool applies = std::any_of(rule.certifications.cbegin(), rule.certifications.cend(),
                                         [&normalised](ContentCertification listed) {
                                             return json::rawValue(listed).toUpper() == normalised;
                                         });
        if (!applies)
            continue;
        if (std::optional<QUrl> folder = MovieClassificationEngine::resolveFolder(rule))
            return folder;
    }
    return std::nullopt;
}

} // namespace kivora
