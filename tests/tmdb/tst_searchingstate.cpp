#include "platform/ManualClock.h"
#include "platform/UserDefaults.h"
#include "support/TempFolder.h"
#include "tmdb/SearchingStateManager.h"

#include <QSignalSpy>
#include <QTest>
#include <QTimeZone>

#include <memory>

using namespace kivora;
using namespace kivora::TMDB;
using namespace kivora::test;
using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

namespace {

const QUuid itemA(u"{6F1C2A4E-3B5D-4E8F-9A0B-1C2D3E4F5A6B}"_s);
const QUuid itemB(u"{0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D}"_s);
const QString itemAText = u"6F1C2A4E-3B5D-4E8F-9A0B-1C2D3E4F5A6B"_s;
const QString itemBText = u"0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D"_s;

// 2025-01-01T00:00:00Z, the manual clock's start, in seconds since the start of 2001.
constexpr double startSeconds = 757382400.0;

WatchlistItem item(const QUuid &id, WatchlistStatus status)
{
    WatchlistItem result;
    result.id = id;
    result.tmdbId = 603;
    result.status = status;
    return result;
}

} // namespace

class TestSearchingState : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempFolder> folder;
    std::unique_ptr<platform::ManualClock> clock;
    std::unique_ptr<platform::UserDefaults> defaults;
    std::unique_ptr<SearchingStateManager> manager;

    void restart()
    {
        manager.reset();
        manager = std::make_unique<SearchingStateManager>(*defaults, *clock);
    }

    QVariantMap stored(const char *key) const
    {
        return defaults->dictionaryValue(QString::fromLatin1(key)).value_or(QVariantMap {});
    }

private slots:
    void init()
    {
        folder = std::make_unique<TempFolder>();
        clock = std::make_unique<platform::ManualClock>();
        defaults =
            std::make_unique<platform::UserDefaults>(folder->filePath(u"defaults.json"_s), *clock);
        restart();
    }

    void cleanup()
    {
        manager.reset();
        // Cancelled timers end from the event loop; let each finish so its frame is freed.
        QCoreApplication::processEvents();
        defaults.reset();
    }

    // A mark is found by item and by title, where the title key tells films from series, and is
    // stored in the shared form: upper-case ids, seconds since 2001.
    void markIsFoundAndStored()
    {
        manager->markSearching(itemA, 603, MediaType::movie);
        manager->markSearching(itemB, std::nullopt, MediaType::series);

        QVERIFY(manager->isSearching(itemA));
        QVERIFY(manager->isSearching(603, false));
        QVERIFY(!manager->isSearching(603, true));
        QVERIFY(manager->isSearching(itemB));

        QCOMPARE(stored(SearchingStateManager::itemsKey),
                 (QVariantMap {{itemAText, startSeconds}, {itemBText, startSeconds}}));
        QCOMPARE(stored(SearchingStateManager::indexKey),
                 (QVariantMap {{u"movie-603"_s, itemAText}}));
    }

    // The timer ends a mark at 300 s with no call; its index entry and stored form go with it.
    void markExpiresOnItsTimer()
    {
        QSignalSpy changed(manager.get(), &SearchingStateManager::searchingItemsChanged);
        manager->markSearching(itemA, 603, MediaType::anime);
        clock->advance(299s);
        QCOMPARE(manager->searchingItems().size(), 1);
        clock->advance(1s);
        QVERIFY(manager->searchingItems().isEmpty());
        QVERIFY(!manager->isSearching(603, true));
        QCOMPARE(stored(SearchingStateManager::itemsKey), QVariantMap {});
        QCOMPARE(stored(SearchingStateManager::indexKey), QVariantMap {});
        QCOMPARE(changed.size(), 2);
    }

    // Asked when the wall clock says the mark is 300 s old (before its timer ran), the mark is
    // cleared there and then.
    void oldMarkIsClearedWhenAsked()
    {
        manager->markSearching(itemA, 603, MediaType::movie);
        clock->setNow(clock->now().addSecs(299));
        QVERIFY(manager->isSearching(itemA));
        clock->setNow(clock->now().addSecs(1));
        QVERIFY(!manager->isSearching(603, false));
        QVERIFY(manager->searchingItems().isEmpty());
        QCOMPARE(stored(SearchingStateManager::itemsKey), QVariantMap {});
    }

    // Renewing a mark replaces its timer: the first timer's deadline passes without effect.
    void renewedMarkGetsANewTimer()
    {
        manager->markSearching(itemA, std::nullopt, MediaType::movie);
        clock->advance(200s);
        manager->markSearching(itemA, std::nullopt, MediaType::movie);
        clock->advance(200s);
        QVERIFY(manager->isSearching(itemA));
        clock->advance(100s);
        QVERIFY(!manager->isSearching(itemA));
    }

    void marksSurviveARestart_data()
    {
        QTest::addColumn<qint64>("wallStep"); // seconds the wall clock moves before the restart
        QTest::addColumn<bool>("restored");
        QTest::addColumn<qint64>("remaining"); // seconds of monotonic time the mark has left

        QTest::newRow("100 s later: back for 200 s") << qint64(100) << true << qint64(200);
        QTest::newRow("400 s later: gone") << qint64(400) << false << qint64(0);
        QTest::newRow("exactly 300 s later: gone") << qint64(300) << false << qint64(0);
        QTest::newRow("clock set back 50 s: back for 350 s") << qint64(-50) << true << qint64(350);
    }

    void marksSurviveARestart()
    {
        QFETCH(qint64, wallStep);
        QFETCH(bool, restored);
        QFETCH(qint64, remaining);

        manager->markSearching(itemA, 603, MediaType::movie);
        manager.reset();
        clock->setNow(clock->now().addSecs(wallStep));
        restart();

        QCOMPARE(manager->isSearching(603, false), restored);
        QCOMPARE(stored(SearchingStateManager::itemsKey).size(), restored ? 1 : 0);
        if (!restored)
            return;
        clock->advance(std::chrono::seconds(remaining - 1));
        QVERIFY(manager->isSearching(itemA));
        clock->advance(1s);
        QVERIFY(manager->searchingItems().isEmpty());
        QCOMPARE(stored(SearchingStateManager::indexKey), QVariantMap {});
    }

    // Index keys that are bare numbers, index entries whose item has no mark left and marks under
    // a damaged id are dropped on load, and the store is rewritten without them.
    void loadDropsWhatCannotBeUsed()
    {
        const QString orphan = u"11111111-2222-4333-8444-555555555555"_s;
        defaults->set(
            QString::fromLatin1(SearchingStateManager::itemsKey),
            QVariantMap {{itemAText, startSeconds - 10}, {u"not-a-uuid"_s, startSeconds}});
        defaults->set(QString::fromLatin1(SearchingStateManager::indexKey),
                      QVariantMap {{u"603"_s, itemAText},
                                   {u"tv-1399"_s, itemAText.toLower()},
                                   {u"movie-680"_s, orphan},
                                   {u"movie-11"_s, u"{"_s + itemAText + u"}"_s}});
        restart();

        QVERIFY(manager->isSearching(1399, true));
        QVERIFY(!manager->isSearching(603, false));
        QVERIFY(!manager->isSearching(680, false));
        QVERIFY(!manager->isSearching(11, false));
        QCOMPARE(stored(SearchingStateManager::itemsKey),
                 (QVariantMap {{itemAText, startSeconds - 10}}));
        QCOMPARE(stored(SearchingStateManager::indexKey),
                 (QVariantMap {{u"tv-1399"_s, itemAText}}));
    }

    // Stored values of the wrong type are ignored whole.
    void loadIgnoresWrongTypes()
    {
        defaults->set(QString::fromLatin1(SearchingStateManager::itemsKey),
                      QVariantMap {{itemAText, startSeconds}, {itemBText, u"soon"_s}});
        restart();
        QVERIFY(manager->searchingItems().isEmpty());
    }

    void clearResolved_data()
    {
        QTest::addColumn<WatchlistStatus>("status");
        QTest::addColumn<bool>("inPlex");
        QTest::addColumn<bool>("idInSet");
        QTest::addColumn<bool>("cleared");

        QTest::newRow("requested stays") << WatchlistStatus::requested << false << false << false;
        QTest::newRow("downloading clears")
            << WatchlistStatus::downloading << false << false << true;
        QTest::newRow("organized clears") << WatchlistStatus::organized << false << false << true;
        QTest::newRow("in Plex clears") << WatchlistStatus::watchlist << true << false << true;
        QTest::newRow("film id in the set clears")
            << WatchlistStatus::requested << false << true << true;
    }

    // A call that clears nothing writes nothing.
    void clearResolved()
    {
        QFETCH(WatchlistStatus, status);
        QFETCH(bool, inPlex);
        QFETCH(bool, idInSet);
        QFETCH(bool, cleared);

        manager->markSearching(itemA, 603, MediaType::movie);
        QSignalSpy writes(defaults.get(), &platform::UserDefaults::valueChanged);
        WatchlistItem requested = item(itemA, status);
        requested.isDownloadedInPlex = inPlex;
        // The unmarked item and the series set play no part.
        const QSet<qint64> films = idInSet ? QSet<qint64> {603} : QSet<qint64> {};
        manager->clearResolved({item(itemB, WatchlistStatus::organized), requested}, films, {603});

        QCOMPARE(manager->isSearching(itemA), !cleared);
        QCOMPARE(manager->isSearching(603, false), !cleared);
        QCOMPARE(writes.isEmpty(), !cleared);
    }

    void clearingAnUnmarkedItemWritesNothing()
    {
        manager->markSearching(itemA, 603, MediaType::movie);
        QSignalSpy writes(defaults.get(), &platform::UserDefaults::valueChanged);
        manager->clearSearching(itemB);
        manager->clearSearching(603, true);
        QVERIFY(writes.isEmpty());
        manager->clearSearching(603, false);
        QVERIFY(!manager->isSearching(itemA));
        QCOMPARE(stored(SearchingStateManager::indexKey), QVariantMap {});
    }
};

QTEST_GUILESS_MAIN(TestSearchingState)
#include "tst_searchingstate.moc"
