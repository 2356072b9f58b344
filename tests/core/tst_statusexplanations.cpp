#include "OptionalPrinting.h"
#include "core/models/OriginalLanguagePolicy.h"
#include "core/models/ReleaseCountReason.h"
#include "core/models/ReleaseDiscardWait.h"
#include "core/models/StatusExplanation.h"
#include "core/models/WatchlistItem.h"

#include <QTest>
#include <QTimeZone>

using namespace kivora;
using namespace Qt::Literals::StringLiterals;

namespace {

const QDateTime now(QDate(2026, 3, 5), QTime(12, 0), QTimeZone::utc());
const QLocale english(u"en_US"_s);

QString stalledMarker(qint64 secondsAgo, const std::optional<QString> &then)
{
    return ReleaseDiscardWait::marker(ReleaseDiscardPath::stalled, now.addSecs(-secondsAgo), then);
}

const QString stalledText = u"A release stopped partway, so it was removed."_s;
const QString radarrThreeWrongTitle =
    ReleaseCountReason::radarrNoneUsableMessage(3, u"wrongTitle=3"_s);

} // namespace

class TestStatusExplanations : public QObject
{
    Q_OBJECT

private slots:
    void explanation_data()
    {
        using S = WatchlistStatus;
        QTest::addColumn<QString>("message");
        QTest::addColumn<WatchlistStatus>("status");
        QTest::addColumn<std::optional<QString>>("expected");
        auto row = [](const char *name, const QString &message, S status,
                      const std::optional<QString> &expected) {
            QTest::newRow(name) << message << status << expected;
        };
        const std::optional<QString> none;

        const QString wentWrong =
            u"Something went wrong with this release. It will be tried again."_s;
        row("failed, blank", u"   "_s, S::failed, wentWrong);
        row("requested, blank", u"   "_s, S::requested, none);
        row("failed, free text is shown trimmed", u"  disk on fire \n"_s, S::failed,
            u"disk on fire"_s);
        row("downloading never explains", StallExhaustedWait::message(1), S::downloading, none);
        row("watchlist, no media server", NoMediaServerWait::message, S::watchlist,
            u"No media server is connected yet, so nothing can pick up a release for this. Set up "
            u"the Mac app, or ask whoever runs your household to."_s);
        row("requested, no media server", NoMediaServerWait::message, S::requested, none);
        row("watchlist, other line", StallExhaustedWait::message(1), S::watchlist, none);

        row("stalled once", StallExhaustedWait::message(1), S::requested,
            u"The release found for this stalled part-way, so the app stopped trying. Request it "
            u"again to look for new releases."_s);
        row("stalled three times", StallExhaustedWait::message(3), S::requested,
            u"All 3 releases found for this stalled part-way, so the app stopped trying. Request "
            u"it again to look for new releases."_s);
        row("stalled zero times is no form", StallExhaustedWait::message(0), S::failed,
            u"Stopped after 0 stalled download attempt(s)"_s);
        row("stalled with no number", u"Stopped after x stalled download attempt(s)"_s,
            S::requested, none);
        row("unimportable once", UnimportableExhaustedWait::message(1), S::requested,
            u"The release found for this came down in a form the app could not use, so it "
            u"stopped trying. Request it again to look for new releases."_s);
        row("unimportable twice", UnimportableExhaustedWait::message(2), S::failed,
            u"Every release found for this came down in a form the app could not use, so it "
            u"stopped trying. Request it again to look for new releases."_s);

        row("not released", u"Not released yet"_s, S::requested,
            u"Not out for home viewing yet. It will be picked up once it is released."_s);
        row("not aired", u"Not aired yet"_s, S::requested,
            u"This show has not aired yet. Episodes will be picked up after they air."_s);
        row("expected day", u"Not released yet, expected 2026-05-01"_s, S::requested,
            u"Not out for home viewing yet. It is expected around May 1, 2026 and will be picked "
            u"up then."_s);
        row("first episode day", u"Not aired yet, first episode 2026-05-01"_s, S::requested,
            u"This show has not aired yet. The first episode airs May 1, 2026 and will be picked "
            u"up after that."_s);
        row("expected no day", u"Not released yet, expected soon"_s, S::requested, none);

        row("search timeout with trailing blanks", SearchTimeout::message + u"  "_s, S::requested,
            u"The last search for this title took too long. Searching again automatically."_s);
        row("revert cycle", RevertCycleWait::message, S::failed,
            u"The last few releases for this title did not arrive. Trying again later."_s);
        row("release failed zero times", DownloadFailure::releaseFailedText(0), S::failed,
            u"All 0 releases for this title failed. It will be tried again automatically."_s);
        row("download failed once", u"Download failed after 1 attempt"_s, S::failed,
            u"The release for this title failed. It will be tried again automatically."_s);
        row("arr unreachable", ArrUnreachableWait::message(u"Radarr"_s), S::requested,
            u"Radarr could not be reached, so this could not be requested yet. Trying again "
            u"automatically."_s);
        row("download client", DownloadClientWait::message(u"Sonarr"_s), S::requested,
            u"Sonarr found a release but cannot reach the app that fetches it, so nothing is "
            u"arriving right now. This clears itself as soon as that connection is back."_s);

        row("seeders for an episode", SeederWait::message(2, 10, u"S02E05"_s, 3), S::requested,
            u"Copies were found for season 2, but not enough people are sharing them yet (3 "
            u"seeders needed). It will be picked up when a better-shared release appears, or when "
            u"the minimum is lowered in the Mac's settings."_s);
        row("one seeder, no scope", SeederWait::message(2, 10, std::nullopt, 1), S::requested,
            u"Copies were found, but not enough people are sharing them yet (1 seeder needed). It "
            u"will be picked up when a better-shared release appears, or when the minimum is "
            u"lowered in the Mac's settings."_s);
        row("language", LanguageWait::message(4, 9), S::requested,
            u"Copies were found, but none have audio in your preferred language yet. It will be "
            u"picked up when one appears."_s);
        row("anime preference", AnimePreferenceWait::message(3, 10, u"S02"_s, u"dubbed"_s),
            S::requested,
            u"Copies were found for season 2, but none match your audio preference yet. It will be "
            u"picked up automatically when a matching release appears."_s);

        row("no indexer for an episode", u"No indexer returned a release for S02E05"_s,
            S::requested,
            u"No releases have been found for season 2 yet. Searching again automatically."_s);
        row("sonarr none passed", ReleaseCountReason::sonarrEvaluatedMessage(12, u"S01"_s, 0),
            S::requested,
            u"Releases were found for season 1, but none meet your quality settings yet. "
            u"Searching again automatically."_s);
        row("radarr mostly wrong language",
            ReleaseCountReason::radarrNoneUsableMessage(10, u"wrongLanguage=6 lowSeed=2"_s),
            S::requested,
            u"10 releases were found, but none can be used yet: most are in the wrong language. "
            u"Searching again automatically."_s);
        row("radarr exactly half is no majority",
            ReleaseCountReason::radarrNoneUsableMessage(10, u"wrongLanguage=5 lowSeed=2"_s),
            S::requested,
            u"10 releases were found, but none can be used yet. Searching again automatically."_s);
        row("radarr nothing found",
            ReleaseCountReason::radarrNoneUsableMessage(0, u"wrongLanguage=5"_s), S::requested,
            u"0 releases were found, but none can be used yet. Searching again automatically."_s);
        row("radarr one found, quality",
            ReleaseCountReason::radarrNoneUsableMessage(1, u"tooSmall=1"_s), S::requested,
            u"1 release was found, but none can be used yet: most are below your quality "
            u"settings. Searching again automatically."_s);

        row("fresh removal, other releases", stalledMarker(600, radarrThreeWrongTitle),
            S::requested,
            stalledText
                + u" 3 other releases were found, most for a different title. Searching again "
                  u"automatically."_s);
        row("fresh removal, explained then", stalledMarker(600, SearchTimeout::message),
            S::requested,
            stalledText
                + u" The last search for this title took too long. Searching again "
                  u"automatically."_s);
        row("fresh removal, unknown then", stalledMarker(600, u"something odd"_s), S::requested,
            stalledText + u" Searching again automatically."_s);
        row("fresh removal alone", stalledMarker(600, std::nullopt), S::requested,
            stalledText + u" Searching again automatically."_s);
        row("removal ahead of now counts as fresh", stalledMarker(-600, std::nullopt), S::requested,
            stalledText + u" Searching again automatically."_s);
        row("old removal explains its then", stalledMarker(2 * 86400, radarrThreeWrongTitle),
            S::requested,
            u"3 releases were found, but none can be used yet: most are for a different title. "
            u"Searching again automatically."_s);
        row("old removal alone", stalledMarker(86400, std::nullopt), S::requested,
            u"Searching for another release automatically."_s);
        row("old removal, unknown then shows the line", stalledMarker(86400, u"odd"_s), S::failed,
            stalledMarker(86400, u"odd"_s));

        const QString hashNamedText = u"A release had a scrambled name, so it was removed."_s;
        const auto hashNamedMarker = [](qint64 secondsAgo, const std::optional<QString> &then) {
            return ReleaseDiscardWait::marker(ReleaseDiscardPath::hashNamed,
                                              now.addSecs(-secondsAgo), then);
        };
        row("fresh removal behind a fresh removal",
            stalledMarker(600, hashNamedMarker(300, SearchTimeout::message)), S::requested,
            stalledText + u' ' + hashNamedText
                + u" The last search for this title took too long. Searching again "
                  u"automatically."_s);
        row("fresh removals, unknown then", stalledMarker(600, hashNamedMarker(300, u"odd"_s)),
            S::requested,
            stalledText + u' ' + hashNamedText + u" Searching again automatically."_s);
        row("old removal behind a fresh one, unknown then",
            stalledMarker(600, hashNamedMarker(2 * 86400, u"odd"_s)), S::requested,
            stalledText + u" Searching again automatically."_s);
        row("fresh removal behind an old one",
            stalledMarker(2 * 86400, hashNamedMarker(300, radarrThreeWrongTitle)), S::requested,
            hashNamedText
                + u" 3 other releases were found, most for a different title. Searching again "
                  u"automatically."_s);
        row("old removals alone", stalledMarker(3 * 86400, hashNamedMarker(2 * 86400, {})),
            S::requested, u"Searching for another release automatically."_s);
    }

    void explanation()
    {
        QFETCH(QString, message);
        QFETCH(WatchlistStatus, status);
        QFETCH(std::optional<QString>, expected);
        QCOMPARE(WatchlistItem::explanation(message, status, english, now), expected);
    }

    void explainMessageComparesExactly()
    {
        QCOMPARE(WatchlistItem::explainMessage(SearchTimeout::message + u" "_s, english, now),
                 std::nullopt);
        WatchlistItem item;
        item.status = WatchlistStatus::failed;
        QCOMPARE(item.statusExplanation(english, now),
                 u"Something went wrong with this release. It will be tried again."_s);
    }

    void releaseWaitLines()
    {
        const QDateTime may1(QDate(2026, 5, 1), QTime(0, 0), QTimeZone::utc());
        QCOMPARE(ReleaseWait::notReleasedMessage(may1, now),
                 u"Not released yet, expected 2026-05-01"_s);
        QCOMPARE(ReleaseWait::notReleasedMessage(now, now), u"Not released yet"_s);
        QCOMPARE(ReleaseWait::notReleasedMessage(std::nullopt, now), u"Not released yet"_s);
        QCOMPARE(ReleaseWait::notAiredMessage(may1, now),
                 u"Not aired yet, first episode 2026-05-01"_s);
        QCOMPARE(ReleaseWait::notAiredMessage(now.addDays(-1), now), u"Not aired yet"_s);

        QVERIFY(ReleaseWait::isReleaseWait(u"Not aired yet, first episode whenever"_s));
        QVERIFY(ReleaseWait::isReleaseWait(u"Not released yet"_s));
        QVERIFY(!ReleaseWait::isReleaseWait(u"Not released yet."_s));
        QVERIFY(!ReleaseWait::isReleaseWait(std::nullopt));
    }

    void rejectionGroups_data()
    {
        QTest::addColumn<QString>("reasons");
        QTest::addColumn<std::optional<ReleaseCountReason::RejectionGroup>>("dominant");
        using G = ReleaseCountReason::RejectionGroup;
        using OG = std::optional<G>;
        QTest::newRow("toxic without detail is not counted") << u"toxicScore=6"_s << OG();
        QTest::newRow("toxic foreign audio")
            << u"toxicScore=6 (Foreign audio, other)"_s << OG(G::language);
        QTest::newRow("toxic low score") << u"toxicScore=6 (low score)"_s << OG(G::quality);
        QTest::newRow("toxic, only the first part counts")
            << u"toxicScore=6 (low score, english)"_s << OG(G::quality);
        QTest::newRow("other title keys add up")
            << u"wrongTitle=2 unidentified=2 seasonPack=2"_s << OG(G::otherTitle);
        QTest::newRow("unknown keys are not counted") << u"madeUp=9"_s << OG();
        QTest::newRow("seed and quality") << u"lowSeed=6 wrongLanguage=2"_s << OG(G::quality);
    }

    void rejectionGroups()
    {
        QFETCH(QString, reasons);
        QFETCH(std::optional<ReleaseCountReason::RejectionGroup>, dominant);
        QCOMPARE(ReleaseCountReason::dominantGroup(
                     ReleaseCountReason::radarrNoneUsableMessage(10, reasons)),
                 dominant);
    }

    void breakdownCounts()
    {
        using G = ReleaseCountReason::RejectionGroup;
        const auto counts =
            ReleaseCountReason::breakdown(ReleaseCountReason::radarrNoneUsableMessage(
                10, u"lowSeed=3 qualityMismatch=2 wrongLanguage=1 toxicScore=4 (dub)"_s));
        QVERIFY(counts);
        QCOMPARE(counts->found, 10);
        QCOMPARE(counts->seedOrQualityRejections, 5);
        QCOMPARE(counts->shares,
                 (QList<ReleaseCountReason::Share> {{G::language, 5, 10}, {G::quality, 5, 10}}));

        QCOMPARE(ReleaseCountReason::breakdown(
                     ReleaseCountReason::radarrNoneUsableMessage(0, u"lowSeed=3"_s)),
                 std::nullopt);
        QCOMPARE(ReleaseCountReason::breakdown(u"Sonarr found 3 release(s), none usable"_s),
                 std::nullopt);
        // Counts far past 64 bits read as 0 instead of overflowing.
        const auto huge = ReleaseCountReason::breakdown(ReleaseCountReason::radarrNoneUsableMessage(
            10, u"lowSeed=99999999999999999999999 lowSeed=9223372036854775807 lowSeed=5"_s));
        QVERIFY(huge);
        QCOMPARE(huge->seedOrQualityRejections, std::numeric_limits<qint64>::max());
    }

    void allowsBestAvailable_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("allowed");
        const QString sixLowSeed =
            ReleaseCountReason::radarrNoneUsableMessage(10, u"lowSeed=6 wrongLanguage=2"_s);
        QTest::newRow("six of ten seed rejections") << sixLowSeed << true;
        QTest::newRow("five of ten")
            << ReleaseCountReason::radarrNoneUsableMessage(10, u"lowSeed=5 wrongLanguage=2"_s)
            << false;
        QTest::newRow("seed and quality add up")
            << ReleaseCountReason::radarrNoneUsableMessage(10, u"lowSeed=3 qualityMismatch=3"_s)
            << true;
        QTest::newRow("other quality keys do not")
            << ReleaseCountReason::radarrNoneUsableMessage(10, u"tooSmall=9"_s) << false;
        QTest::newRow("radarr none qualified")
            << ReleaseCountReason::radarrNoneQualifiedMessage(4) << true;
        QTest::newRow("sonarr none passed")
            << ReleaseCountReason::sonarrEvaluatedMessage(4, u"S01E01"_s, 0) << true;
        QTest::newRow("sonarr one passed")
            << ReleaseCountReason::sonarrEvaluatedMessage(4, u"S01E01"_s, 1) << false;
        QTest::newRow("behind a removal notice") << stalledMarker(60, sixLowSeed) << true;
        QTest::newRow("removal notice alone") << stalledMarker(60, std::nullopt) << false;
    }

    void allowsBestAvailable()
    {
        QFETCH(QString, line);
        QFETCH(bool, allowed);
        QCOMPARE(ReleaseCountReason::allowsBestAvailable(line), allowed);
    }

    void canRequestBestAvailable()
    {
        WatchlistItem item;
        item.status = WatchlistStatus::requested;
        item.errorMessage = ReleaseCountReason::radarrNoneQualifiedMessage(4);
        QVERIFY(item.canRequestBestAvailable(now));
        item.bestAvailableRequestedAt = now.addSecs(-3600);
        QVERIFY(!item.canRequestBestAvailable(now));
        item.bestAvailableRequestedAt = now.addSecs(-86400);
        QVERIFY(item.canRequestBestAvailable(now));
        item.status = WatchlistStatus::downloading;
        QVERIFY(!item.canRequestBestAvailable(now));
    }

    void waitingForSearch_data()
    {
        QTest::addColumn<std::optional<QString>>("line");
        QTest::addColumn<bool>("awaiting");
        QTest::addColumn<bool>("timeoutMayReplace");
        using O = std::optional<QString>;
        QTest::newRow("absent") << O() << true << true;
        QTest::newRow("blank") << O(u" \n"_s) << true << true;
        QTest::newRow("no indexer, no title")
            << O(ReleaseCountReason::noIndexerMessage(std::nullopt)) << true << true;
        QTest::newRow("radarr none usable")
            << O(ReleaseCountReason::radarrNoneUsableMessage(3, u"lowSeed=1"_s)) << true << true;
        QTest::newRow("timeout") << O(SearchTimeout::message + u" "_s) << false << true;
        QTest::newRow("timeout behind a notice")
            << O(stalledMarker(60, SearchTimeout::message)) << false << true;
        QTest::newRow("notice alone") << O(stalledMarker(60, std::nullopt)) << true << true;
        QTest::newRow("notice before a failure")
            << O(stalledMarker(60, DownloadFailure::releaseFailedText(2))) << false << false;
        QTest::newRow("download failure")
            << O(DownloadFailure::releaseFailedText(2)) << false << false;
    }

    void waitingForSearch()
    {
        QFETCH(std::optional<QString>, line);
        QFETCH(bool, awaiting);
        QFETCH(bool, timeoutMayReplace);
        QCOMPARE(ReleaseCountReason::isAwaitingRelease(line), awaiting);
        QCOMPARE(SearchTimeout::isTimeoutMessage(line), timeoutMayReplace);
    }

    // Status lines come back from the backend; notices nested deeper than any line we write are
    // read as no notice at all, and whatever the depth nothing recurses.
    void deeplyNestedRemovalNotices_data()
    {
        QTest::addColumn<int>("depth");
        QTest::addColumn<bool>("readAsNotice");
        QTest::newRow("as deep as fits in a line") << 80 << true;
        QTest::newRow("ten thousand deep") << 10000 << false;
    }

    void deeplyNestedRemovalNotices()
    {
        QFETCH(int, depth);
        QFETCH(bool, readAsNotice);
        // "Release removed: stalled; at <now>; then: " over and over, then the innermost text.
        const QString opening =
            ReleaseDiscardWait::marker(ReleaseDiscardPath::stalled, now, u"-"_s).chopped(1);
        const QString line =
            opening.repeated(depth) + ReleaseCountReason::noIndexerMessage(std::nullopt);

        QCOMPARE(ReleaseCountReason::isAwaitingRelease(line), readAsNotice);
        QCOMPARE(SearchTimeout::isTimeoutMessage(line), readAsNotice);
        QVERIFY(!ReleaseCountReason::allowsBestAvailable(line));
        const std::optional<QString> explained =
            WatchlistItem::explanation(line, WatchlistStatus::requested, english, now);
        QCOMPARE(explained.has_value(), readAsNotice);
        if (explained) {
            QCOMPARE(explained->count(stalledText), depth);
            QVERIFY(explained->endsWith(u" No releases have been found yet. Searching again "
                                        u"automatically."_s));
        }
        QCOMPARE(ReleaseDiscardWait::parse(line).has_value(), readAsNotice);
        QCOMPARE(line.size() <= ReleaseDiscardWait::maxLineLength, readAsNotice);
    }

    void removalMarkers()
    {
        using ReleaseDiscardWait::marker;
        using ReleaseDiscardWait::parse;
        const QDateTime at = QDateTime::fromMSecsSinceEpoch(1700000000900, QTimeZone::utc());
        QCOMPARE(marker(ReleaseDiscardPath::stallBudgetSpent, at, QString()),
                 u"Release removed: stallBudgetSpent; at 1700000000"_s);
        QCOMPARE(marker(ReleaseDiscardPath::hashNamed, at, u"Not aired yet"_s),
                 u"Release removed: hashNamed; at 1700000000; then: Not aired yet"_s);
        QCOMPARE(marker(ReleaseDiscardPath::stalled,
                        QDateTime::fromMSecsSinceEpoch(-1500, QTimeZone::utc()), std::nullopt),
                 u"Release removed: stalled; at -1"_s);

        const auto parsed =
            parse(u"Release removed: incomplete; at 1700000000.5; then: a; then: b"_s);
        QVERIFY(parsed);
        QVERIFY(parsed->path == ReleaseDiscardPath::incomplete);
        QCOMPARE(parsed->at, QDateTime::fromMSecsSinceEpoch(1700000000500, QTimeZone::utc()));
        QCOMPARE(parsed->then, u"a; then: b"_s);
        QCOMPARE(parse(u"Release removed: stalled; at 5"_s)->then, std::nullopt);

        for (const QString &bad :
             {u"Release removed: Stalled; at 5"_s, u"Release removed: stalled; at soon"_s,
              u"Release removed: stalled; at inf"_s, u"Release removed: stalled; at  5"_s,
              u"Release removed: stalled at 5"_s, u"stalled; at 5"_s}) {
            QVERIFY2(!parse(bad), qPrintable(bad));
        }
    }

    void carryForward_data()
    {
        QTest::addColumn<std::optional<QString>>("previous");
        QTest::addColumn<QString>("newLine");
        QTest::addColumn<QString>("stored");
        using O = std::optional<QString>;
        const QString line = SearchTimeout::message;
        const QString hourOld = stalledMarker(3600, std::nullopt);
        QTest::newRow("fresh notice stays in front")
            << O(hourOld) << line << stalledMarker(3600, line);
        QTest::newRow("fresh notice replaces its old then")
            << O(stalledMarker(3600, u"older"_s)) << line << stalledMarker(3600, line);
        QTest::newRow("empty new line keeps the bare notice")
            << O(stalledMarker(3600, u"older"_s)) << QString() << hourOld;
        QTest::newRow("notice ahead of now")
            << O(stalledMarker(-60, std::nullopt)) << line << stalledMarker(-60, line);
        QTest::newRow("old notice is dropped")
            << O(stalledMarker(25 * 3600, std::nullopt)) << line << line;
        QTest::newRow("new notice wins")
            << O(hourOld) << stalledMarker(5, std::nullopt) << stalledMarker(5, std::nullopt);
        QTest::newRow("no previous") << O() << line << line;
        QTest::newRow("previous is no notice") << O(u"Not aired yet"_s) << line << line;
    }

    void carryForward()
    {
        QFETCH(std::optional<QString>, previous);
        QFETCH(QString, newLine);
        QFETCH(QString, stored);
        QCOMPARE(ReleaseDiscardWait::carryForward(previous, newLine, now), stored);
    }

    void originalLanguageRules()
    {
        using namespace OriginalLanguagePolicy;
        QCOMPARE(allowedOriginalLanguage(u" JPN "_s, u"en"_s, true, true, false), u"ja"_s);
        QCOMPARE(allowedOriginalLanguage(u"jpn"_s, u"en"_s, true, false, true), std::nullopt);
        QCOMPARE(allowedOriginalLanguage(u"fra"_s, u"en"_s, false, false, true), u"fr"_s);
        QCOMPARE(allowedOriginalLanguage(u"eng"_s, u"en"_s, false, true, true), std::nullopt);
        QCOMPARE(allowedOriginalLanguage(u" "_s, u"en"_s, false, true, true), std::nullopt);
        QCOMPARE(allowedOriginalLanguage(std::nullopt, u"en"_s, false, true, true), std::nullopt);

        QVERIFY(matches(u"zh"_s, u"cn"_s));
        QVERIFY(matches(u"yue"_s, u"cn"_s));
        QVERIFY(matches(u"ZH"_s, u"zh"_s));
        QVERIFY(!matches(u"ja"_s, u"cn"_s));

        WatchlistItem film;
        film.mediaType = MediaType::movie;
        film.genres = {u"Drama"_s};
        QVERIFY(usesSubtitleFallback(u"en"_s, true, u"ja"_s, film));
        QVERIFY(!usesSubtitleFallback(u"en"_s, false, u"ja"_s, film));
        QVERIFY(!usesSubtitleFallback(u"en"_s, true, u"eng"_s, film));
        QVERIFY(!usesSubtitleFallback(u"en"_s, true, std::nullopt, film));
        film.genres = {u"ANIMATION"_s};
        QVERIFY(!usesSubtitleFallback(u"en"_s, true, u"ja"_s, film));
        QVERIFY(usesSubtitleFallback(u"en"_s, true, u"fr"_s, film));
        film.mediaType = MediaType::anime;
        QVERIFY(!usesSubtitleFallback(u"en"_s, true, u"fr"_s, film));
    }
};

QTEST_GUILESS_MAIN(TestStatusExplanations)
#include "tst_statusexplanations.moc"
