// Turning stored folder bookmarks back into folders at start, refreshing stale ones, and trying
// again after mounted volumes and on the timed passes until the missing destinations are reported.

#include "core/settings/SettingsKeys.h"
#include "platform/FolderBookmark.h"
#include "support/SettingsStoreFixture.h"

#include <QDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;
using namespace kivora;
using kivora::test::bookmarkOf;
using kivora::test::SettingsStoreFixture;

namespace {

// The folder at `path` is replaced by a new one at the same place, so a bookmark made before
// resolves as stale.
void replaceFolder(const QString &path)
{
    QVERIFY(QDir().rename(path, path + u".old"_s));
    QVERIFY(QDir().mkpath(path));
}

void storeWatchBookmarks(SettingsStoreFixture &fixture, const QList<QByteArray> &bookmarks)
{
    fixture.defaults->set(SettingsKeys::watcherFolderBookmarks, json::encode(bookmarks));
}

} // namespace

class TestSettingsBookmarks : public QObject
{
    Q_OBJECT

private slots:
    void unresolvedWatchFolderKeepsItsPlace()
    {
        SettingsStoreFixture fixture;
        const QString a = fixture.folder.mkdir(u"dl/a"_s);
        const QString b = fixture.folder.mkdir(u"dl/b"_s);
        const QString c = fixture.folder.mkdir(u"dl/c"_s);
        const QList<QByteArray> bookmarks {bookmarkOf(a), bookmarkOf(b), bookmarkOf(c)};
        storeWatchBookmarks(fixture, bookmarks);
        fixture.defaults->set(u"preferredDownloadFolderPath"_s, c);
        QVERIFY(QDir(b).removeRecursively());

        KivoSettingsStore &store = fixture.start();
        QCOMPARE(store.watcherFolderURLs(),
                 (QList {QUrl::fromLocalFile(a), QUrl::fromLocalFile(c)}));
        QCOMPARE(store.unresolvedWatcherFolderCount(), 1);
        QCOMPARE(fixture.storedWatchBookmarks(), bookmarks);
        // Resolving again does not move the user's choice to the first folder.
        QCOMPARE(store.preferredDownloadFolderPath(), c);
    }

    void unreadableWatchListIsLeftAsItIs()
    {
        SettingsStoreFixture fixture;
        fixture.defaults->set(SettingsKeys::watcherFolderBookmarks, QByteArray(R"({"a":1})"));
        KivoSettingsStore &store = fixture.start();
        store.setUnresolvedWatcherFolderCount(2);
        store.resolveWatcherFolderBookmarks();
        QVERIFY(store.watcherFolderURLs().isEmpty());
        QCOMPARE(store.unresolvedWatcherFolderCount(), 2);
        QCOMPARE(fixture.data(SettingsKeys::watcherFolderBookmarks), QByteArray(R"({"a":1})"));
    }

    void staleBookmarksAreStoredFresh()
    {
        SettingsStoreFixture fixture;
        const QString movies = fixture.folder.mkdir(u"movies"_s);
        const QString watch = fixture.folder.mkdir(u"watch"_s);
        const QString granted = fixture.folder.mkdir(u"granted"_s);
        fixture.defaults->set(SettingsKeys::moviesTargetBookmark, bookmarkOf(movies));
        storeWatchBookmarks(fixture, {bookmarkOf(watch)});
        fixture.defaults->set(SettingsKeys::grantedFolderBookmarks,
                              json::encode(QList {bookmarkOf(granted)}));
        replaceFolder(movies);
        replaceFolder(watch);
        replaceFolder(granted);

        KivoSettingsStore &store = fixture.start();
        QCOMPARE(store.moviesTargetURL(), QUrl::fromLocalFile(movies));
        QCOMPARE(store.watcherFolderURLs(), QList {QUrl::fromLocalFile(watch)});
        QCOMPARE(store.grantedFolderURLs(), QList {QUrl::fromLocalFile(granted)});
        QCOMPARE(fixture
                     .logLines(u"Resolved a stale bookmark for key 'moviesTargetBookmark': "_s
                               + movies + u". Refreshing."_s)
                     .size(),
                 1);
        QCOMPARE(fixture.logLines(u"Resolved a stale bookmark for path: "_s).size(), 2);

        // Each stored form now names the new folder, so the next start finds nothing stale.
        QVERIFY(!platform::FolderBookmark::resolve(fixture.data(SettingsKeys::moviesTargetBookmark))
                     .stale);
        QVERIFY(!platform::FolderBookmark::resolve(fixture.storedWatchBookmarks().value(0)).stale);
        QVERIFY(!platform::FolderBookmark::resolve(store.grantedFolderBookmarks().value(0)).stale);
    }

    void nothingUnresolvedStartsNoRetry_data()
    {
        QTest::addColumn<bool>("storeDestination");
        QTest::newRow("nothing stored") << false;
        QTest::newRow("every destination resolves") << true;
    }
    void nothingUnresolvedStartsNoRetry()
    {
        QFETCH(bool, storeDestination);
        SettingsStoreFixture fixture;
        if (storeDestination) {
            fixture.defaults->set(SettingsKeys::moviesTargetBookmark,
                                  bookmarkOf(fixture.folder.mkdir(u"m"_s)));
        }
        KivoSettingsStore &store = fixture.start();
        QCOMPARE(fixture.clock.pendingSleepers(), 0);
        for (const QString &key :
             {SettingsKeys::moviesTargetBookmark, SettingsKeys::seriesTargetBookmark})
            QVERIFY(!store.isDestinationBookmarkPending(key));
    }

    void missingDestinationVolumeIsReported()
    {
        SettingsStoreFixture fixture;
        const QString movies = fixture.folder.mkdir(u"ext/movies"_s);
        const QString series = fixture.folder.mkdir(u"series"_s);
        const QString newMovies = fixture.folder.mkdir(u"ext/new"_s);
        fixture.defaults->set(SettingsKeys::moviesTargetBookmark, bookmarkOf(movies));
        fixture.defaults->set(SettingsKeys::seriesTargetBookmark, bookmarkOf(series));
        fixture.defaults->set(SettingsKeys::newMovieRuleTargetBookmark, bookmarkOf(newMovies));
        QVERIFY(QDir(fixture.folder.filePath(u"ext"_s)).removeRecursively());

        KivoSettingsStore &store = fixture.start();
        QVERIFY(store.isDestinationBookmarkPending(SettingsKeys::moviesTargetBookmark));
        QVERIFY(!store.isDestinationBookmarkPending(SettingsKeys::animeTargetBookmark));
        const QString exhausted = u"Bookmark retry exhausted: 2 destination folder(s) could not "
                                  "be resolved (movies, newMovieRule). External volume may be "
                                  "disconnected."_s;
        fixture.clock.advance(109s);
        QVERIFY(fixture.logLines(exhausted).isEmpty());
        QVERIFY(fixture.userNotifications.requests().isEmpty());

        fixture.clock.advance(1s);
        QCOMPARE(fixture.logLines(exhausted).size(), 1);
        QTRY_COMPARE(fixture.userNotifications.requests().size(), 1);
        const auto notice = fixture.userNotifications.requests().first();
        QCOMPARE(notice.identifier, u"bookmark-retry-exhausted"_s);
        QCOMPARE(notice.title, u"Destination Folders Unavailable"_s);
        QCOMPARE(notice.body,
                 u"Kivora could not access 2 destination folder(s). Please check that your "
                 "external drive is connected."_s);
        QCOMPARE(fixture.clock.pendingSleepers(), 0);
        // The bookmarks stay for the next start.
        QVERIFY(!fixture.data(SettingsKeys::moviesTargetBookmark).isEmpty());

        // Mounts after the end are no longer watched.
        QVERIFY(QDir().mkpath(movies));
        emit fixture.mounts.volumeMounted();
        QVERIFY(store.moviesTargetURL().isEmpty());
    }

    void foldersComeBack_data()
    {
        QTest::addColumn<bool>("byMount");
        QTest::addColumn<QString>("reason");
        QTest::newRow("volume mounted") << true << u"volume mounted"_s;
        QTest::newRow("first timed pass") << false << u"after 5s"_s;
    }
    void foldersComeBack()
    {
        QFETCH(bool, byMount);
        QFETCH(QString, reason);
        SettingsStoreFixture fixture;
        const QString movies = fixture.folder.mkdir(u"ext/movies"_s);
        QList<QByteArray> watch;
        for (const QString &name : {u"ext/a"_s, u"ext/b"_s, u"ext/c"_s})
            watch << bookmarkOf(fixture.folder.mkdir(name));
        fixture.defaults->set(SettingsKeys::moviesTargetBookmark, bookmarkOf(movies));
        storeWatchBookmarks(fixture, watch);
        QVERIFY(QDir(fixture.folder.filePath(u"ext"_s)).removeRecursively());

        KivoSettingsStore &store = fixture.start();
        QCOMPARE(store.unresolvedWatcherFolderCount(), 3);
        for (const QString &name : {u"ext/movies"_s, u"ext/a"_s, u"ext/c"_s})
            fixture.folder.mkdir(name);
        if (byMount)
            emit fixture.mounts.volumeMounted();
        else
            fixture.clock.advance(5s);

        QCOMPARE(store.moviesTargetURL(), QUrl::fromLocalFile(movies));
        QCOMPARE(store.watcherFolderURLs().size(), 2);
        QCOMPARE(store.unresolvedWatcherFolderCount(), 1);
        QCOMPARE(
            fixture
                .logLines(u"Bookmark retry (%1): resolved 1 destination folder(s)."_s.arg(reason))
                .size(),
            1);
        QCOMPARE(fixture.logLines(u"Bookmark retry (%1): resolved 2 watch folder(s)."_s.arg(reason))
                     .size(),
                 1);

        // A watch folder that never comes back ends the passes without a report.
        fixture.clock.advance(110s);
        QCOMPARE(fixture.clock.pendingSleepers(), 0);
        QVERIFY(fixture.logLines(u"Bookmark retry exhausted"_s).isEmpty());
        QVERIFY(fixture.userNotifications.requests().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestSettingsBookmarks)
#include "tst_settingsbookmarks.moc"
