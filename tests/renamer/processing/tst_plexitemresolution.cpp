#include "ProcessingFixture.h"
#include "renamer/processing/PlexItemResolution.h"
#include "support/LogWatch.h"
#include "support/TaskProbe.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace kivora {
namespace {

using Kind = PlexConnectionState::Kind;

struct Fixture
{
    test::FakePlexItems plex;
    test::FakePipelineEvents events;
    platform::ManualClock clock;
    PlexItemResolution resolution {plex, events, clock, AppLogger::shared()};
};

} // namespace

class TestPlexItemResolution : public QObject
{
    Q_OBJECT

private slots:
    void notConnectedAsksNothing_data()
    {
        QTest::addColumn<Kind>("state");
        QTest::newRow("disconnected") << Kind::disconnected;
        QTest::newRow("authenticating") << Kind::authenticating;
        QTest::newRow("error") << Kind::error;
    }

    void notConnectedAsksNothing()
    {
        QFETCH(Kind, state);
        Fixture f;
        f.plex.state.kind = state;
        const test::LogWatch watch;
        QCOMPARE(test::runTask(f.resolution.resolveEpisodeRatingKey(1399, u"Dark"_s, 2017, 1, 5)),
                 std::nullopt);
        QCOMPARE(
            test::runTask(f.resolution.resolveMovieRatingKey(949, u"Heat"_s, 1995, u"Heat.mkv"_s)),
            std::nullopt);
        QCOMPARE(f.plex.episodeLookups + f.plex.titleLookups, 0);
        QVERIFY(watch.lines().isEmpty());
    }

    // Only the first entry with the episode's numbers counts, and only with a key that is not
    // empty; a key found late comes after one pause per failed attempt.
    void episodeKey_data()
    {
        QTest::addColumn<QList<PlexItems::EpisodeCheck>>("answers");
        QTest::addColumn<std::optional<QString>>("key");
        QTest::addColumn<int>("lookups");
        QTest::addColumn<QString>("line");

        const PlexItems::EpisodeCheck good =
            test::episodes({test::plexEpisode(1, 4, u"40"_s), test::plexEpisode(1, 5, u"50"_s)});
        QTest::newRow("first attempt") << QList {good} << std::optional(u"50"_s) << 1
                                       << u"[INFO] Plex ratingKey resolved for Dark S01E05: 50 "
                                          u"(attempt 1/6)"_s;
        const PlexItems::EpisodeCheck missing = test::episodes({test::plexEpisode(1, 4, u"40"_s)});
        QTest::newRow("sixth attempt")
            << QList {missing, missing, missing, missing, missing, good} << std::optional(u"50"_s)
            << 6 << u"[INFO] Plex ratingKey resolved for Dark S01E05: 50 (attempt 6/6)"_s;
        const QString never = u"[INFO] Plex ratingKey not yet available for Dark S01E05 after 6 "
                              u"attempts — notification will proceed without it"_s;
        QTest::newRow("empty key") << QList {test::episodes({test::plexEpisode(1, 5, u""_s)})}
                                   << std::optional<QString>() << 6 << never;
        QTest::newRow("first of two entries without key") << QList {test::episodes(
            {test::plexEpisode(1, 5, std::nullopt), test::plexEpisode(1, 5, u"51"_s)})}
                                                          << std::optional<QString>() << 6 << never;
        QTest::newRow("in Plex without a list")
            << QList {PlexItems::EpisodeCheck {true, std::nullopt}} << std::optional<QString>() << 6
            << never;
    }

    void episodeKey()
    {
        QFETCH(QList<PlexItems::EpisodeCheck>, answers);
        QFETCH(std::optional<QString>, key);
        QFETCH(int, lookups);
        QFETCH(QString, line);
        Fixture f;
        f.plex.episodeAnswers = answers;
        const test::LogWatch watch;
        const auto started = f.clock.monotonicNow();
        const auto probe =
            test::start(f.resolution.resolveEpisodeRatingKey(1399, u"Dark"_s, 2017, 1, 5));
        while (!probe->done && f.clock.monotonicNow() - started < std::chrono::minutes(1))
            f.clock.advance(std::chrono::seconds(1));
        QTRY_VERIFY(probe->done);
        QCOMPARE(*probe->value, key);
        QCOMPARE(f.plex.episodeLookups, lookups);
        // Five seconds between attempts, none after the last.
        QCOMPARE(f.clock.monotonicNow() - started, std::chrono::seconds(5 * (lookups - 1)));
        QCOMPARE(watch.lines(), QStringList {line});
    }

    void movieKey_data()
    {
        QTest::addColumn<PlexDuplicateCheck>("answer");
        QTest::addColumn<std::optional<int>>("year");
        QTest::addColumn<std::optional<QString>>("key");
        QTest::addColumn<QString>("line");

        QTest::newRow("found") << test::foundInPlex(u"77"_s) << std::optional(1995)
                               << std::optional(u"77"_s)
                               << u"[INFO] Plex ratingKey resolved for Heat (1995): 77 (attempt "
                                  u"1/6)"_s;
        QTest::newRow("found without key, no year")
            << test::foundInPlex(std::nullopt) << std::optional<int>() << std::optional<QString>()
            << u"[INFO] Plex ratingKey not yet available for Heat (?) after 6 attempts — Plex "
               u"reconciliation will backfill"_s;
        QTest::newRow("found with empty key")
            << test::foundInPlex(u""_s) << std::optional(1995) << std::optional<QString>()
            << u"[INFO] Plex ratingKey not yet available for Heat (1995) after 6 attempts — Plex "
               u"reconciliation will backfill"_s;
    }

    void movieKey()
    {
        QFETCH(PlexDuplicateCheck, answer);
        QFETCH(std::optional<int>, year);
        QFETCH(std::optional<QString>, key);
        QFETCH(QString, line);
        Fixture f;
        f.plex.titleAnswers = {answer};
        const test::LogWatch watch;
        const auto probe =
            test::start(f.resolution.resolveMovieRatingKey(949, u"Heat"_s, year, u"Heat.mkv"_s));
        for (int pause = 0; pause < 5; ++pause)
            f.clock.advance(PlexItemResolution::pause);
        QTRY_VERIFY(probe->done);
        QCOMPARE(*probe->value, key);
        QCOMPARE(watch.lines(), QStringList {line});
    }

    void matchCheck_data()
    {
        QTest::addColumn<PlexMatchOutcome>("outcome");
        QTest::addColumn<QString>("line");
        QTest::addColumn<std::optional<PipelineEvent::Severity>>("severity");
        QTest::addColumn<QString>("message");

        const QString prefix =
            u"[WARNING] Plex match check: 'Heat' (tmdb:949) ratingKey 77 was matched to another "
            u"title — re-match: "_s;
        const QString notCorrected = u"Plex matched Heat to a different title and Kivora could "
                                     u"not correct it. Use Fix Match in Plex."_s;
        const std::optional<PipelineEvent::Severity> none;
        QTest::newRow("already correct")
            << PlexMatchOutcome {PlexMatchOutcome::Kind::alreadyCorrect, {}} << QString() << none
            << QString();
        QTest::newRow("unreachable") << PlexMatchOutcome {PlexMatchOutcome::Kind::unreachable, {}}
                                     << QString() << none << QString();
        QTest::newRow("corrected")
            << PlexMatchOutcome {PlexMatchOutcome::Kind::corrected, u"plex://movie/9"_s}
            << prefix + u"corrected(guid: \"plex://movie/9\")"_s
            << std::optional(PipelineEvent::Severity::info)
            << u"Plex had matched Heat to a different title. Kivora matched it to the right "
               u"one."_s;
        QTest::newRow("refused") << PlexMatchOutcome {PlexMatchOutcome::Kind::refused,
                                                      u"no candidate"_s}
                                 << prefix + u"refused(\"no candidate\")"_s
                                 << std::optional(PipelineEvent::Severity::warning) << notCorrected;
        QTest::newRow("unverified")
            << PlexMatchOutcome {PlexMatchOutcome::Kind::unverified, u"plex://movie/9"_s}
            << prefix + u"unverified(guid: \"plex://movie/9\")"_s
            << std::optional(PipelineEvent::Severity::warning) << notCorrected;
    }

    void matchCheck()
    {
        QFETCH(PlexMatchOutcome, outcome);
        QFETCH(QString, line);
        QFETCH(std::optional<PipelineEvent::Severity>, severity);
        QFETCH(QString, message);
        Fixture f;
        f.plex.matchOutcome = outcome;
        const test::LogWatch watch;
        test::runTask(f.resolution.runPlexMatchCheck(
            test::requestItem(u"Heat"_s, 949, MediaType::movie), u"77"_s, 949));
        QCOMPARE(watch.lines(), line.isEmpty() ? QStringList() : QStringList {line});
        QCOMPARE(f.events.recorded.size(), severity ? 1 : 0);
        if (severity) {
            const PipelineEvent &event = f.events.recorded.first().second;
            QCOMPARE(event.type, PipelineEvent::EventType::info);
            QCOMPARE(event.severity, *severity);
            QCOMPARE(event.message, message);
            QCOMPARE(event.oldStatus, std::nullopt);
            QCOMPARE(event.plexRatingKey, std::nullopt);
        }
    }
};

} // namespace kivora

QTEST_GUILESS_MAIN(kivora::TestPlexItemResolution)
#include "tst_plexitemresolution.moc"
