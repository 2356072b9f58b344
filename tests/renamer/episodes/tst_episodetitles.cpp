#include "EngineOnFakeTMDB.h"
#include "renamer/episodes/EpisodeTitles.h"
#include "support/LogWatch.h"
#include "support/RunTask.h"

#include <QTest>

using namespace kivora;
using namespace Qt::Literals::StringLiterals;

namespace {

const QString episodePath = u"/v1/renamer/tmdb/tv/1399/season/2/episode/3"_s;
const QString seasonPath = u"/v1/renamer/tmdb/tv/1399/season/2"_s;

QJsonObject seasonJson(const QJsonArray &episodes)
{
    return {{u"season_number"_s, 2}, {u"episodes"_s, episodes}};
}

} // namespace

class TestEpisodeTitles : public QObject
{
    Q_OBJECT

    test::SettingsStoreFixture settingsFixture;
    std::unique_ptr<test::EngineOnFakeTMDB> fake;

private slots:
    void initTestCase() { settingsFixture.start(); }
    void init() { fake = std::make_unique<test::EngineOnFakeTMDB>(*settingsFixture.store); }
    void cleanup() { fake.reset(); }

    void placeholders_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("placeholder");
        QTest::newRow("number") << u"Episode 12"_s << true;
        QTest::newRow("roman numeral in capitals") << u"EPISODE IV"_s << true;
        QTest::newRow("any run of numeral letters") << u"Episode Mild"_s << true;
        QTest::newRow("numeral letters in mixed case") << u"Episode Mix"_s << true;
        QTest::newRow("TBA with blanks and tabs") << u" \ttba  "_s << true;
        QTest::newRow("Episode TBD") << u"Episode TBD"_s << true;
        QTest::newRow("a real word") << u"Episode One"_s << false;
        QTest::newRow("text after the number") << u"Episode 12 - The Return"_s << false;
        QTest::newRow("text after TBA") << u"TBA 2"_s << false;
        QTest::newRow("the word alone") << u"Episode"_s << false;
        QTest::newRow("empty") << QString() << false;
    }

    void placeholders()
    {
        QFETCH(QString, title);
        QFETCH(bool, placeholder);
        QCOMPARE(isPlaceholderEpisodeTitle(title), placeholder);
    }

    void titleInHand_data()
    {
        QTest::addColumn<std::optional<QString>>("title");
        QTest::addColumn<bool>("stands");
        QTest::newRow("colon") << std::optional(u"Bad Wolf: Part 1"_s) << true;
        QTest::newRow("straight apostrophe") << std::optional(u"The Doctor's Wife"_s) << true;
        QTest::newRow("typographic apostrophe")
            << std::optional(u"The Doctor\u2019s Wife"_s) << true;
        QTest::newRow("placeholder word then colon") << std::optional(u"Episode 3:"_s) << true;
        QTest::newRow("plain word") << std::optional(u"Blink"_s) << false;
        QTest::newRow("empty") << std::optional(QString()) << false;
        QTest::newRow("none") << std::optional<QString>() << false;
        QTest::newRow("placeholder") << std::optional(u"TBA"_s) << false;
        QTest::newRow("left single quotation mark") << std::optional(u"Doctor\u2018s"_s) << false;
        QTest::newRow("grave accent") << std::optional(u"Doctor`s"_s) << false;
    }

    void titleInHand()
    {
        QFETCH(std::optional<QString>, title);
        QFETCH(bool, stands);
        QCOMPARE(episodeTitleInHandStands(title), stands);
    }

    // What the episode request gives is final: trimmed when usable, nothing when not, and the
    // season list is never asked.
    void episodeRequestAnswers_data()
    {
        QTest::addColumn<QJsonObject>("episode");
        QTest::addColumn<std::optional<qint64>>("absolute");
        QTest::addColumn<std::optional<EpisodeMatchResult>>("expected");
        QTest::addColumn<QStringList>("lines");
        QJsonObject full = test::episodeJson(3, u" \nThe Rains\n"_s, 2);
        full.insert(u"runtime"_s, 52);
        full.insert(u"overview"_s, u" Rain. "_s);
        QTest::newRow("trimmed title, absolute number logged")
            << full << std::optional<qint64>(27)
            << std::optional(EpisodeMatchResult {u"The Rains"_s, 52, u" Rain. "_s, 2, 3})
            << QStringList {u"[INFO]   - Title lookup succeeded via episode endpoint for absolute "
                            u"ep 27: 'The Rains'"_s};
        QTest::newRow("no absolute number, no line")
            << test::episodeJson(3, u"The Rains"_s, 2) << std::optional<qint64>()
            << std::optional(EpisodeMatchResult {u"The Rains"_s, {}, {}, 2, 3}) << QStringList();
        QTest::newRow("placeholder")
            << test::episodeJson(3, u" episode 3 "_s, 2) << std::optional<qint64>(27)
            << std::optional<EpisodeMatchResult>() << QStringList();
        QTest::newRow("empty name") << test::episodeJson(3, QString(), 2) << std::optional<qint64>()
                                    << std::optional<EpisodeMatchResult>() << QStringList();
        QTest::newRow("no name") << QJsonObject {{u"episode_number"_s, 3}}
                                 << std::optional<qint64>() << std::optional<EpisodeMatchResult>()
                                 << QStringList();
    }

    void episodeRequestAnswers()
    {
        QFETCH(QJsonObject, episode);
        QFETCH(std::optional<qint64>, absolute);
        QFETCH(std::optional<EpisodeMatchResult>, expected);
        QFETCH(QStringList, lines);
        fake->tmdbServer.on("GET", episodePath).reply(200, episode);
        fake->tmdbServer.on("GET", seasonPath).reply(200, seasonJson({}));

        const test::LogWatch log;
        QCOMPARE(test::runTask(episodeTitle(&fake->engine, 1399, 2, 3, absolute)), expected);
        QCOMPARE(log.lines(), lines);
        QCOMPARE(fake->askedPaths(), QStringList {u"1399/season/2/episode/3"_s});
        QCOMPARE(fake->tmdbServer.requests().first().query.queryItemValue(u"language"_s),
                 u"en-US"_s);
    }

    // When TMDB has no such episode, the season list is read by number first, then by position.
    void seasonFallback_data()
    {
        QTest::addColumn<QJsonArray>("episodes");
        QTest::addColumn<std::optional<EpisodeMatchResult>>("expected");
        QTest::addColumn<QString>("lastLine");
        const QString failed = u"[WARNING]   - Fallback title lookup FAILED for S2E3."_s;
        QJsonArray continuing;
        for (int number = 13; number <= 24; ++number)
            continuing.append(test::episodeJson(number, u"Chapter %1"_s.arg(number), 2));
        QTest::newRow("numbering continued from season 1 is read by position")
            << continuing << std::optional(EpisodeMatchResult {u"Chapter 15"_s, {}, {}, 2, 15})
            << u"[INFO]   - Positional fallback SUCCEEDED: position 3 in season 2 \u2192 E15 "
               u"'Chapter 15'"_s;
        QTest::newRow("number match keeps the asked number")
            << QJsonArray {test::episodeJson(1, u"One"_s, 2), test::episodeJson(3, u"Three"_s)}
            << std::optional(EpisodeMatchResult {u"Three"_s, {}, {}, {}, 3})
            << u"[INFO]   - Fallback title lookup SUCCEEDED."_s;
        QTest::newRow("placeholder under the number falls to the position")
            << QJsonArray {test::episodeJson(3, u"TBA"_s), test::episodeJson(3, u"Real"_s),
                           test::episodeJson(-1, u"Unnumbered"_s)}
            << std::optional(EpisodeMatchResult {u"Real"_s, {}, {}, {}, 3})
            << u"[INFO]   - Positional fallback SUCCEEDED: position 3 in season 2 \u2192 E3 "
               u"'Real'"_s;
        QTest::newRow("position beyond the season")
            << QJsonArray {test::episodeJson(1, u"One"_s)} << std::optional<EpisodeMatchResult>()
            << failed;
    }

    void seasonFallback()
    {
        QFETCH(QJsonArray, episodes);
        QFETCH(std::optional<EpisodeMatchResult>, expected);
        QFETCH(QString, lastLine);
        fake->tmdbServer.on("GET", episodePath).reply(404);
        fake->tmdbServer.on("GET", seasonPath).reply(200, seasonJson(episodes));

        const test::LogWatch log;
        QCOMPARE(test::runTask(episodeTitle(&fake->engine, 1399, 2, 3)), expected);
        const QStringList lines = log.lines();
        QVERIFY2(lines.first().startsWith(u"[INFO]   - Primary title lookup failed for S2E3. "
                                          u"Error: "_s),
                 qPrintable(lines.first()));
        QVERIFY(lines.first().endsWith(u". Attempting fallback via season details."_s));
        QCOMPARE(lines.last(), lastLine);
    }

    void bothRequestsFail()
    {
        fake->tmdbServer.on("GET", episodePath).reply(404);
        fake->tmdbServer.on("GET", seasonPath).reply(404);
        const test::LogWatch log;
        QCOMPARE(test::runTask(episodeTitle(&fake->engine, 1399, 2, 3)),
                 std::optional<EpisodeMatchResult>());
        QCOMPARE(log.lines().filter(u"FAILED"_s),
                 QStringList {u"[WARNING]   - Fallback title lookup FAILED for S2E3."_s});
    }
};

QTEST_GUILESS_MAIN(TestEpisodeTitles)
#include "tst_episodetitles.moc"
