// The store's folders: the covering-folder search, the folder dialogs, the watch, granted and known
// library folders, and turning stored bookmarks back into folders, again and again while a volume
// is missing.

#include "core/AppLogger.h"
#include "core/settings/KivoSettingsStore.h"
#include "core/settings/PathCoverage.h"
#include "core/settings/SettingsKeys.h"
#include "platform/AppEnvironment.h"
#include "platform/Clock.h"
#include "platform/FolderBookmark.h"
#include "platform/FolderPicker.h"
#include "platform/UserDefaults.h"
#include "platform/VolumeMounts.h"

#include <QDir>
#include <QPointer>
#include <qcoro/qcorotask.h>

#include <algorithm>
#include <array>
#include <chrono>

using namespace Qt::Literals::StringLiterals;

namespace kivora {

// A destination folder: its defaults key, the property that holds its folder, its name in the
// report of folders still missing, and the switch that sends files there.
struct KivoSettingsStore::DestinationBookmark
{
    QString key;
    QUrl (KivoSettingsStore::*folder)() const;
    void (KivoSettingsStore::*setFolder)(const QUrl &);
    QString reportName;
    void (KivoSettingsStore::*setSwitch)(const bool &);
};

// The volume-mount observer, shared by the retry schedule and the mount passes; whichever finds
// nothing left to do first removes it.
struct KivoSettingsStore::MountObserver
{
    QMetaObject::Connection connection;
    // The mount-table watcher made for this observer, when the application gave none.
    QPointer<platform::VolumeMounts> ownWatcher;

    void remove()
    {
        QObject::disconnect(connection);
        connection = {};
        // Deleted later: this may run inside the watcher's own signal.
        if (ownWatcher)
            ownWatcher->deleteLater();
        ownWatcher.clear();
    }
};

namespace {

QUrl folderUrl(const QString &path)
{
    return QUrl::fromLocalFile(path);
}

QString cleanedPath(const QUrl &url)
{
    return QDir::cleanPath(url.toLocalFile());
}

std::optional<QList<QByteArray>> decodedBookmarkList(const std::optional<QByteArray> &data)
{
    if (!data)
        return std::nullopt;
    try {
        return json::decode<QList<QByteArray>>(*data);
    } catch (const json::DecodingError &) {
        return std::nullopt;
    }
}

// One stored bookmark after resolution: its folder, when it resolved, and the form to keep
// storing (the fresh one of a stale bookmark, else as it was).
struct ResolvedBookmark
{
    std::optional<QUrl> folder;
    QByteArray stored;
};

QList<ResolvedBookmark> resolvedBookmarks(KivoSettingsStore &store,
                                          const QList<QByteArray> &bookmarks)
{
    QList<ResolvedBookmark> resolved;
    for (const QByteArray &bookmark : bookmarks) {
        std::optional<QByteArray> bytes = bookmark;
        const auto folder = store.resolveBookmarkData(bytes);
        resolved.append({folder, folder ? *bytes : bookmark});
    }
    return resolved;
}

// A stored list of bookmarks after resolution: the folders that resolved, in order, how many did
// not, and the list to store, of the same length and order.
struct BookmarkList
{
    QList<QUrl> folders;
    int unresolved = 0;
    QList<QByteArray> stored;

    static BookmarkList resolved(KivoSettingsStore &store, const QList<QByteArray> &bookmarks)
    {
        BookmarkList list;
        for (const ResolvedBookmark &bookmark : resolvedBookmarks(store, bookmarks)) {
            if (bookmark.folder)
                list.folders.append(*bookmark.folder);
            else
                ++list.unresolved;
            list.stored.append(bookmark.stored);
        }
        return list;
    }
};

// Rule targets are only looked at, never refreshed: a stale one still answers.
std::optional<QUrl> resolvedRuleTarget(const QByteArray &bookmark)
{
    const auto resolution = platform::FolderBookmark::resolve(bookmark);
    return resolution.path ? std::optional(folderUrl(*resolution.path)) : std::nullopt;
}

} // namespace

const std::vector<KivoSettingsStore::DestinationBookmark> &KivoSettingsStore::destinationBookmarks()
{
    using S = KivoSettingsStore;
    static const std::vector<DestinationBookmark> table {
        {SettingsKeys::moviesTargetBookmark, &S::moviesTargetURL, &S::setMoviesTargetURL,
         u"movies"_s, &S::setAutoMoveMovies},
        {SettingsKeys::seriesTargetBookmark, &S::seriesTargetURL, &S::setSeriesTargetURL,
         u"series"_s, &S::setAutoMoveSeries},
        {SettingsKeys::animeTargetBookmark, &S::animeTargetURL, &S::setAnimeTargetURL, u"anime"_s,
         &S::setAutoMoveAnime},
        {SettingsKeys::newMovieRuleTargetBookmark, &S::newMovieRuleTargetURL,
         &S::setNewMovieRuleTargetURL, u"newMovieRule"_s, &S::setEnableNewMovieRule},
    };
    return table;
}

// --- the covering folder

std::optional<QUrl> KivoSettingsStore::coveringFolder(const QUrl &fileUrl) const
{
    const QString path = fileUrl.toLocalFile();
    QList<QUrl> candidates;
    for (const DestinationBookmark &destination : destinationBookmarks()) {
        const QUrl folder = (this->*destination.folder)();
        if (!folder.isEmpty())
            candidates.append(folder);
    }
    candidates += m_watcherFolderURLs;
    candidates += m_grantedFolderURLs;
    for (const QUrl &folder : std::as_const(candidates)) {
        if (isPath(path, folder))
            return folder;
    }
    return ruleTargetFolder(QDir::cleanPath(path));
}

bool KivoSettingsStore::accessCoveringFolder(const QUrl &fileUrl, bool checkOnly)
{
    Q_UNUSED(checkOnly); // a covering folder is always accessible here
    return coveringFolder(fileUrl).has_value();
}

void KivoSettingsStore::stopAccessingCoveringFolder(const QUrl &fileUrl)
{
    Q_UNUSED(fileUrl);
}

std::optional<QUrl> KivoSettingsStore::ruleTargetFolder(const QString &path) const
{
    QList<QByteArray> bookmarks;
    const auto collect = [&bookmarks](const auto &rules) {
        for (const auto &rule : rules) {
            if (rule.bookmarkData)
                bookmarks.append(*rule.bookmarkData);
        }
    };
    collect(m_movieCategoryRules);
    collect(m_genreSortRules);
    collect(m_movieRatingRules);
    for (const QByteArray &bookmark : std::as_const(bookmarks)) {
        const auto folder = resolvedRuleTarget(bookmark);
        if (folder && isPath(path, *folder))
            return folder;
    }
    return std::nullopt;
}

// --- the folder dialogs

bool KivoSettingsStore::chooseTargetDirectory(std::optional<MediaType> type)
{
    if (!m_hooks.folderPicker)
        return false;
    platform::FolderPicker::Options options;
    options.title = u"Select a target directory"_s;
    const auto chosen = m_hooks.folderPicker->chooseFolders(options);
    if (!chosen || chosen->isEmpty())
        return false;
    const QUrl folder = chosen->first();
    const auto bookmark = platform::FolderBookmark::create(folder.toLocalFile());
    if (!bookmark.succeeded()) {
        m_logger.error(
            u"Failed to create bookmark for %1: %2"_s.arg(folder.toLocalFile(), bookmark.error));
        return false;
    }
    // The table's order: movie, series, anime (as MediaType counts them), then the new-movie rule.
    const DestinationBookmark &destination =
        destinationBookmarks().at(type ? std::size_t(*type) : 3);
    writeDefault(destination.key, bookmark.data);
    (this->*destination.setFolder)(folder);
    (this->*destination.setSwitch)(true);
    return true;
}

bool KivoSettingsStore::chooseWatchFolders()
{
    if (!platform::AppEnvironment::folderPickerAllowed()) {
        m_logger.info(u"Watch-folder picker not opened: this is a test host or preview "
                      "(KIVO_FOLDER_PICKER=1 opens it)."_s);
        if (m_watcherFolderURLs.isEmpty())
            setIsWatcherEnabled(false);
        return false;
    }
    platform::FolderPicker::Options options;
    options.title = u"Select folder(s) to watch for new media"_s;
    options.multipleSelection = true;
    const auto chosen =
        m_hooks.folderPicker ? m_hooks.folderPicker->chooseFolders(options) : std::nullopt;
    if (chosen)
        return addWatcherFolders(*chosen);
    if (m_watcherFolderURLs.isEmpty())
        setIsWatcherEnabled(false);
    return false;
}

// --- watch folders

bool KivoSettingsStore::addWatcherFolders(const QList<QUrl> &folders)
{
    if (folders.isEmpty()) {
        if (m_watcherFolderURLs.isEmpty())
            setIsWatcherEnabled(false);
        return false;
    }
    QList<QByteArray> stored =
        decodedBookmarkList(m_defaults.dataValue(SettingsKeys::watcherFolderBookmarks))
            .value_or(QList<QByteArray> {});
    QStringList watched;
    for (const QUrl &folder : std::as_const(m_watcherFolderURLs))
        watched.append(cleanedPath(folder));

    bool added = false;
    for (const QUrl &folder : folders) {
        const QString path = cleanedPath(folder);
        if (watched.contains(path))
            continue;
        const auto bookmark = platform::FolderBookmark::create(path);
        if (!bookmark.succeeded()) {
            m_logger.error(u"Failed to create bookmark for watcher folder %1: %2"_s.arg(
                folder.toLocalFile(), bookmark.error));
            continue;
        }
        stored.append(bookmark.data);
        added = true;
    }
    if (!added)
        return false;

    // While the user changes the list, a stored folder that cannot be found now is dropped, one on
    // a drive that is not plugged in too.
    stored.removeIf([](const QByteArray &bookmark) {
        return !platform::FolderBookmark::resolve(bookmark).path;
    });
    writeDefault(SettingsKeys::watcherFolderBookmarks, json::encode(stored));
    resolveWatcherFolderBookmarks();
    setIsWatcherEnabled(true);
    return true;
}

void KivoSettingsStore::removeWatcherFolder(const std::optional<QUrl> &folder)
{
    if (!folder) {
        writeDefault(SettingsKeys::watcherFolderBookmarks, QVariant());
        setWatcherFolderURLs({});
    } else {
        const auto stored =
            decodedBookmarkList(m_defaults.dataValue(SettingsKeys::watcherFolderBookmarks))
                .value_or(QList<QByteArray> {});
        const QString removed = cleanedPath(*folder);
        QList<QByteArray> kept;
        for (const ResolvedBookmark &bookmark : resolvedBookmarks(*this, stored)) {
            if (!bookmark.folder || cleanedPath(*bookmark.folder) != removed)
                kept.append(bookmark.stored);
        }
        writeDefault(SettingsKeys::watcherFolderBookmarks, json::encode(kept));
        resolveWatcherFolderBookmarks();
    }
    setIsWatcherEnabled(!m_watcherFolderURLs.isEmpty());
}

// --- granted folders

void KivoSettingsStore::grantFolderAccess(const QUrl &folder)
{
    const QString path = cleanedPath(folder);
    if (accessCoveringFolder(folderUrl(path), true))
        return;
    const auto bookmark = platform::FolderBookmark::create(path);
    if (bookmark.succeeded()) {
        setGrantedFolderBookmarks(m_grantedFolderBookmarks + QList<QByteArray> {bookmark.data});
        resolveGrantedFolderBookmarks();
        return;
    }
    // No parent-folder retry here: a stored folder that covered the parent would cover this
    // folder too, and it was checked above.
    m_logger.error(u"Failed to create bookmark for granted folder '%1': %2. The folder may need "
                   "to be re-selected in Settings."_s.arg(folder.toLocalFile(), bookmark.error));
}

void KivoSettingsStore::revokeGrantedFolders(const QUrl &url)
{
    const QString path = cleanedPath(url);
    QList<QUrl> folders = m_grantedFolderURLs;
    folders.removeIf([&path](const QUrl &folder) { return isPath(path, folder); });
    setGrantedFolderURLs(folders);

    QList<QByteArray> kept;
    for (const ResolvedBookmark &bookmark : resolvedBookmarks(*this, m_grantedFolderBookmarks)) {
        if (!bookmark.folder || !isPath(path, *bookmark.folder))
            kept.append(bookmark.stored);
    }
    setGrantedFolderBookmarks(kept);
}

// --- known library folders

void KivoSettingsStore::addKnownLibraryFolder(const QUrl &folder)
{
    constexpr qsizetype kMaxKnownLibraryFolders = 500;
    const QString path = cleanedPath(folder);
    if (path.isEmpty() || path == u"/"_s || path == u"."_s)
        return;
    if (!m_knownLibraryFolders.isEmpty() && m_knownLibraryFolders.first() == path)
        return;
    QStringList folders = m_knownLibraryFolders;
    folders.removeAll(path);
    folders.prepend(path);
    if (folders.size() > kMaxKnownLibraryFolders)
        folders.resize(kMaxKnownLibraryFolders);
    setKnownLibraryFolders(folders);
}

// --- resolving bookmarks

std::optional<QUrl> KivoSettingsStore::resolveBookmark(const QString &key)
{
    const auto data = m_defaults.dataValue(key);
    if (!data)
        return std::nullopt;
    const auto resolution = platform::FolderBookmark::resolve(*data);
    if (!resolution.path) {
        m_logger.debug(
            u"Bookmark '%1' not yet resolvable: %2. Will retry."_s.arg(key, resolution.error));
        return std::nullopt;
    }
    const QString &path = *resolution.path;
    if (resolution.stale) {
        m_logger.info(u"Resolved a stale bookmark for key '%1': %2. Refreshing."_s.arg(key, path));
        const auto fresh = platform::FolderBookmark::create(path);
        if (fresh.succeeded())
            writeDefault(key, fresh.data);
        else
            m_logger.warning(u"Could not refresh stale bookmark for key '%1': %2. Using resolved "
                             "URL as-is."_s.arg(key, fresh.error));
    }
    return folderUrl(path);
}

std::optional<QUrl> KivoSettingsStore::resolveBookmarkData(std::optional<QByteArray> &data)
{
    if (!data)
        return std::nullopt;
    const auto resolution = platform::FolderBookmark::resolve(*data);
    if (!resolution.path) {
        m_logger.error(u"Failed to resolve bookmark: %1"_s.arg(resolution.error));
        data.reset();
        return std::nullopt;
    }
    const QString &path = *resolution.path;
    if (resolution.stale) {
        m_logger.info(u"Resolved a stale bookmark for path: %1. It will be refreshed."_s.arg(path));
        const auto fresh = platform::FolderBookmark::create(path);
        if (fresh.succeeded())
            data = fresh.data;
        else
            m_logger.warning(u"Could not refresh stale bookmark for %1: %2. Using resolved URL "
                             "as-is."_s.arg(path, fresh.error));
    }
    return folderUrl(path);
}

void KivoSettingsStore::resolveWatcherFolderBookmarks()
{
    const auto stored =
        decodedBookmarkList(m_defaults.dataValue(SettingsKeys::watcherFolderBookmarks));
    if (!stored) {
        setWatcherFolderURLs({});
        return;
    }
    const BookmarkList list = BookmarkList::resolved(*this, *stored);
    // Assigned once, so the preferred download folder survives when it is still watched.
    setWatcherFolderURLs(list.folders);
    setUnresolvedWatcherFolderCount(list.unresolved);
    writeDefault(SettingsKeys::watcherFolderBookmarks, json::encode(list.stored));
}

void KivoSettingsStore::resolveGrantedFolderBookmarks()
{
    const BookmarkList list = BookmarkList::resolved(*this, m_grantedFolderBookmarks);
    setGrantedFolderURLs(list.folders);
    m_unresolvedGrantedFolderCount = list.unresolved;
    if (list.stored != m_grantedFolderBookmarks)
        setGrantedFolderBookmarks(list.stored);
}

void KivoSettingsStore::resolveAllBookmarks()
{
    const QString previewMovies = platform::AppEnvironment::isPreviewMode()
        ? qEnvironmentVariable("KIVO_PREVIEW_MOVIES_FOLDER")
        : QString();
    for (const DestinationBookmark &destination : destinationBookmarks()) {
        QUrl folder;
        if (destination.key == SettingsKeys::moviesTargetBookmark && !previewMovies.isEmpty())
            folder = folderUrl(previewMovies);
        else
            folder = resolveBookmark(destination.key).value_or(QUrl());
        (this->*destination.setFolder)(folder);
    }
    resolveWatcherFolderBookmarks();
    resolveGrantedFolderBookmarks();
}

// --- retrying what did not resolve

bool KivoSettingsStore::isDestinationBookmarkPending(const QString &key) const
{
    for (const DestinationBookmark &destination : destinationBookmarks()) {
        if (destination.key == key)
            return m_defaults.dataValue(key) && (this->*destination.folder)().isEmpty();
    }
    return false;
}

bool KivoSettingsStore::allDestinationsResolved() const
{
    return std::all_of(destinationBookmarks().cbegin(), destinationBookmarks().cend(),
                       [this](const DestinationBookmark &destination) {
                           return !(this->*destination.folder)().isEmpty();
                       });
}

int KivoSettingsStore::retryDestinations()
{
    int resolved = 0;
    for (const DestinationBookmark &destination : destinationBookmarks()) {
        if (!(this->*destination.folder)().isEmpty())
            continue;
        if (const auto folder = resolveBookmark(destination.key)) {
            (this->*destination.setFolder)(*folder);
            ++resolved;
        }
    }
    return resolved;
}

void KivoSettingsStore::retryWatcherFolderBookmarks(const QString &reason)
{
    const int before = unresolvedWatcherFolderCount();
    if (before < 1)
        return;
    resolveWatcherFolderBookmarks();
    const int recovered = before - unresolvedWatcherFolderCount();
    if (recovered >= 1)
        m_logger.info(u"Bookmark retry (%1): resolved %2 watch folder(s)."_s.arg(
            reason, QString::number(recovered)));
}

void KivoSettingsStore::startBookmarkRetry()
{
    const bool destinationPending =
        std::any_of(destinationBookmarks().cbegin(), destinationBookmarks().cend(),
                    [this](const DestinationBookmark &destination) {
                        return isDestinationBookmarkPending(destination.key);
                    });
    if (unresolvedWatcherFolderCount() < 1 && m_unresolvedGrantedFolderCount < 1
        && !destinationPending)
        return;

    const auto observer = std::make_shared<MountObserver>();
    platform::VolumeMounts *mounts = m_hooks.volumeMounts;
    if (!mounts) {
        mounts = new platform::MountTableWatcher(this);
        observer->ownWatcher = mounts;
    }
    // The schedule holds the observer until it ends, and always removes it then.
    observer->connection = connect(mounts, &platform::VolumeMounts::volumeMounted, this,
                                   [this, weak = std::weak_ptr(observer)] {
                                       if (const auto held = weak.lock())
                                           retryBookmarksAfterMount(held);
                                   });
    QCoro::connect(runBookmarkRetrySchedule(observer), this, [] {});
}

void KivoSettingsStore::retryBookmarksAfterMount(const std::shared_ptr<MountObserver> &observer)
{
    if (const int resolved = retryDestinations(); resolved > 0)
        m_logger.info(
            u"Bookmark retry (volume mounted): resolved %1 destination folder(s)."_s.arg(resolved));
    retryWatcherFolderBookmarks(u"volume mounted"_s);
    if (m_unresolvedGrantedFolderCount > 0)
        resolveGrantedFolderBookmarks();
    if (unresolvedWatcherFolderCount() == 0 && m_unresolvedGrantedFolderCount == 0
        && allDestinationsResolved())
        observer->remove();
}

QCoro::Task<> KivoSettingsStore::runBookmarkRetrySchedule(std::shared_ptr<MountObserver> observer)
{
    static constexpr std::array<int, 4> kWaits {5, 15, 30, 60};
    QPointer<KivoSettingsStore> self(this);
    platform::Clock &clock = m_clock;
    QStringList remaining;
    for (const int wait : kWaits) {
        const std::chrono::milliseconds duration = std::chrono::seconds(wait);
        // A sleep that ends early (the clock going away) only brings the pass forward.
        const bool slept = co_await clock.sleep(duration);
        Q_UNUSED(slept);
        if (!self)
            break;
        if (unresolvedWatcherFolderCount() <= 0 && m_unresolvedGrantedFolderCount <= 0
            && allDestinationsResolved()) {
            remaining.clear();
            break;
        }
        if (const int resolved = retryDestinations(); resolved > 0)
            m_logger.info(u"Bookmark retry (after %1s): resolved %2 destination folder(s)."_s.arg(
                QString::number(wait), QString::number(resolved)));
        retryWatcherFolderBookmarks(u"after %1s"_s.arg(wait));
        if (m_unresolvedGrantedFolderCount > 0)
            resolveGrantedFolderBookmarks();
        remaining.clear();
        for (const DestinationBookmark &destination : destinationBookmarks()) {
            if (isDestinationBookmarkPending(destination.key))
                remaining.append(destination.reportName);
        }
        if (remaining.isEmpty() && unresolvedWatcherFolderCount() == 0
            && m_unresolvedGrantedFolderCount == 0)
            break;
    }
    observer->remove();
    // The report goes through the store's logger and notice centre, which may be gone with it.
    if (!self || remaining.isEmpty())
        co_return;

    const QString count = QString::number(remaining.size());
    m_logger.error(
        u"Bookmark retry exhausted: %1 destination folder(s) could not be resolved "
        "(%2). External volume may be disconnected."_s.arg(count, remaining.join(u", "_s)));
    platform::UserNotificationCenter *centre = m_hooks.userNotifications;
    if (!centre)
        co_return;
    platform::UserNotificationCenter::Request notice;
    notice.identifier = u"bookmark-retry-exhausted"_s;
    notice.title = u"Destination Folders Unavailable"_s;
    notice.body = u"Kivora could not access %1 destination folder(s). Please check that your "
                  "external drive is connected."_s.arg(count);
    notice.sound = true;
    // A refused notice ends the retry all the same.
    const auto answer = co_await centre->add(std::move(notice));
    Q_UNUSED(answer);
}

} // namespace kivora
