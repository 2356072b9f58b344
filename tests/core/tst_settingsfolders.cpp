// The store's folder operations: which stored folder covers a file, the folder dialogs, adding and
// removing watch folders, granting and revoking folder access, and the known library folders.

#include "core/settings/SettingsKeys.h"
#include "platform/FolderBookmark.h"
#include "platform/TestHost.h"
#include "support/SettingsStoreFixture.h"

#include <QDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;
using namespace kivora;
using kivora::test::bookmarkOf;
using kivora::test::SettingsStoreFixture;

Q_DECLARE_METATYPE(std::optional<kivora::MediaType>)

namespace {

QStringList paths(const QList<QUrl> &urls)
{
    QStringList result;
    for (const QUrl &url : urls)
        result << url.toLocalFile();
    return result;
}

} // namespace

class TestSettingsFolders : public QObject
{
    Q_OBJECT

private slots:
    void init() { platform::setTestHostOverride(false); }
    void cleanup() { platform::clearTestHostOverride(); }

    void coveringFolder_data()
    {
        QTest::addColumn<QString>("storedAs");
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("covered");
        QTest::newRow("destination") << u"destination"_s << u"M/film.mkv"_s << true;
        QTest::newRow("watch folder, deep inside") << u"watch"_s << u"M/a/b/film.mkv"_s << true;
        QTest::newRow("granted folder") << u"granted"_s << u"M/film.mkv"_s << true;
        QTest::newRow("target of a switched-off rule") << u"rule"_s << u"M/film.mkv"_s << true;
        QTest::newRow("sibling with a longer name")
            << u"destination"_s << u"M2/film.mkv"_s << false;
        QTest::newRow("rule target, sibling") << u"rule"_s << u"M2/film.mkv"_s << false;
        QTest::newRow("nothing stored") << QString() << u"M/film.mkv"_s << false;
    }
    void coveringFolder()
    {
        QFETCH(QString, storedAs);
        QFETCH(QString, file);
        QFETCH(bool, covered);
        SettingsStoreFixture fixture;
        const QString folder = fixture.folder.mkdir(u"M"_s);
        fixture.folder.mkdir(u"M2"_s);
        if (storedAs == u"destination"_s)
            fixture.defaults->set(SettingsKeys::seriesTargetBookmark, bookmarkOf(folder));
        if (storedAs == u"watch"_s)
            fixture.defaults->set(SettingsKeys::watcherFolderBookmarks,
                                  json::encode(QList {bookmarkOf(folder)}));
        if (storedAs == u"granted"_s)
            fixture.defaults->set(SettingsKeys::grantedFolderBookmarks,
                                  json::encode(QList {bookmarkOf(folder)}));
        KivoSettingsStore &store = fixture.start();
        if (storedAs == u"rule"_s) {
            MovieRatingRule rule;
            rule.bookmarkData = bookmarkOf(folder);
            store.setMovieRatingRules({rule});
            QVERIFY(!store.enableMovieRatingRules());
        }

        const QUrl fileUrl = QUrl::fromLocalFile(fixture.folder.filePath(file));
        QCOMPARE(store.accessCoveringFolder(fileUrl, true), covered);
        QCOMPARE(store.accessCoveringFolder(fileUrl, false), covered);
    }

    void chooseTargetDirectory_data()
    {
        QTest::addColumn<std::optional<MediaType>>("type");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("switchKey");
        QTest::newRow("movies") << std::optional(MediaType::movie)
                                << SettingsKeys::moviesTargetBookmark << u"autoMoveMovies"_s;
        QTest::newRow("anime") << std::optional(MediaType::anime)
                               << SettingsKeys::animeTargetBookmark << u"autoMoveAnime"_s;
        QTest::newRow("new-movie rule")
            << std::optional<MediaType>() << SettingsKeys::newMovieRuleTargetBookmark
            << u"enableNewMovieRule"_s;
    }
    void chooseTargetDirectory()
    {
        QFETCH(std::optional<MediaType>, type);
        QFETCH(QString, key);
        QFETCH(QString, switchKey);
        SettingsStoreFixture fixture;
        KivoSettingsStore &store = fixture.start();
        const QUrl chosen = QUrl::fromLocalFile(fixture.folder.mkdir(u"library"_s));
        const QUrl gone = QUrl::fromLocalFile(fixture.folder.filePath(u"gone"_s));
        fixture.picker.answers = {std::nullopt, QList {gone}, QList {chosen}};

        QVERIFY(!store.chooseTargetDirectory(type)); // cancelled
        QVERIFY(!store.chooseTargetDirectory(type)); // no bookmark of a missing folder
        QCOMPARE(fixture.logLines(u"Failed to create bookmark for "_s + gone.toLocalFile()).size(),
                 1);
        QVERIFY(!fixture.defaults->contains(key));
        QVERIFY(!fixture.defaults->contains(switchKey));

        QVERIFY(store.chooseTargetDirectory(type));
        QCOMPARE(fixture.picker.asked.last().title, u"Select a target directory"_s);
        QVERIFY(!fixture.picker.asked.last().multipleSelection);
        QCOMPARE(platform::FolderBookmark::resolve(fixture.data(key)).path, chosen.toLocalFile());
        QCOMPARE(fixture.defaults->boolValue(switchKey), true);
        // The folder is found again on the next start.
        QVERIFY(fixture.restart().accessCoveringFolder(chosen, true));
    }

    void watchFolderDialog()
    {
        SettingsStoreFixture fixture;
        KivoSettingsStore &store = fixture.start();
        store.setIsWatcherEnabled(true);
        const QUrl folder = QUrl::fromLocalFile(fixture.folder.mkdir(u"dl"_s));

        // Cancelled while nothing is watched: the watcher has nothing to do.
        QVERIFY(!store.chooseWatchFolders());
        QVERIFY(!store.isWatcherEnabled());

        fixture.picker.answers = {QList {folder}};
        QVERIFY(store.chooseWatchFolders());
        QCOMPARE(fixture.picker.asked.last().title, u"Select folder(s) to watch for new media"_s);
        QVERIFY(fixture.picker.asked.last().multipleSelection);
        QCOMPARE(store.watcherFolderURLs(), QList {folder});
        QVERIFY(store.isWatcherEnabled());

        // A test host never opens the dialog by itself.
        platform::setTestHostOverride(true);
        fixture.picker.answers = {QList {folder}};
        QVERIFY(!store.chooseWatchFolders());
        QCOMPARE(fixture.picker.asked.size(), 2);
        QCOMPARE(fixture.logLines(u"Watch-folder picker not opened"_s).size(), 1);
        QVERIFY(store.isWatcherEnabled());
    }

    void addWatcherFolders()
    {
        SettingsStoreFixture fixture;
        const QString a = fixture.folder.mkdir(u"a"_s);
        const QString gone = fixture.folder.mkdir(u"gone"_s);
        fixture.defaults->set(SettingsKeys::watcherFolderBookmarks,
                              json::encode(QList {bookmarkOf(a), bookmarkOf(gone)}));
        QVERIFY(QDir(gone).removeRecursively());
        KivoSettingsStore &store = fixture.start();
        const QByteArray before = fixture.data(SettingsKeys::watcherFolderBookmarks);

        // Only folders watched already: nothing is written and the watcher keeps its state.
        QVERIFY(!store.addWatcherFolders({QUrl::fromLocalFile(a + u"/"_s)}));
        QCOMPARE(fixture.data(SettingsKeys::watcherFolderBookmarks), before);
        QVERIFY(!store.isWatcherEnabled());

        const QString b = fixture.folder.mkdir(u"b"_s);
        const QUrl missing = QUrl::fromLocalFile(fixture.folder.filePath(u"missing"_s));
        QVERIFY(store.addWatcherFolders({QUrl::fromLocalFile(b), missing}));
        QCOMPARE(fixture
                     .logLines(u"Failed to create bookmark for watcher folder "_s
                               + missing.toLocalFile())
                     .size(),
                 1);
        QCOMPARE(paths(store.watcherFolderURLs()), (QStringList {a, b}));
        // The folder that is gone for good was dropped from the stored list.
        QCOMPARE(fixture.storedWatchBookmarks().size(), 2);
        QCOMPARE(store.unresolvedWatcherFolderCount(), 0);
        QVERIFY(store.isWatcherEnabled());
    }

    void removeWatcherFolder()
    {
        SettingsStoreFixture fixture;
        const QString a = fixture.folder.mkdir(u"a"_s);
        const QString b = fixture.folder.mkdir(u"b"_s);
        const QString offline = fixture.folder.mkdir(u"offline"_s);
        const QByteArray offlineBookmark = bookmarkOf(offline);
        fixture.defaults->set(SettingsKeys::watcherFolderBookmarks,
                              json::encode(QList {bookmarkOf(a), offlineBookmark, bookmarkOf(b)}));
        QVERIFY(QDir(offline).removeRecursively());
        KivoSettingsStore &store = fixture.start();
        store.setIsWatcherEnabled(true);

        store.removeWatcherFolder(QUrl::fromLocalFile(a));
        QCOMPARE(paths(store.watcherFolderURLs()), QStringList {b});
        QCOMPARE(fixture.storedWatchBookmarks().value(0), offlineBookmark);
        QCOMPARE(fixture.storedWatchBookmarks().size(), 2);
        QVERIFY(store.isWatcherEnabled());

        store.removeWatcherFolder(std::nullopt);
        QVERIFY(!fixture.defaults->contains(SettingsKeys::watcherFolderBookmarks));
        QVERIFY(store.watcherFolderURLs().isEmpty());
        QVERIFY(!store.isWatcherEnabled());
        QCOMPARE(store.preferredDownloadFolderPath(), QString());
    }

    void grantFolderAccess()
    {
        SettingsStoreFixture fixture;
        const QString library = fixture.folder.mkdir(u"library"_s);
        fixture.defaults->set(SettingsKeys::moviesTargetBookmark, bookmarkOf(library));
        KivoSettingsStore &store = fixture.start();

        // Covered by the movies destination: nothing to remember.
        store.grantFolderAccess(QUrl::fromLocalFile(library + u"/Film (2020)"_s));
        QVERIFY(store.grantedFolderBookmarks().isEmpty());

        const QString other = fixture.folder.mkdir(u"other"_s);
        store.grantFolderAccess(QUrl::fromLocalFile(other));
        QCOMPARE(paths(store.grantedFolderURLs()), QStringList {other});
        QCOMPARE(json::decode<QList<QByteArray>>(fixture.data(SettingsKeys::grantedFolderBookmarks))
                     .size(),
                 1);

        // Missing, with a parent nothing stored covers: nothing is made or remembered.
        const QString missing = fixture.folder.filePath(u"nowhere/new"_s);
        store.grantFolderAccess(QUrl::fromLocalFile(missing));
        QVERIFY(!QFileInfo::exists(missing));
        QCOMPARE(
            fixture.logLines(u"Failed to create bookmark for granted folder '"_s + missing).size(),
            1);
        QCOMPARE(store.grantedFolderBookmarks().size(), 1);
    }

    void revokeGrantedFolders()
    {
        SettingsStoreFixture fixture;
        const QString a = fixture.folder.mkdir(u"A"_s);
        const QString bc = fixture.folder.mkdir(u"A/bc"_s);
        const QString offline = fixture.folder.mkdir(u"offline"_s);
        const QList<QByteArray> bookmarks {bookmarkOf(a), bookmarkOf(bc), bookmarkOf(offline)};
        fixture.defaults->set(SettingsKeys::grantedFolderBookmarks, json::encode(bookmarks));
        QVERIFY(QDir(offline).removeRecursively());
        KivoSettingsStore &store = fixture.start();

        store.revokeGrantedFolders(QUrl::fromLocalFile(a + u"/b/c"_s));
        QCOMPARE(paths(store.grantedFolderURLs()), QStringList {bc});
        QCOMPARE(store.grantedFolderBookmarks(), (QList {bookmarks.at(1), bookmarks.at(2)}));
        QCOMPARE(
            json::decode<QList<QByteArray>>(fixture.data(SettingsKeys::grantedFolderBookmarks)),
            store.grantedFolderBookmarks());
    }

    void knownLibraryFolders()
    {
        SettingsStoreFixture fixture;
        KivoSettingsStore &store = fixture.start();
        store.addKnownLibraryFolder(QUrl::fromLocalFile(u"/"_s));
        store.addKnownLibraryFolder(QUrl());
        QVERIFY(store.knownLibraryFolders().isEmpty());

        for (int i = 0; i < 501; ++i)
            store.addKnownLibraryFolder(QUrl::fromLocalFile(u"/lib/%1"_s.arg(i)));
        QCOMPARE(store.knownLibraryFolders().size(), 500);
        QCOMPARE(store.knownLibraryFolders().first(), u"/lib/500"_s);
        QCOMPARE(store.knownLibraryFolders().last(), u"/lib/1"_s);

        store.addKnownLibraryFolder(QUrl::fromLocalFile(u"/lib/7/"_s));
        QCOMPARE(store.knownLibraryFolders().first(), u"/lib/7"_s);
        QCOMPARE(store.knownLibraryFolders().count(u"/lib/7"_s), 1);
        QCOMPARE(fixture.defaults->stringListValue(SettingsKeys::knownLibraryFolders),
                 store.knownLibraryFolders());
    }
};

QTEST_GUILESS_MAIN(TestSettingsFolders)
#include "tst_settingsfolders.moc"
