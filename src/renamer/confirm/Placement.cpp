#include "renamer/confirm/Placement.h"

#include "core/AppLogger.h"
#include "core/models/TitleFolders.h"
#include "core/settings/KivoSettingsStore.h"
#include "core/text/FileNames.h"
#include "renamer/engine/AppRenamerEngine.h"
#include "renamer/naming/FilenameTemplateRenderer.h"
#include "renamer/naming/MovieSortFolders.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace kivora {

namespace {

QString folderPath(const QUrl &folder)
{
    return trimmingTrailingSlashes(folder.toLocalFile());
}

QUrl appended(const QUrl &folder, const QString &component)
{
    const QString path = folderPath(folder);
    return QUrl::fromLocalFile(path.endsWith(u'/') ? path + component : path + u'/' + component);
}

struct KindSettings
{
    bool move = false;
    QUrl target;
    bool seriesFolder = false;
    bool seasonFolder = false;
    // The other library a series folder may already live in; empty when it is not to be searched.
    QUrl otherTarget;
};

KindSettings settingsFor(const KivoSettingsStore &settings, MediaType kind)
{
    switch (kind) {
    case MediaType::movie:
        return {settings.autoMoveMovies(), settings.moviesTargetURL(), false, false, {}};
    case MediaType::series:
        return {settings.autoMoveSeries(), settings.seriesTargetURL(),
                settings.createSeriesSubfolderForTV(), settings.createSeasonSubfolderForTV(),
                settings.autoMoveAnime() ? settings.animeTargetURL() : QUrl()};
    case MediaType::anime:
        return {settings.autoMoveAnime(), settings.animeTargetURL(),
                settings.createSeriesSubfolderForAnime(), settings.createSeasonSubfolderForAnime(),
                settings.autoMoveSeries() ? settings.seriesTargetURL() : QUrl()};
    }
    return {};
}

// The folder of `seriesFolder` under the first root that has it: the kind's own root first.
std::optional<QUrl> rootHoldingSeries(const QString &seriesFolder, const QList<QUrl> &roots)
{
    for (const QUrl &root : roots)
        if (firstExistingDirectory(seriesFolder, {folderPath(root)}))
            return root;
    return std::nullopt;
}

// The numbers the file named, kept when resolution changed either of them.
void keepOriginalNumbers(ParsedInfo &working, const ParsedInfo &parsed)
{
    if (parsed.season == working.season && parsed.episode == working.episode)
        return;
    working.originalSeason = parsed.season;
    working.originalEpisode = parsed.episode;
}

} // namespace

QUrl containingDirectory(const QUrl &url)
{
    if (QFileInfo(url.toLocalFile()).isDir())
        return url;
    return url.adjusted(QUrl::RemoveFilename | QUrl::StripTrailingSlash);
}

std::optional<qint64> sonarrSeriesID(AppRenamerEngine &engine, const TMDBSearchResult &match)
{
    const QHash<QString, WatchlistItem> &items = engine.sourceTitleToWatchlistItem();
    QStringList titles = items.keys();
    std::sort(titles.begin(), titles.end());
    for (const QString &title : titles) {
        const WatchlistItem &item = items.value(title);
        if (item.tmdbId == match.id)
            return item.sonarrId ? std::optional<qint64>(*item.sonarrId) : std::nullopt;
    }
    return std::nullopt;
}

QCoro::Task<RenamerResult> placeFile(AppRenamerEngine *engine, EpisodeHandOver file,
                                     AudioLanguageLookup audio)
{
    const TMDBSearchResult match = file.match;
    ParsedInfo working = file.working;
    const QString fileName = file.fileURL.fileName();
    const QString folderName = QFileInfo(QFileInfo(file.fileURL.toLocalFile()).path()).fileName();
    const QString newName = renderNewFileName(*engine, match, working, QFileInfo(fileName).suffix(),
                                              {fileName, folderName});

    const QUrl fallback = containingDirectory(file.scopeURL);
    const MediaType kind = working.mediaType;
    const KindSettings chosen = settingsFor(engine->settings(), kind);

    QUrl root = fallback;
    std::optional<QUrl> scope;
    if (chosen.move && !chosen.target.isEmpty()) {
        root = chosen.target;
        if (kind == MediaType::movie)
            root = co_await movieSortFolder(engine, match.id, match.title, chosen.target);
        scope = root;
    }

    QUrl target = root;
    // Series and season folders are made only inside a library: a file left where it was found
    // keeps the folder it is in.
    if (kind != MediaType::movie && scope) {
        if (chosen.seriesFolder) {
            const QString seriesFolder = sanitizedFileName(match.title);
            QList<QUrl> roots {root};
            if (!chosen.otherTarget.isEmpty())
                roots.append(chosen.otherTarget);
            const std::optional<QUrl> existing = rootHoldingSeries(seriesFolder, roots);
            if (existing && folderPath(*existing) != folderPath(root)) {
                AppLogger::shared().info(
                    u"'%1' already has a folder in %2; filing the episode there rather than "
                    u"under %3"_s.arg(seriesFolder, folderPath(*existing), folderPath(root)));
                root = *existing;
                scope = root;
            }
            target = appended(root, seriesFolder);
        }
        if (chosen.seasonFolder && working.season)
            target = appended(target, u"Season %1"_s.arg(*working.season, 2, 10, QLatin1Char('0')));
    }

    QStringList languages;
    if (file.tracks) {
        languages = file.tracks->audioLanguages;
    } else {
        const std::optional<AudioTrackLanguages> read =
            co_await audioTrackLanguages(file.fileURL.toLocalFile(), audio);
        if (read)
            languages = read->audioLanguages;
    }

    keepOriginalNumbers(working, file.parsed);

    RenamerResult result;
    result.originalURL = file.fileURL;
    result.newURL = appended(target, newName);
    result.targetDirectory = target;
    result.securityScopedURL = file.scopeURL;
    result.destinationScopedURL = scope;
    result.chosenMatch = match;
    result.alternativeResults = file.alternatives;
    result.isAnime = kind == MediaType::anime;
    result.audioLanguages = languages;
    result.parsedInfo = working;
    result.remappingNote = file.remappingNote;
    co_return result;
}

} // namespace kivora
