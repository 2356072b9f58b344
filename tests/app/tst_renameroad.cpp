#include "app/AppServices.h"
#include "app/RenameRoad.h"
#include "backend/ProxyConfiguration.h"
#include "core/Json.h"
#include "core/settings/KivoSettingsStore.h"
#include "core/settings/SettingsKeys.h"
#include "platform/Http.h"
#include "platform/ManualClock.h"
#include "platform/TestHost.h"
#include "platform/UserDefaults.h"
#include "renamer/coordinator/RenamerCoordinator.h"
#include "renamer/history/HistoryStore.h"
#include "renamer/processing/DedupCache.h"
#include "support/FakeAIJobService.h"
#include "support/FakeBackend.h"
#include "support/MatroskaFixtures.h"
#include "support/SettingsStoreFixture.h"
#include "support/TaskProbe.h"
#include "support/TempFolder.h"
#include "watcher/WatcherService.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

#include <chrono>

using namespace kivora;
using namespace kivora::app;
using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

namespace {

// The AI reads "Title.Year.rest" as the film Title (Year).
QString filmAnswers(const QStringList &names)
{
    QJsonArray results;
    for (const QString &name : names)
        results.append(QJsonObject {{u"input_filename"_s, name},
                                    {u"category"_s, u"MOVIE"_s},
                                    {u"canonical_title"_s, name.section(u'.', 0, 0)},
                                    {u"year"_s, name.section(u'.', 1, 1)}});
    return QString::fromUtf8(QJsonDocument(QJsonObject {{u"results"_s, results}}).toJson());
}

// TMDB's search for the films the tests use.
test::FakeAnswer filmSearch(const test::RecordedRequest &request)
{
    static const QHash<QString, std::pair<int, QString>> films {
        {u"Heat"_s, {949, u"1995-12-15"_s}}, {u"Ronin"_s, {8195, u"1998-09-25"_s}}};
    const QString query = request.query.queryItemValue(u"query"_s, QUrl::FullyDecoded);
    QJsonArray rows;
    if (const auto film = films.constFind(query); film != films.cend())
        rows.append(QJsonObject {{u"id"_s, film->first},
                                 {u"title"_s, query},
                                 {u"release_date"_s, film->second},
                                 {u"vote_count"_s, 5000}});
    return test::FakeAnswer::json(200, QJsonObject {{u"results"_s, rows}});
}

} // namespace

// The application's rename road as AppServices builds it, on a normal start whose only peers are
// the backend on loopback (its TMDB proxy and AI job service included); nothing else is set up.
class TestRenameRoad : public QObject
{
    Q_OBJECT

    test::FakeBackend backend;
    test::FakeAIJobService ai {backend.server()};
    test::TempFolder downloads; // the stored watch folder
    test::TempFolder dropped; // files the user drops on the renamer window
    test::TempFolder library;
    platform::ManualClock clock;
    std::unique_ptr<AppServices> services;

    // A short film with a 440 Hz tone marked English, so nothing needs to listen to it.
    static QString makeFilm(const test::TempFolder &folder, const QString &name)
    {
        const QString path = folder.filePath(name);
        if (!test::encodeAudio(path, u"sine=frequency=440"_s, u"ac3"_s, u"96k"_s, 2,
                               {u"-metadata:s:a:0"_s, u"language=eng"_s}))
            return {};
        return path;
    }

    // Moves the manual clock a second at every look, so the AI's job polls and the road's pauses
    // pass while the test waits for the file on the real event loop.
    bool advanceUntil(const std::function<bool()> &done, std::chrono::seconds step = 1s)
    {
        clock.advance(step);
        return done();
    }

private slots:
    void initTestCase()
    {
        // A normal start: this process is no test host, and its defaults hold what the user set.
        platform::setTestHostOverride(false);
        platform::UserDefaults &defaults = platform::UserDefaults::standard();
        defaults.set(ProxyConfiguration::baseURLKey.toString(), backend.baseUrl().toString());
        defaults.set(SettingsKeys::moviesTargetBookmark, test::bookmarkOf(library.path()));
        defaults.set(SettingsKeys::watcherFolderBookmarks,
                     json::encode(QList<QByteArray> {test::bookmarkOf(downloads.path())}));
        defaults.set(u"isWatcherEnabled"_s, true);
        ProxyConfiguration::reload(&defaults);
        KivoSettingsStore &settings = KivoSettingsStore::shared();
        settings.setAutoMoveMovies(true);
        settings.setMinimumMediaDurationEnabled(false);

        backend.server().on("GET", u"/v1/renamer/tmdb/search/movie"_s).handle(&filmSearch);
        backend.server().on("POST", u"/v1/rename-history/batch"_s).reply(200);
        ai.answer = [](const QJsonObject &submission) {
            return test::FakeAIJobService::succeeded(
                filmAnswers(test::FakeAIJobService::fileNames(submission)));
        };

        services = std::make_unique<AppServices>(
            AppServices::Options {.anotherCopyIsRunning = [] { return false; }, .clock = &clock});
    }

    void cleanupTestCase()
    {
        services.reset();
        // The shared statistics store saves half a second after the last rename, on the system
        // clock; the program does the same before it quits.
        QTest::qWait(700);
        platform::Http::releaseManager();
        platform::clearTestHostOverride();
    }

    // A film dropped on the renamer window is identified through the AI and TMDB, then moved
    // into the film library when renames apply themselves.
    void droppedFilmEndsInTheLibrary()
    {
        KivoSettingsStore::shared().setAutoApplyRenames(true);
        const QString film = makeFilm(dropped, u"Heat.1995.1080p.BluRay.x264-GRP.mkv"_s);
        QVERIFY(!film.isEmpty());

        const auto import =
            test::start(services->coordinator().importItems({QUrl::fromLocalFile(film)}));
        const QString placed = library.filePath(u"Heat (1995) {tmdb-949}.mkv"_s);
        QTRY_VERIFY(advanceUntil([&] { return QFile::exists(placed); }));
        QTRY_VERIFY(import->done);
        QVERIFY(!QFile::exists(film));
        QCOMPARE(HistoryStore::shared().records().size(), 1);
    }

    // A download that lands in the stored watch folder is measured until its size holds still,
    // claimed in the rename processing's memory, so no later scan offers it again, identified
    // and moved into the film library.
    void downloadInTheWatchFolderEndsInTheLibrary()
    {
        KivoSettingsStore::shared().setAutoApplyRenames(true);
        QList<WatcherService::Candidate> claimed;
        connect(&services->watcherService(), &WatcherService::readyFilesClaimed, this,
                [&claimed](const QUrl &, const QList<WatcherService::Candidate> &files) {
                    claimed.append(files);
                });
        const QString film = makeFilm(downloads, u"Ronin.1998.720p.BluRay.x264-GRP.mkv"_s);
        QVERIFY(!film.isEmpty());

        QTRY_VERIFY(advanceUntil([&] { return !claimed.isEmpty(); }, 10s));
        QCOMPARE(claimed, (QList<WatcherService::Candidate> {{QUrl::fromLocalFile(film), {}}}));
        QVERIFY(services->renameRoad().dedup().shouldSkip(QUrl::fromLocalFile(film)));

        const QString placed = library.filePath(u"Ronin (1998) {tmdb-8195}.mkv"_s);
        QTRY_VERIFY(
            advanceUntil([&] { return services->watcherService().lastProcessedFile() == placed; }));
        QVERIFY(QFile::exists(placed));
        QVERIFY(!QFile::exists(film));
    }

    // A working file a crash left in a library folder is a day old at the next start: it goes to
    // the Trash, while one of a move that may still be running stays.
    void leftoverWorkingFilesGoToTheTrashAtStart()
    {
        test::TempFolder folder;
        const QString old = folder.filePath(u".kivo-incoming-1234-Film.mkv"_s);
        const QString fresh = folder.filePath(u".kivo-case-5678-Film.mkv"_s);
        for (const auto &[path, age] : {std::pair {old, 25 * 3600}, std::pair {fresh, 3600}}) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("partial");
            // Written out first, or the close would stamp the file with the present again.
            QVERIFY(file.flush());
            QVERIFY(file.setFileTime(clock.now().addSecs(-age), QFileDevice::FileModificationTime));
        }
        KivoSettingsStore::shared().setKnownLibraryFolders({folder.path()});

        const QList<AppServices::Step> steps = services->startSequence();
        const auto sweep = std::find_if(steps.cbegin(), steps.cend(), [](const auto &step) {
            return step.name == u"working-file sweep"_s;
        });
        QVERIFY(sweep != steps.cend() && sweep->run);
        const auto run = test::start(sweep->run());
        QTRY_VERIFY(run->done);
        QVERIFY(!QFile::exists(old));
        QVERIFY(QFile::exists(fresh));
    }
};

QTEST_GUILESS_MAIN(TestRenameRoad)
#include "tst_renameroad.moc"
