#include "ProcessingFixture.h"
#include "renamer/processing/PlexItemResolution.h"
#include "renamer/processing/PostRenameSideEffects.h"
#include "renamer/processing/PostRenameUnmonitor.h"
#include "renamer/processing/RejectedReleaseRemoval.h"
#include "renamer/processing/WatchlistAnnouncement.h"
#include "support/LogWatch.h"
#include "support/MatroskaFixtures.h"
#include "support/TaskProbe.h"

#include <QFileInfo>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace kivora {
namespace {

using Verdict = AudioHealthCheck::Verdict;

struct Fixture : test::ProcessingFixture
{
    Fixture()
    {
        // Plex is not asked: the announcement goes on without a rating key at once.
        plex.state.kind = PlexConnectionState::Kind::disconnected;
        radarrConnection.unmonitorAfterPlex = true;
    }

    // The audio check answers `verdict` without reading the file.
    void verdictIs(const Verdict &verdict)
    {
        effects.setAudioCheck([this, verdict](QString path, AudioHealthCheck::Deadline) {
            checked << path;
            return answer(verdict);
        });
    }
    static QCoro::Task<Verdict> answer(Verdict verdict) { co_return verdict; }

    WatchlistItem film(WatchlistStatus status = WatchlistStatus::downloading)
    {
        WatchlistItem item = test::requestItem(u"Heat"_s, 949, MediaType::movie, status);
        item.radarrId = 5;
        return item;
    }

    test::FakePlexItems plex;
    test::FakePipelineEvents events;
    test::FakePlacedFiles placed;
    test::FakeReGrabWindows windows;
    test::FakeProcessedSources processed;
    test::FakeSubtitles subtitles;
    platform::ManualClock clock;
    QStringList checked;
    RejectedReleaseRemoval removal {store(), radarr, sonarr, files, AppLogger::shared()};
    PlexItemResolution resolution {plex, events, clock, AppLogger::shared()};
    WatchlistAnnouncement announcement {requestItems, resolution,         placed, windows, events,
                                        clock,        AppLogger::shared()};
    PostRenameUnmonitor unmonitor {store(), requestItems, radarr, sonarr, AppLogger::shared()};
    PostRenameSideEffects effects {{store(), requestItems, removal, announcement, unmonitor, radarr,
                                    sonarr, windows, events, processed, subtitles, files, clock,
                                    AppLogger::shared()}};
};

SubtitleJob jobFor(const RenamerResult &result, MediaType type)
{
    SubtitleJob job;
    job.videoFile = result.newURL;
    job.tmdbId = result.chosenMatch.id;
    job.title = result.chosenMatch.title;
    if (type != MediaType::movie) {
        job.season = result.parsedInfo.originalSeason ? result.parsedInfo.originalSeason
                                                      : result.parsedInfo.season;
        job.episode = result.parsedInfo.originalEpisode ? result.parsedInfo.originalEpisode
                                                        : result.parsedInfo.episode;
    }
    job.language = u"en"_s;
    return job;
}

} // namespace

class TestPostRenameSideEffects : public QObject
{
    Q_OBJECT

private slots:
    // Renames by hand are linked to their request item; renames from the watcher and the
    // reconciler are audio-checked and announced, unless the check removed the release. Every
    // placed file is unmonitored unless it was removed.
    void order_data()
    {
        QTest::addColumn<RenameSource>("source");
        QTest::addColumn<Verdict>("verdict");
        QTest::addColumn<bool>("radarrConnected");
        QTest::addColumn<bool>("refuseRemoval");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<bool>("removed");

        const QStringList announcedAndUnmonitored {u"updateStatus Heat"_s,
                                                   u"markArrUnmonitored Heat"_s};
        QTest::newRow("manual") << RenameSource::manual << Verdict::silent(0) << true << false
                                << QStringList {u"linkRenamedFile 949"_s,
                                                u"markArrUnmonitored Heat"_s}
                                << false;
        QTest::newRow("watcher, healthy") << RenameSource::watcher << Verdict::healthy(0.5f) << true
                                          << false << announcedAndUnmonitored << false;
        QTest::newRow("reconciler, not judged")
            << RenameSource::reconciler << Verdict::inconclusive(u"not Matroska"_s) << true << false
            << announcedAndUnmonitored << false;
        QTest::newRow("watcher, silent and removed")
            << RenameSource::watcher << Verdict::silent(0) << true << false
            << QStringList {u"setReGrabRequestedAt Heat"_s} << true;
        QTest::newRow("watcher, silent but not removable")
            << RenameSource::watcher << Verdict::noAudioTrack() << true << true
            << announcedAndUnmonitored << false;
        // Without Radarr nothing could fetch another copy, and the unmonitor has no Radarr
        // either.
        QTest::newRow("reconciler, undecodable, no replacement")
            << RenameSource::reconciler << Verdict::undecodable() << false << false
            << QStringList {u"updateStatus Heat"_s} << false;
    }

    void order()
    {
        QFETCH(RenameSource, source);
        QFETCH(Verdict, verdict);
        QFETCH(bool, radarrConnected);
        QFETCH(bool, refuseRemoval);
        QFETCH(QStringList, calls);
        QFETCH(bool, removed);
        Fixture f;
        if (radarrConnected)
            f.connectRadarr();
        f.radarrHolds(949);
        f.files.refuseTrash = refuseRemoval;
        f.files.refuseMove = refuseRemoval;
        f.verdictIs(verdict);
        f.requestItems.list = {f.film()};
        const QUrl file = f.placedFile(u"Heat.mkv"_s);

        test::runTask(f.effects.runPostRenameSideEffects(
            test::placedResult(file, 949, MediaType::movie), MediaType::movie, source));

        QCOMPARE(f.requestItems.calls, calls);
        QCOMPARE(f.checked.size(), source == RenameSource::manual ? 0 : 1);
        QCOMPARE(QFileInfo::exists(file.toLocalFile()), !removed);
        QCOMPARE(f.events.recorded.size(), removed ? 1 : 0);
    }

    void unplayableEpisode_data()
    {
        QTest::addColumn<bool>("withItem");
        QTest::addColumn<bool>("withoutRoute");
        QTest::newRow("with request item") << true << false;
        QTest::newRow("without request item") << false << false;
        QTest::newRow("no replacement route") << true << true;
    }

    void unplayableEpisode()
    {
        QFETCH(bool, withItem);
        QFETCH(bool, withoutRoute);
        Fixture f;
        if (!withoutRoute)
            f.connectSonarr();
        f.sonarrServer.series = {QJsonObject {{u"id"_s, 31},
                                              {u"tmdbId"_s, 1399},
                                              {u"tvdbId"_s, 121361},
                                              {u"title"_s, u"Dark"_s},
                                              {u"monitored"_s, true}}};
        if (withItem)
            f.requestItems.list = {test::requestItem(u"Dark"_s, 1399, MediaType::series)};
        f.verdictIs(Verdict::silent(0));
        const QUrl file = f.placedFile(u"Dark - S01E05.mkv"_s);
        const RenamerResult result = test::placedResult(file, 1399, MediaType::series, 1, 5);
        const test::LogWatch watch;

        const std::optional<QString> replaced =
            test::runTask(f.effects.checkAudioAfterRename(result, MediaType::series));

        if (withoutRoute) {
            QCOMPARE(replaced, std::nullopt);
            QCOMPARE(watch.lines(),
                     QStringList {u"[WARNING] Unplayable release 'Dark - S01E05.mkv' — "_s
                                  + Verdict::silent(0).summary()
                                  + u". Leaving it in place: Sonarr is not configured, so trashing "
                                    u"it would destroy the only copy without anything fetching "
                                    u"another."_s});
            QVERIFY(QFileInfo::exists(file.toLocalFile()));
            QVERIFY(f.events.recorded.isEmpty());
            return;
        }
        QCOMPARE(replaced, std::optional(Verdict::silent(0).summary()));
        QCOMPARE(f.files.trashed, QStringList {file.toLocalFile()});
        QCOMPARE(f.processed.forgotten, QList<QUrl> {file});
        QCOMPARE(f.windows.opened, QStringList {u"31-S01E05"_s});
        // Sonarr had nothing to blocklist, but the search was asked for all the same.
        QVERIFY(f.sonarrServer.server().requests("GET", u"/api/v3/queue"_s).size() > 0);
        QCOMPARE(f.events.recorded.size(), withItem ? 1 : 0);
        if (!withItem)
            return;
        const PipelineEvent &event = f.events.recorded.first().second;
        QCOMPARE(event.type, PipelineEvent::EventType::error);
        QCOMPARE(event.severity, PipelineEvent::Severity::warning);
        QCOMPARE(event.oldStatus, std::nullopt);
        QCOMPARE(event.episodeTag, std::optional(u"S01E05"_s));
        QCOMPARE(event.episodeTitle, std::optional(u"Heat"_s));
        QCOMPARE(event.message,
                 std::optional(u"Dark S01E05: the release had no usable audio, so it was moved to "
                               u"the trash and a different release is being searched for."_s));
    }

    // Radarr goes away between the route and the blocklist; the film was set aside.
    void unplayableFilmReplacementFails()
    {
        Fixture f;
        f.connectRadarr();
        f.radarrHolds(949);
        f.files.refuseTrash = true;
        f.files.onTrash = [&f] {
            f.radarrServer.server().on("GET", u"/api/v3/movie"_s).reply(500, "down");
        };
        f.requestItems.list = {f.film()};
        f.verdictIs(Verdict::undecodable());
        const QUrl file = f.placedFile(u"Heat.mkv"_s);
        const test::LogWatch watch;

        const std::optional<QString> replaced = test::runTask(f.effects.checkAudioAfterRename(
            test::placedResult(file, 949, MediaType::movie), MediaType::movie));

        QCOMPARE(replaced, std::optional(Verdict::undecodable().summary()));
        QCOMPARE(f.requestItems.calls, QStringList {u"setReGrabRequestedAt Heat"_s});
        QVERIFY(f.windows.opened.isEmpty());
        QVERIFY(!watch.lines()
                     .filter(u"[ERROR] Radarr blocklist failed for unplayable 'Heat.mkv': "_s)
                     .isEmpty());
        QCOMPARE(f.events.recorded.first().second.message,
                 std::optional(u"Heat: the release had no usable audio, so it was set aside, but a "
                               u"replacement could not be requested — Sonarr or Radarr was "
                               u"unreachable."_s));
    }

    // A silent file made by ffmpeg goes through the real audio check: it is trashed, Radarr
    // blocklists its release and searches again, and the subtitle attempt started beside the
    // check writes nothing.
    void silentFileIsReplaced()
    {
        Fixture f;
        f.connectRadarr();
        f.radarrHolds(949);
        f.requestItems.list = {f.film()};
        f.subtitles.answer = SubtitleFetchOutcome::Kind::saved;
        const QString path = f.library.filePath(u"Heat (1995).mkv"_s);
        QVERIFY(test::encodeAudio(path, u"anullsrc=r=48000:cl=stereo"_s, u"ac3"_s, u"96k"_s));
        const RenamerResult result =
            test::placedResult(QUrl::fromLocalFile(path), 949, MediaType::movie);

        const auto sideEffects = test::start(
            f.effects.runPostRenameSideEffects(result, MediaType::movie, RenameSource::watcher));
        const auto subtitle =
            test::start(f.effects.runSubtitleAutoDownload(jobFor(result, MediaType::movie)));
        QTRY_VERIFY_WITH_TIMEOUT(sideEffects->done && subtitle->done, 30000);

        QCOMPARE(f.files.trashed, QStringList {path});
        QCOMPARE(f.radarrServer.server().requests("POST", u"/api/v3/history/failed/77"_s).size(),
                 1);
        QCOMPARE(f.radarrServer.server().requests("POST", u"/api/v3/command"_s).size(), 1);
        QVERIFY(f.radarrServer.movieFiles.isEmpty());
        QVERIFY(f.subtitles.requests.isEmpty());
        QVERIFY(f.subtitles.pending.isEmpty());
        QCOMPARE(QDir(f.library.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    }

    // A failure after the release was removed still ends the check: the subtitle attempt that
    // waits for it goes on (and skips the removed file) instead of waiting for ever.
    void failedReplacementEndsTheCheck()
    {
        Fixture f;
        f.connectRadarr();
        f.radarrHolds(949);
        f.requestItems.list = {f.film()};
        f.events.fail = true;
        f.verdictIs(Verdict::silent(0));
        const QUrl file = f.placedFile(u"Heat.mkv"_s);
        const RenamerResult result = test::placedResult(file, 949, MediaType::movie);

        const auto sideEffects = test::start(
            f.effects.runPostRenameSideEffects(result, MediaType::movie, RenameSource::watcher));
        const auto subtitle =
            test::start(f.effects.runSubtitleAutoDownload(jobFor(result, MediaType::movie)));
        QTRY_VERIFY(sideEffects->done && subtitle->done);

        const auto error = test::errorOf<std::runtime_error>(*sideEffects);
        QVERIFY(error);
        QCOMPARE(QString::fromUtf8(error->what()), u"event store unavailable"_s);
        QCOMPARE(f.files.trashed, QStringList {file.toLocalFile()});
        QVERIFY(f.subtitles.requests.isEmpty());
    }

    // A subtitle written before the check removed its video leaves with the video, and a miss
    // queued for it leaves the retry queue.
    void subtitleOfRemovedVideoIsRemoved_data()
    {
        QTest::addColumn<SubtitleFetchOutcome::Kind>("answer");
        QTest::newRow("saved") << SubtitleFetchOutcome::Kind::saved;
        QTest::newRow("missed") << SubtitleFetchOutcome::Kind::unanswered;
    }

    void subtitleOfRemovedVideoIsRemoved()
    {
        QFETCH(SubtitleFetchOutcome::Kind, answer);
        Fixture f;
        f.connectRadarr();
        f.radarrHolds(949);
        f.subtitles.answer = answer;
        f.verdictIs(Verdict::silent(0));
        const QUrl file = f.placedFile(u"Heat.mkv"_s);
        const RenamerResult result = test::placedResult(file, 949, MediaType::movie);
        test::runTask(f.effects.runSubtitleAutoDownload(jobFor(result, MediaType::movie)));
        const QString srt = f.library.filePath(u"Heat.en.srt"_s);
        const bool saved = answer == SubtitleFetchOutcome::Kind::saved;
        QCOMPARE(QFileInfo::exists(srt), saved);
        QCOMPARE(f.subtitles.pending.size(), saved ? 0 : 1);

        test::runTask(
            f.effects.runPostRenameSideEffects(result, MediaType::movie, RenameSource::watcher));

        const QStringList trashed =
            saved ? QStringList {file.toLocalFile(), srt} : QStringList {file.toLocalFile()};
        QCOMPARE(f.files.trashed, trashed);
        QVERIFY(!QFileInfo::exists(srt));
        QVERIFY(f.subtitles.pending.isEmpty());
    }

    void subtitleMisses_data()
    {
        QTest::addColumn<MediaType>("type");
        QTest::addColumn<SubtitleFetchOutcome::Kind>("answer");
        QTest::addColumn<bool>("alreadyQueued");

        QTest::newRow("film, none available")
            << MediaType::movie << SubtitleFetchOutcome::Kind::absent << false;
        QTest::newRow("remapped episode, service unreachable")
            << MediaType::anime << SubtitleFetchOutcome::Kind::unanswered << false;
        QTest::newRow("path already queued")
            << MediaType::series << SubtitleFetchOutcome::Kind::absent << true;
    }

    void subtitleMisses()
    {
        QFETCH(MediaType, type);
        QFETCH(SubtitleFetchOutcome::Kind, answer);
        QFETCH(bool, alreadyQueued);
        Fixture f;
        f.subtitles.answer = answer;
        RenamerResult result = test::placedResult(f.placedFile(u"Heat.mkv"_s), 949, type, 2, 5);
        result.parsedInfo.originalSeason = 1;
        result.parsedInfo.originalEpisode = 17;
        const QString path = result.newURL.toLocalFile();
        const PendingSubtitle older {path,
                                     949,
                                     1,
                                     17,
                                     std::nullopt,
                                     u"en"_s,
                                     QDateTime(QDate(2024, 1, 1), QTime(), Qt::UTC),
                                     QDateTime(QDate(2024, 1, 2), QTime(), Qt::UTC)};
        if (alreadyQueued)
            f.subtitles.pending = {older};

        test::runTask(f.effects.runSubtitleAutoDownload(jobFor(result, type)));

        const SubtitleRequest &request = f.subtitles.requests.first();
        const bool film = type == MediaType::movie;
        QCOMPARE(request.title, film ? std::optional(u"Heat"_s) : std::nullopt);
        QCOMPARE(request.season, film ? std::nullopt : std::optional(1));
        QCOMPARE(request.episode, film ? std::nullopt : std::optional(17));
        QCOMPARE(f.subtitles.pending.size(), 1);
        if (alreadyQueued) {
            QCOMPARE(f.subtitles.pending.first(), older);
            return;
        }
        const PendingSubtitle &entry = f.subtitles.pending.first();
        QCOMPARE(entry.path, path);
        QCOMPARE(entry.mediaTitle, film ? std::optional(u"Heat"_s) : std::nullopt);
        QCOMPARE(entry.season, request.season);
        QCOMPARE(entry.firstMissed, f.clock.now());
        QCOMPARE(entry.lastTried,
                 answer == SubtitleFetchOutcome::Kind::absent
                     ? f.clock.now()
                     : QDateTime(QDate(1, 1, 1), QTime(0, 0), Qt::UTC));
    }

    void subtitleSaved()
    {
        Fixture f;
        f.subtitles.answer = SubtitleFetchOutcome::Kind::saved;
        const RenamerResult result =
            test::placedResult(f.placedFile(u"Heat.mkv"_s), 949, MediaType::movie);
        const test::LogWatch watch;
        test::runTask(f.effects.runSubtitleAutoDownload(jobFor(result, MediaType::movie)));
        QCOMPARE(watch.lines(),
                 QStringList {u"[INFO] Subtitle downloaded and saved: 'Heat.en.srt' alongside "
                              u"'Heat.mkv'"_s});
        QVERIFY(f.subtitles.pending.isEmpty());
        QCOMPARE(f.subtitles.saves, 0);
    }

    void foreignLanguageFallback_data()
    {
        QTest::addColumn<bool>("fallback");
        QTest::addColumn<std::optional<QString>>("original");
        QTest::addColumn<QString>("preferred");
        QTest::addColumn<bool>("fetch");

        QTest::newRow("fallback off") << false << std::optional(u"ja"_s) << u"en"_s << false;
        QTest::newRow("no original language")
            << true << std::optional<QString>() << u"en"_s << false;
        QTest::newRow("empty original language")
            << true << std::optional(u""_s) << u"en"_s << false;
        QTest::newRow("JA against en") << true << std::optional(u"JA"_s) << u"en"_s << true;
        QTest::newRow("EN against en") << true << std::optional(u"EN"_s) << u"en"_s << false;
        QTest::newRow("fr against FR") << true << std::optional(u"fr"_s) << u"FR"_s << false;
    }

    void foreignLanguageFallback()
    {
        QFETCH(bool, fallback);
        QFETCH(std::optional<QString>, original);
        QFETCH(QString, preferred);
        QFETCH(bool, fetch);
        Fixture f;
        f.store().setForeignLanguageSubtitleFallback(fallback);
        f.store().setPreferredAudioLanguage(preferred);
        RenamerResult result =
            test::placedResult(QUrl::fromLocalFile(u"/library/Heat.mkv"_s), 949, MediaType::movie);
        result.chosenMatch.originalLanguage = original;
        QCOMPARE(f.effects.shouldFetchForeignLanguageSubtitles(result), fetch);
    }
};

} // namespace kivora

QTEST_GUILESS_MAIN(kivora::TestPostRenameSideEffects)
#include "tst_postrenamesideeffects.moc"
