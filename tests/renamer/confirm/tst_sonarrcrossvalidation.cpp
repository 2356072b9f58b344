#include "../episodes/EngineOnFakeTMDB.h"
#include "renamer/confirm/SonarrCrossValidation.h"
#include "support/LogWatch.h"

#include <QTest>

#include <memory>

using namespace kivora;
using namespace Qt::Literals::StringLiterals;

namespace {

SonarrFullEpisode sonarrEpisode(qint64 season, qint64 episode, std::optional<QString> title)
{
    SonarrFullEpisode record;
    record.seriesId = 42;
    record.seasonNumber = season;
    record.episodeNumber = episode;
    record.title = title;
    return record;
}

TMDBSearchResult show()
{
    TMDBSearchResult match;
    match.id = 1399;
    match.title = u"Show"_s;
    match.kind = TMDBMediaKind::series;
    return match;
}

} // namespace

class TestSonarrCrossValidation : public QObject
{
    Q_OBJECT

    test::SettingsStoreFixture settingsFixture;
    std::unique_ptr<test::EngineOnFakeTMDB> fake;

    QStringList validate(const std::optional<QString> &tmdbTitle, qint64 season = 3,
                         qint64 episode = 12)
    {
        test::LogWatch log;
        crossValidateWithSonarr(fake->engine, show(), season, episode, tmdbTitle, MediaType::anime);
        return log.lines();
    }

private slots:
    void initTestCase() { settingsFixture.start(); }
    void init();
    void cleanup() { fake.reset(); }

    void comparesTheTitles_data();
    void comparesTheTitles();
    void staysSilentWithoutSonarrData();
    void takesTheFirstRecordOfTheEpisode();
};

// Series 42 in Sonarr is the request item of TMDB 1399.
void TestSonarrCrossValidation::init()
{
    fake = std::make_unique<test::EngineOnFakeTMDB>(*settingsFixture.store);
    WatchlistItem item;
    item.tmdbId = 1399;
    item.sonarrId = 42;
    fake->engine.sourceTitleToWatchlistItem().insert(u"show s03"_s, item);
}

void TestSonarrCrossValidation::comparesTheTitles_data()
{
    QTest::addColumn<QString>("tmdb");
    QTest::addColumn<QString>("sonarr");
    QTest::addColumn<QString>("line"); // empty: no verdict

    const auto confirmed = [](const QString &tmdb, const QString &sonarr, int percent) {
        return u"[INFO] Sonarr cross-validation: CONFIRMED. TMDB title '%1' matches Sonarr title "
               u"'%2' (%3% overlap)."_s.arg(tmdb, sonarr, QString::number(percent));
    };
    const auto partial = [](const QString &tmdb, const QString &sonarr, int percent) {
        return u"[INFO] Sonarr cross-validation: PARTIAL match. TMDB '%1' vs Sonarr '%2' (%3% "
               u"overlap). Titles may differ between TMDB and TVDb."_s.arg(
                   tmdb, sonarr, QString::number(percent));
    };
    const auto mismatch = [](const QString &tmdb, const QString &sonarr, int percent) {
        return u"[WARNING] Sonarr cross-validation: MISMATCH. TMDB '%1' vs Sonarr '%2' (%3% "
               u"overlap). Check if correct episode was matched."_s.arg(tmdb, sonarr,
                                                                        QString::number(percent));
    };

    QTest::newRow("two words of three")
        << u"The Lost Key"_s << u"Lost Key"_s << confirmed(u"The Lost Key"_s, u"Lost Key"_s, 66);
    QTest::newRow("one word of two")
        << u"Pilot"_s << u"Pilot (1)"_s << partial(u"Pilot"_s, u"Pilot (1)"_s, 50);
    QTest::newRow("nothing in common")
        << u"Pilot"_s << u"The Door"_s << mismatch(u"Pilot"_s, u"The Door"_s, 0);
    QTest::newRow("case and punctuation only")
        << u"Part One: The Door"_s << u"part one the door"_s
        << confirmed(u"Part One: The Door"_s, u"part one the door"_s, 100);
    QTest::newRow("accents are dropped, not folded")
        << u"Café"_s << u"Cafe"_s << mismatch(u"Café"_s, u"Cafe"_s, 0);
    QTest::newRow("both in another script") << u"鍵"_s << u"扉"_s << confirmed(u"鍵"_s, u"扉"_s, 0);
    QTest::newRow("one in another script") << u"鍵"_s << u"Key"_s << mismatch(u"鍵"_s, u"Key"_s, 0);
    QTest::newRow("three of five")
        << u"a b c d e"_s << u"a b c x y"_s << confirmed(u"a b c d e"_s, u"a b c x y"_s, 60);
    QTest::newRow("three of ten") << u"a b c d e f g h i j"_s << u"a b c z"_s
                                  << partial(u"a b c d e f g h i j"_s, u"a b c z"_s, 30);
    QTest::newRow("no TMDB title") << QString() << u"Pilot"_s << QString();
    QTest::newRow("empty Sonarr title") << u"Pilot"_s << u""_s << QString();
}

void TestSonarrCrossValidation::comparesTheTitles()
{
    QFETCH(QString, tmdb);
    QFETCH(QString, sonarr);
    QFETCH(QString, line);

    fake->engine.sonarrEpisodeCache().insert(42, {sonarrEpisode(3, 12, sonarr)});
    const QStringList lines = validate(tmdb.isNull() ? std::nullopt : std::optional(tmdb));
    QCOMPARE(lines, line.isEmpty() ? QStringList() : QStringList {line});
}

void TestSonarrCrossValidation::staysSilentWithoutSonarrData()
{
    // The series' list is not cached.
    QCOMPARE(validate(u"Pilot"_s), QStringList());

    // The request item has no Sonarr id.
    fake->engine.sonarrEpisodeCache().insert(42, {sonarrEpisode(3, 12, u"Other"_s)});
    WatchlistItem first;
    first.tmdbId = 1399;
    fake->engine.sourceTitleToWatchlistItem().insert(u"show complete"_s, first);
    QCOMPARE(validate(u"Pilot"_s), QStringList());
}

void TestSonarrCrossValidation::takesTheFirstRecordOfTheEpisode()
{
    fake->engine.sonarrEpisodeCache().insert(42,
                                             {sonarrEpisode(3, 11, u"Pilot"_s),
                                              sonarrEpisode(3, 112, u"Other Way"_s),
                                              sonarrEpisode(3, 112, u"Pilot"_s)});
    const QStringList lines = validate(u"Pilot"_s, 3, 112);
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines.first().startsWith(u"[WARNING] Sonarr cross-validation: MISMATCH"_s),
             qPrintable(lines.first()));
}

QTEST_GUILESS_MAIN(TestSonarrCrossValidation)
#include "tst_sonarrcrossvalidation.moc"
