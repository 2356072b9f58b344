#include "platform/ManualClock.h"
#include "platform/UserDefaults.h"
#include "renamer/processing/RecentlyViewedService.h"
#include "support/TempFolder.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

namespace kivora {

namespace {

QList<int> idsOf(const QList<RecentlyViewedItem> &items)
{
    QList<int> ids;
    for (const RecentlyViewedItem &item : items)
        ids.append(item.tmdbId);
    return ids;
}

} // namespace

class TestRecentlyViewedService : public QObject
{
    Q_OBJECT

private slots:
    void recordingAgainMovesToTheFront()
    {
        test::TempFolder folder;
        platform::UserDefaults defaults(folder.filePath(u"defaults.json"_s));
        platform::ManualClock clock;
        RecentlyViewedService service(defaults, clock);
        service.add(1, u"One"_s, MediaType::movie, u"/one.jpg"_s, 2001);
        service.add(2, u"Two"_s, MediaType::series, std::nullopt, std::nullopt);
        const QUuid firstId = service.items().last().id;
        clock.advance(5s);

        service.add(1, u"One"_s, MediaType::movie, u"/one.jpg"_s, 2001);

        QCOMPARE(idsOf(service.items()), (QList<int> {1, 2}));
        QVERIFY(service.items().first().id != firstId);
        QCOMPARE(service.items().first().viewedAt, clock.now());
    }

    // TMDB numbers films and series apart, so one number can name two unrelated titles.
    void filmAndSeriesSharingAnIdStayApart()
    {
        test::TempFolder folder;
        platform::UserDefaults defaults(folder.filePath(u"defaults.json"_s));
        platform::ManualClock clock;
        RecentlyViewedService service(defaults, clock);
        service.add(1399, u"A film"_s, MediaType::movie, std::nullopt, std::nullopt);
        service.add(1399, u"A series"_s, MediaType::series, std::nullopt, std::nullopt);
        QCOMPARE(service.items().size(), 2);

        // Series and anime share TMDB's series numbers.
        service.add(1399, u"The series as anime"_s, MediaType::anime, std::nullopt, std::nullopt);
        QCOMPARE(service.items().size(), 2);
        QCOMPARE(service.items().at(0).title, u"The series as anime"_s);
        QCOMPARE(service.items().at(1).title, u"A film"_s);
    }

    void survivesARestartAndKeepsTwenty()
    {
        test::TempFolder folder;
        platform::ManualClock clock;
        const QString path = folder.filePath(u"defaults.json"_s);
        {
            platform::UserDefaults defaults(path);
            RecentlyViewedService service(defaults, clock);
            for (int id = 1; id <= 21; ++id)
                service.add(id, u"Title %1"_s.arg(id), MediaType::movie, std::nullopt,
                            std::nullopt);
            QCOMPARE(service.items().size(), 20);
            QCOMPARE(service.items().last().tmdbId, 2);
        }
        platform::UserDefaults defaults(path);
        RecentlyViewedService service(defaults, clock);
        QCOMPARE(service.items().size(), 20);
        QCOMPARE(service.items().first().tmdbId, 21);
        QCOMPARE(service.items().first().posterPath, std::nullopt);

        const QByteArray stored = *defaults.dataValue(RecentlyViewedService::storageKey());
        QVERIFY(!stored.contains("posterPath"));
        QVERIFY(!stored.contains("year"));
    }

    void longerStoredListIsCutAtTheNextViewing()
    {
        test::TempFolder folder;
        platform::UserDefaults defaults(folder.filePath(u"defaults.json"_s));
        platform::ManualClock clock;
        QList<RecentlyViewedItem> stored;
        for (int id = 1; id <= 25; ++id)
            stored.append({QUuid::createUuid(), id, u"T"_s, MediaType::movie, {}, {}, clock.now()});
        defaults.set(RecentlyViewedService::storageKey(), json::encode(stored));

        RecentlyViewedService service(defaults, clock);
        QCOMPARE(service.items(), stored);
        service.add(99, u"New"_s, MediaType::movie, std::nullopt, std::nullopt);
        QCOMPARE(service.items().size(), 20);
        QCOMPARE(service.items().last().tmdbId, 19);
    }

    void unreadableStoredDataStartsEmptyAndIsReplaced()
    {
        test::TempFolder folder;
        platform::UserDefaults defaults(folder.filePath(u"defaults.json"_s));
        platform::ManualClock clock;
        defaults.set(RecentlyViewedService::storageKey(), QByteArray(R"([{"tmdbId":1}])"));

        RecentlyViewedService service(defaults, clock);
        QVERIFY(service.items().isEmpty());
        QCOMPARE(*defaults.dataValue(RecentlyViewedService::storageKey()),
                 QByteArray(R"([{"tmdbId":1}])"));

        service.add(7, u"Seven"_s, MediaType::series, u"/p.jpg"_s, 2020);
        const auto reread = json::decode<QList<RecentlyViewedItem>>(
            *defaults.dataValue(RecentlyViewedService::storageKey()));
        QCOMPARE(reread, service.items());
    }
};

} // namespace kivora

QTEST_GUILESS_MAIN(kivora::TestRecentlyViewedService)
#include "tst_recentlyviewedservice.moc"
