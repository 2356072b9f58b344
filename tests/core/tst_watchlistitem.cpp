#include "OptionalPrinting.h"
#include "core/models/MediaType.h"
#include "core/models/ParsedInfo.h"
#include "core/models/WatchlistItem.h"
#include "support/Fixtures.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSet>
#include <QTest>
#include <QTimeZone>

using namespace kivora;
using namespace Qt::Literals::StringLiterals;

namespace {

const QDateTime now(QDate(2026, 3, 5), QTime(12, 0), QTimeZone::utc());

WatchlistItem sampleItem()
{
    WatchlistItem item;
    item.id = QUuid(u"6F1C2B7E-1A3D-4E55-9C7B-2B9E0F3A4D11"_s);
    item.tmdbId = 95396;
    item.title = u"Severance"_s;
    item.year = 2022;
    item.overview = u"Mark leads a team of office workers."_s;
    item.backdropPath = u"/b.jpg"_s;
    item.genres = {u"Drama"_s, u"Mystery"_s};
    item.mediaType = MediaType::series;
    item.status = WatchlistStatus::requested;
    item.dateAdded = now.addDays(-3);
    item.dateStatusChanged = now.addDays(-1);
    return item;
}

QJsonObject fixtureObject()
{
    return test::loadJsonFixture(u"core/watchlist-item.json"_s).toObject();
}

// The fixture with one key replaced, or removed when `value` is undefined.
QJsonObject fixtureWith(const QString &key, const QJsonValue &value)
{
    QJsonObject object = fixtureObject();
    if (value.isUndefined())
        object.remove(key);
    else
        object.insert(key, value);
    return object;
}

WatchlistItem decodeItem(const QJsonObject &object)
{
    return json::Value(object).as<WatchlistItem>();
}

QJsonObject encodeItem(const WatchlistItem &item)
{
    return toJson(item, json::EncodeOptions {}).toObject();
}

const QJsonValue absent(QJsonValue::Undefined);

} // namespace

Q_DECLARE_METATYPE(json::DecodingError::Kind)

class TestWatchlistItem : public QObject
{
    Q_OBJECT

private slots:
    void mediaTypes()
    {
        QVERIFY(json::fromRawValue<MediaType>(u"series") == MediaType::series);
        QVERIFY(!json::fromRawValue<MediaType>(u"Series"));
        QVERIFY(!json::fromRawValue<MediaType>(u"show"));
        QCOMPARE(mediaKey(0, true), u"tv-0"_s);
        QCOMPARE(mediaKey(603, false), u"movie-603"_s);
        QCOMPARE(mediaKey(-5, true), u"tv--5"_s);
    }

    void parsedInfoComparesEveryField()
    {
        ParsedInfo a;
        a.title = u"Show"_s;
        a.year = u"2019"_s;
        a.mediaType = MediaType::series;
        ParsedInfo b = a;
        QVERIFY(a == b);
        b.seasonFromSxxExxPattern = true;
        QVERIFY(a != b);
        b = a;
        b.releaseGroup = QString();
        QVERIFY(a != b); // empty is not absent
    }

    void statuses_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<WatchlistStatus>("status");
        QTest::newRow("raw value") << u"downloading"_s << WatchlistStatus::downloading;
        QTest::newRow("older pending") << u"pending"_s << WatchlistStatus::watchlist;
        QTest::newRow("older sentToServer") << u"sentToServer"_s << WatchlistStatus::requested;
        QTest::newRow("capitalised raw value") << u"Organized"_s << WatchlistStatus::watchlist;
        QTest::newRow("empty") << QString() << WatchlistStatus::watchlist;
    }

    void statuses()
    {
        QFETCH(QString, text);
        QFETCH(WatchlistStatus, status);
        QVERIFY(watchlistStatusFromServerValue(text) == status);
    }

    void statusTable()
    {
        QVERIFY(!json::fromRawValue<WatchlistStatus>(u"Organized"));
        QVERIFY(!json::fromRawValue<WatchlistStatus>(u"pending"));
        const QList<std::tuple<WatchlistStatus, QString, int>> rows {
            {WatchlistStatus::watchlist, u"Queued"_s, 1},
            {WatchlistStatus::requested, u"Queued"_s, 2},
            {WatchlistStatus::downloading, u"On Its Way"_s, 3},
            {WatchlistStatus::downloaded, u"On Its Way"_s, 4},
            {WatchlistStatus::processing, u"On Its Way"_s, 5},
            {WatchlistStatus::organized, u"Watchable"_s, 6},
            {WatchlistStatus::failed, u"Queued"_s, 0},
            {WatchlistStatus::unmatchable, u"Unavailable"_s, 0},
            {WatchlistStatus::skipped, u"Queued"_s, 0},
            {WatchlistStatus::unavailable, u"Unavailable"_s, 0},
        };
        for (const auto &[status, label, step] : rows) {
            QVERIFY(json::fromRawValue<WatchlistStatus>(json::rawValue(status)) == status);
            QCOMPARE(simpleLabel(status), label);
            QCOMPARE(pipelineStep(status), step);
        }
        QCOMPARE(awaitingDownloadStatuses(),
                 (QSet {WatchlistStatus::requested, WatchlistStatus::downloading}));
    }

    void equalityLeavesOutRefreshedFields()
    {
        const WatchlistItem item = sampleItem();
        WatchlistItem refreshed = item;
        refreshed.overview = u"A new synopsis."_s;
        refreshed.backdropPath.reset();
        refreshed.dateAdded = now;
        refreshed.dateStatusChanged = now;
        QVERIFY(refreshed == item);
        QCOMPARE(qHash(refreshed), qHash(item));
        // Change detection still sees them.
        QVERIFY(!refreshed.isIdentical(item));
        QVERIFY(item.isIdentical(WatchlistItem(item)));

        WatchlistItem failed = item;
        failed.errorMessage = u"Release failed after 2 attempt(s)"_s;
        QVERIFY(failed != item);
        QCOMPARE(qHash(failed), qHash(item));
        QSet<WatchlistItem> set {item, failed};
        QCOMPARE(set.size(), 2);

        WatchlistItem reordered = item;
        reordered.genres = {u"Mystery"_s, u"Drama"_s};
        QVERIFY(reordered != item);
    }

    void textComparesCanonically()
    {
        WatchlistItem composed = sampleItem();
        composed.title = u"Am\u00E9lie"_s;
        WatchlistItem decomposed = composed;
        decomposed.title = u"Ame\u0301lie"_s;
        QVERIFY(composed == decomposed);
        QVERIFY(composed.isIdentical(decomposed));
    }

    void displayTitles_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<std::optional<int>>("year");
        QTest::addColumn<std::optional<QString>>("episodeTag");
        QTest::addColumn<QString>("displayTitle");
        QTest::addColumn<QString>("withoutYear");
        using Y = std::optional<int>;
        using T = std::optional<QString>;
        QTest::newRow("episode") << u"Severance (2022)"_s << Y(2022) << T(u"S02E03"_s)
                                 << u"Severance S2, E3"_s << u"Severance"_s;
        QTest::newRow("season") << u"Severance"_s << Y() << T(u"S02"_s) << u"Severance Season 2"_s
                                << u"Severance"_s;
        QTest::newRow("film") << u"Alien"_s << Y(1979) << T() << u"Alien (1979)"_s << u"Alien"_s;
        QTest::newRow("year already in title")
            << u"Alien (1979)"_s << Y(1979) << T() << u"Alien (1979)"_s << u"Alien"_s;
        QTest::newRow("another year in title")
            << u"Dune (1984)"_s << Y(2021) << T() << u"Dune (1984) (2021)"_s << u"Dune (1984)"_s;
        QTest::newRow("no year") << u"Alien (1979)"_s << Y() << T() << u"Alien (1979)"_s
                                 << u"Alien (1979)"_s;
    }

    void displayTitles()
    {
        QFETCH(QString, title);
        QFETCH(std::optional<int>, year);
        QFETCH(std::optional<QString>, episodeTag);
        QFETCH(QString, displayTitle);
        QFETCH(QString, withoutYear);
        WatchlistItem item = sampleItem();
        item.title = title;
        item.year = year;
        item.episodeTag = episodeTag;
        QCOMPARE(item.displayTitle(), displayTitle);
        QCOMPARE(item.titleWithoutYear(), withoutYear);
    }

    void statusLabelsAndSets()
    {
        WatchlistItem item = sampleItem();
        item.status = WatchlistStatus::failed;
        QCOMPARE(item.simpleStatusLabel(), u"Queued"_s);
        item.errorMessage = u"Radarr could not be reached"_s;
        QCOMPARE(item.simpleStatusLabel(), u"Radarr could not be reached"_s);
        QVERIFY(item.isFailed() && !item.isInFlight() && !item.isOrganized());
        item.status = WatchlistStatus::processing;
        QCOMPARE(item.simpleStatusLabel(), u"On Its Way"_s);
        QVERIFY(item.isInFlight());
    }

    void activeWindows()
    {
        WatchlistItem item = sampleItem();
        QVERIFY(!item.isReGrabActive(now));
        item.reGrabRequestedAt = now.addSecs(-(24 * 3600 - 60));
        QVERIFY(item.isReGrabActive(now));
        item.reGrabRequestedAt = now.addSecs(-24 * 3600);
        QVERIFY(!item.isReGrabActive(now));
        item.reGrabRequestedAt = now.addSecs(3600); // ahead of the clock
        QVERIFY(item.isReGrabActive(now));
        item.bestAvailableRequestedAt = now.addMSecs(-(24 * 3600 * 1000 - 1));
        QVERIFY(item.isBestAvailableActive(now));
    }

    void decodesTheStoredForm()
    {
        const WatchlistItem item = decodeItem(fixtureObject());
        QCOMPARE(item.id, QUuid(u"6f1c2b7e-1a3d-4e55-9c7b-2b9e0f3a4d11"_s));
        QCOMPARE(item.tmdbId, 95396);
        QCOMPARE(item.year, 2022);
        QVERIFY(item.mediaType == MediaType::series);
        QVERIFY(item.status == WatchlistStatus::requested);
        QCOMPARE(
            item.dateAdded,
            QDateTime(QDate(2001, 1, 1), QTime(0, 0), QTimeZone::utc()).addMSecs(794000000250));
        QCOMPARE(item.alternateTitles, QStringList {u"Separación"_s});
        QCOMPARE(item.bestAvailableRequestedAt,
                 QDateTime::fromSecsSinceEpoch(978307200 + 794010800, QTimeZone::utc()));

        // What the writer writes is the stored form, key for key and value for value.
        QCOMPARE(encodeItem(item), fixtureObject());
        // and reads back identical, dates to the millisecond.
        QVERIFY(decodeItem(encodeItem(item)).isIdentical(item));
    }

    void writesOnlyWhatIsPresent()
    {
        WatchlistItem item;
        item.id = QUuid(u"{6f1c2b7e-1a3d-4e55-9c7b-2b9e0f3a4d11}"_s);
        item.tmdbId = 603;
        item.title = u"The Matrix"_s;
        item.dateAdded = now;
        item.dateStatusChanged = now;
        const QJsonObject object = encodeItem(item);
        QCOMPARE(object.keys(),
                 (QStringList {u"alternateTitles"_s, u"dateAdded"_s, u"dateStatusChanged"_s,
                               u"genres"_s, u"id"_s, u"isArrUnmonitored"_s, u"isDownloadedInPlex"_s,
                               u"mediaType"_s, u"status"_s, u"title"_s, u"tmdbId"_s}));
        QCOMPARE(object.value(u"id"_s), u"6F1C2B7E-1A3D-4E55-9C7B-2B9E0F3A4D11"_s);
        QCOMPARE(object.value(u"genres"_s), QJsonArray());
        QCOMPARE(object.value(u"dateAdded"_s).toDouble(), 794404800.0);
        QVERIFY(decodeItem(object).isIdentical(item));
    }

    void decodeFailures_data()
    {
        using Kind = json::DecodingError::Kind;
        QTest::addColumn<QString>("key");
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<Kind>("kind");
        QTest::newRow("no id") << u"id"_s << absent << Kind::keyNotFound;
        QTest::newRow("id no uuid") << u"id"_s << QJsonValue(u"6F1C2B7E"_s) << Kind::dataCorrupted;
        QTest::newRow("no tmdbId") << u"tmdbId"_s << absent << Kind::keyNotFound;
        QTest::newRow("fractional tmdbId") << u"tmdbId"_s << QJsonValue(1.5) << Kind::dataCorrupted;
        QTest::newRow("no title") << u"title"_s << absent << Kind::keyNotFound;
        QTest::newRow("null title") << u"title"_s << QJsonValue() << Kind::valueNotFound;
        QTest::newRow("capitalised mediaType")
            << u"mediaType"_s << QJsonValue(u"Series"_s) << Kind::dataCorrupted;
        QTest::newRow("mediaType show")
            << u"mediaType"_s << QJsonValue(u"show"_s) << Kind::dataCorrupted;
        QTest::newRow("no mediaType") << u"mediaType"_s << absent << Kind::keyNotFound;
        QTest::newRow("no status") << u"status"_s << absent << Kind::keyNotFound;
        QTest::newRow("status a number") << u"status"_s << QJsonValue(3) << Kind::typeMismatch;
        QTest::newRow("radarrId as text")
            << u"radarrId"_s << QJsonValue(u"7"_s) << Kind::typeMismatch;
        QTest::newRow("imdbId a number") << u"imdbId"_s << QJsonValue(5) << Kind::typeMismatch;
        QTest::newRow("errorMessage a bool")
            << u"errorMessage"_s << QJsonValue(true) << Kind::typeMismatch;
    }

    void decodeFailures()
    {
        QFETCH(QString, key);
        QFETCH(QJsonValue, value);
        QFETCH(json::DecodingError::Kind, kind);
        try {
            decodeItem(fixtureWith(key, value));
            QFAIL("the item decoded");
        } catch (const json::DecodingError &error) {
            QCOMPARE(error.kind(), kind);
            QCOMPARE(error.path(), key);
        }
    }

    void yearForms_data()
    {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<std::optional<int>>("year");
        using Y = std::optional<int>;
        QTest::newRow("number") << QJsonValue(2019) << Y(2019);
        QTest::newRow("text") << QJsonValue(u"2019"_s) << Y(2019);
        QTest::newRow("signed text") << QJsonValue(u"+2019"_s) << Y(2019);
        QTest::newRow("letter after digits") << QJsonValue(u"2019a"_s) << Y();
        QTest::newRow("blank before digits") << QJsonValue(u" 2019"_s) << Y();
        QTest::newRow("fraction") << QJsonValue(2019.5) << Y();
        QTest::newRow("bool") << QJsonValue(true) << Y();
        QTest::newRow("null") << QJsonValue() << Y();
        QTest::newRow("absent") << absent << Y();
    }

    void yearForms()
    {
        QFETCH(QJsonValue, value);
        QFETCH(std::optional<int>, year);
        QCOMPARE(decodeItem(fixtureWith(u"year"_s, value)).year, year);
    }

    void toleratedForms_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QJsonValue>("value");
        for (const QString &list : {u"genres"_s, u"alternateTitles"_s}) {
            QTest::addRow("%s null", qPrintable(list)) << list << QJsonValue();
            QTest::addRow("%s a string", qPrintable(list)) << list << QJsonValue(u"Drama"_s);
            QTest::addRow("%s absent", qPrintable(list)) << list << absent;
            QTest::addRow("%s with a number", qPrintable(list))
                << list << QJsonValue(QJsonArray {u"Drama"_s, 3});
        }
        for (const QString &flag : {u"isDownloadedInPlex"_s, u"isArrUnmonitored"_s}) {
            QTest::addRow("%s as text", qPrintable(flag)) << flag << QJsonValue(u"true"_s);
            QTest::addRow("%s absent", qPrintable(flag)) << flag << absent;
        }
        for (const QString &date : {u"reGrabRequestedAt"_s, u"bestAvailableRequestedAt"_s}) {
            QTest::addRow("%s as text", qPrintable(date)) << date << QJsonValue(u"today"_s);
            QTest::addRow("%s null", qPrintable(date)) << date << QJsonValue();
        }
    }

    // Each tolerated key gives its empty value (empty list, false, no date) and the item decodes.
    void toleratedForms()
    {
        QFETCH(QString, key);
        QFETCH(QJsonValue, value);
        const WatchlistItem item = decodeItem(fixtureWith(key, value));
        const QJsonObject written = encodeItem(item);
        const QJsonValue empty = key.startsWith(u"is"_s) ? QJsonValue(false)
            : key.endsWith(u"At"_s)                      ? absent
                                                         : QJsonValue(QJsonArray());
        QCOMPARE(written.value(key), empty);
    }

    void missingDatesAreTheTimeOfReading()
    {
        QJsonObject object = fixtureWith(u"dateAdded"_s, absent);
        object.insert(u"dateStatusChanged"_s, u"yesterday"_s);
        object.insert(u"status"_s, u"sentToServer"_s);
        object.insert(u"unknownKey"_s, 1);
        const QDateTime before = QDateTime::currentDateTimeUtc();
        const WatchlistItem item = decodeItem(object);
        const QDateTime after = QDateTime::currentDateTimeUtc();
        QVERIFY(item.dateAdded >= before && item.dateAdded <= after);
        QCOMPARE(item.dateStatusChanged, item.dateAdded);
        QVERIFY(item.status == WatchlistStatus::requested);
    }

    void resetToWatchlist()
    {
        WatchlistItem item = sampleItem();
        item.status = WatchlistStatus::failed;
        item.errorMessage = u"boom"_s;
        item.radarrId = 7;
        const WatchlistItem reset = item.resetToWatchlist(now);
        QVERIFY(reset.status == WatchlistStatus::watchlist);
        QCOMPARE(reset.errorMessage, std::nullopt);
        QCOMPARE(reset.dateStatusChanged, now);
        QCOMPARE(reset.radarrId, 7);
        QCOMPARE(reset.dateAdded, item.dateAdded);
    }
};

QTEST_GUILESS_MAIN(TestWatchlistItem)
#include "tst_watchlistitem.moc"
