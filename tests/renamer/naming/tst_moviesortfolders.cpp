#include "../episodes/EngineOnFakeTMDB.h"
#include "core/settings/KivoSettingsStore.h"
#include "renamer/naming/MovieSortFolders.h"
#include "support/LogWatch.h"
#include "support/RunTask.h"
#include "support/TempFolder.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace kivora {

namespace {

const QString moviePath = u"/v1/renamer/tmdb/movie/603"_s;
const QUrl defaultFolder = QUrl::fromLocalFile(u"/lib/Movies"_s);

QJsonObject movieJson(const QString &title, const QString &releaseDate, const QStringList &genres,
                      const QString &certification)
{
    QJsonObject movie {{u"id"_s, 603}, {u"title"_s, title}};
    if (!releaseDate.isNull())
        movie.insert(u"release_date"_s, releaseDate);
    QJsonArray genreList;
    for (const QString &genre : genres)
        genreList.append(QJsonObject {{u"name"_s, genre}});
    movie.insert(u"genres"_s, genreList);
    const QJsonObject release {{u"certification"_s, certification}};
    const QJsonObject us {{u"iso_3166_1"_s, u"US"_s}, {u"release_dates"_s, QJsonArray {release}}};
    movie.insert(u"release_dates"_s, QJsonObject {{u"results"_s, QJsonArray {us}}});
    return movie;
}

} // namespace

class TestMovieSortFolders : public QObject
{
    Q_OBJECT

    test::SettingsStoreFixture settingsFixture;
    std::unique_ptr<test::EngineOnFakeTMDB> fake;
    test::TempFolder folders;

private slots:
    void initTestCase() { settingsFixture.start(); }
    void init();
    void cleanup() { fake.reset(); }

    void choosesTheFirstFeatureThatTakesTheFilm_data();
    void choosesTheFirstFeatureThatTakesTheFilm();
    void nothingSwitchedOnAsksNothing();
    void failedDetailsFetchFallsBackToTheDefaultFolder();
};

// Every feature on: Recent Movies (one year), a Christmas category, two genre rules (the first
// has a bookmark that no longer resolves and no path) and two content-rating rules.
void TestMovieSortFolders::init()
{
    fake = std::make_unique<test::EngineOnFakeTMDB>(*settingsFixture.store);
    fake->clock.setNow(QDateTime(QDate(2022, 6, 1), QTime(12, 0)));
    KivoSettingsStore &settings = *settingsFixture.store;

    settings.setEnableNewMovieRule(true);
    settings.setNewMovieRuleTargetURL(QUrl::fromLocalFile(u"/lib/Recent"_s));
    settings.setRecentMovieYears(1);

    MovieCategoryRule christmas;
    christmas.name = u"Christmas"_s;
    christmas.isEnabled = true;
    christmas.keywords = {u"christmas"_s};
    christmas.targetDirectory = u"/lib/Christmas"_s;
    settings.setEnableMovieCategoryRules(true);
    settings.setMovieCategoryRules({christmas});

    const QString gone = folders.mkdir(u"gone"_s);
    GenreSortRule unresolved;
    unresolved.genres = {u"science fiction"_s};
    unresolved.bookmarkData = test::bookmarkOf(gone);
    QVERIFY(QDir(gone).removeRecursively());
    GenreSortRule sciFi;
    sciFi.genres = {u"Science Fiction"_s, u" Drama"_s};
    sciFi.targetDirectory = u"/lib/SciFi"_s;
    settings.setEnableGenreSortRules(true);
    settings.setGenreSortRules({unresolved, sciFi});

    MovieRatingRule pg;
    pg.certifications = {ContentCertification::pg};
    pg.targetDirectory = u"/lib/PG"_s;
    MovieRatingRule pg13;
    pg13.certifications = {ContentCertification::r, ContentCertification::pg13};
    pg13.targetDirectory = u"/lib/PG13"_s;
    settings.setEnableMovieRatingRules(true);
    settings.setMovieRatingRules({pg, pg13});
    settings.setMovieSortPriority(defaultMovieSortPriority());
}

void TestMovieSortFolders::choosesTheFirstFeatureThatTakesTheFilm_data()
{
    QTest::addColumn<QList<MovieSortFeature>>("priority");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("releaseDate"); // null: none
    QTest::addColumn<QStringList>("genres");
    QTest::addColumn<QString>("certification");
    QTest::addColumn<QString>("expected");

    using F = MovieSortFeature;
    const QList<F> standard = defaultMovieSortPriority();
    QTest::newRow("released last year") << standard << u"Elf"_s << u"2021-07-15"_s << QStringList()
                                        << QString() << u"/lib/Recent"_s;
    QTest::newRow("released two years ago") << standard << u"Elf"_s << u"2020-12-31"_s
                                            << QStringList() << QString() << u"/lib/Movies"_s;
    QTest::newRow("a year alone is no date")
        << standard << u"Elf"_s << u"2021"_s << QStringList() << QString() << u"/lib/Movies"_s;
    QTest::newRow("category first in priority")
        << QList {F::categoryRules, F::recentMovies} << u"A Christmas Story"_s << u"2022-01-01"_s
        << QStringList() << QString() << u"/lib/Christmas"_s;
    QTest::newRow("genre in any case, past a rule without folder")
        << standard << u"Elf"_s << QString() << QStringList {u"Science Fiction"_s} << QString()
        << u"/lib/SciFi"_s;
    QTest::newRow("rule genre with a leading blank")
        << standard << u"Elf"_s << QString() << QStringList {u"Drama"_s} << QString()
        << u"/lib/Movies"_s;
    QTest::newRow("certification trimmed and upper-cased")
        << standard << u"Elf"_s << QString() << QStringList() << u" pg-13 \n"_s << u"/lib/PG13"_s;
    QTest::newRow("no certification ordering")
        << standard << u"Elf"_s << QString() << QStringList() << u"NC-17"_s << u"/lib/Movies"_s;
    QTest::newRow("feature left out of the priority")
        << QList {F::genreRules} << u"Elf"_s << u"2022-01-01"_s << QStringList() << u"PG"_s
        << u"/lib/Movies"_s;
}

void TestMovieSortFolders::choosesTheFirstFeatureThatTakesTheFilm()
{
    QFETCH(QList<MovieSortFeature>, priority);
    QFETCH(QString, title);
    QFETCH(QString, releaseDate);
    QFETCH(QStringList, genres);
    QFETCH(QString, certification);
    QFETCH(QString, expected);

    settingsFixture.store->setMovieSortPriority(priority);
    fake->tmdbServer.on("GET", moviePath)
        .reply(200, movieJson(title, releaseDate, genres, certification));

    const QUrl folder = test::runTask(movieSortFolder(&fake->engine, 603, title, defaultFolder));
    QCOMPARE(folder.toLocalFile(), expected);
    QCOMPARE(fake->tmdbServer.requests().size(), 1);
}

void TestMovieSortFolders::nothingSwitchedOnAsksNothing()
{
    KivoSettingsStore &settings = *settingsFixture.store;
    settings.setNewMovieRuleTargetURL(QUrl()); // on, but without a folder
    settings.setEnableMovieCategoryRules(false);
    settings.setGenreSortRules({}); // on, but empty
    settings.setEnableMovieRatingRules(false);

    const test::LogWatch log;
    QCOMPARE(test::runTask(movieSortFolder(&fake->engine, 603, u"Elf"_s, defaultFolder)),
             defaultFolder);
    QVERIFY(fake->tmdbServer.requests().isEmpty());
    QCOMPARE(log.lines(), QStringList());
}

void TestMovieSortFolders::failedDetailsFetchFallsBackToTheDefaultFolder()
{
    fake->tmdbServer.on("GET", moviePath).reply(404);

    const test::LogWatch log;
    QCOMPARE(test::runTask(movieSortFolder(&fake->engine, 603, u"Elf"_s, defaultFolder)),
             defaultFolder);
    // The TMDB client logs the failed request itself; these are the sort step's own lines.
    const QStringList lines = log.lines().filter(u"Movie sort priority"_s);
    QCOMPARE(lines.size(), 2);
    QVERIFY2(lines.at(0).startsWith(
                 u"[WARNING] \U0001F4C2 Movie sort priority: TMDB fetch failed for 'Elf': "_s),
             qPrintable(lines.at(0)));
    QVERIFY(lines.at(0).endsWith(u". Using default folder."_s));
    QCOMPARE(lines.at(1),
             u"[INFO] \U0001F4C2 Movie sort priority: 'Elf' matched no sort rule "
             u"\u2192 default folder /lib/Movies"_s);
}

} // namespace kivora

QTEST_GUILESS_MAIN(kivora::TestMovieSortFolders)
#include "tst_moviesortfolders.moc"
