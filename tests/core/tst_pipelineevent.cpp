#include "OptionalPrinting.h"
#include "core/models/PipelineEvent.h"
#include "support/Fixtures.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSet>
#include <QTest>
#include <QTimeZone>

using namespace kivora;
using namespace Qt::Literals::StringLiterals;

namespace {

using EventType = PipelineEvent::EventType;
using EventSource = PipelineEvent::EventSource;
using Severity = PipelineEvent::Severity;

const QDateTime now(QDate(2026, 3, 5), QTime(12, 0), QTimeZone::utc());

PipelineEvent minimalEvent()
{
    PipelineEvent event;
    event.id = QUuid(u"0b9f5c8e-7d1a-4c2b-9e3f-5a6b7c8d9e01"_s);
    event.type = EventType::statusChanged;
    event.timestamp = now;
    event.source = EventSource::macos;
    event.severity = Severity::info;
    return event;
}

QJsonObject encodeEvent(const PipelineEvent &event)
{
    return toJson(event, json::EncodeOptions {}).toObject();
}

PipelineEvent decodeEvent(const QJsonObject &object)
{
    return json::Value(object).as<PipelineEvent>();
}

} // namespace

Q_DECLARE_METATYPE(json::DecodingError::Kind)

class TestPipelineEvent : public QObject
{
    Q_OBJECT

private slots:
    void identityIsTheId()
    {
        PipelineEvent a = minimalEvent();
        PipelineEvent b = a;
        b.message = u"different"_s;
        b.severity = Severity::error;
        QVERIFY(a == b);
        QCOMPARE(QSet<PipelineEvent>({a, b}).size(), 1);
        b.id = QUuid::createUuid();
        QVERIFY(a != b);
    }

    void enumerations()
    {
        QVERIFY(isReleaseEvent(EventType::releaseGrabbed));
        QVERIFY(isReleaseEvent(EventType::releaseDiscarded));
        QVERIFY(!isReleaseEvent(EventType::episodeRequested));
        QVERIFY(json::fromRawValue<EventType>(u"episodeRequested") == EventType::episodeRequested);
        QVERIFY(!json::fromRawValue<EventType>(u"statusChange"));
        QVERIFY(!json::fromRawValue<EventSource>(u"android"));
        QCOMPARE(json::rawValue(Severity::warning), u"warning"_s);
        QVERIFY(PipelineEvent::inProgressStatuses().contains(WatchlistStatus::downloaded));
        QVERIFY(!PipelineEvent::inProgressStatuses().contains(WatchlistStatus::requested));
        QCOMPARE(PipelineEvent::failureStatuses(),
                 (QSet {WatchlistStatus::failed, WatchlistStatus::unavailable}));
    }

    void outboxForm()
    {
        PipelineEvent event = minimalEvent();
        event.shouldNotify = false;
        QCOMPARE(encodeEvent(event),
                 (QJsonObject {{u"id"_s, u"0B9F5C8E-7D1A-4C2B-9E3F-5A6B7C8D9E01"_s},
                               {u"type"_s, u"statusChanged"_s},
                               {u"timestamp"_s, 794404800.0},
                               {u"source"_s, u"macos"_s},
                               {u"severity"_s, u"info"_s}}));
        const PipelineEvent back = decodeEvent(encodeEvent(event));
        QVERIFY(back.shouldNotify);
        QCOMPARE(back.timestamp, now);

        event.watchlistItemId = QUuid::createUuid();
        event.tmdbId = 95396;
        event.oldStatus = WatchlistStatus::requested;
        event.newStatus = WatchlistStatus::downloading;
        event.message = u"line one\nline two"_s;
        event.episodeTag = u"S02E03"_s;
        event.episodeTitle = u"Who Is Alive?"_s;
        event.tmdbEpisodeTag = u"S02E04"_s;
        event.plexRatingKey = u"5521"_s;
        event.viewCount = 2;
        event.addedByUserId = u"user-7"_s;
        const QJsonObject full = encodeEvent(event);
        QCOMPARE(full.value(u"oldStatus"_s), u"requested"_s);
        QCOMPARE(full.value(u"plexRatingKey"_s), u"5521"_s);
        const PipelineEvent fullBack = decodeEvent(full);
        QCOMPARE(fullBack.watchlistItemId, event.watchlistItemId);
        QVERIFY(fullBack.newStatus == WatchlistStatus::downloading);
        QCOMPARE(fullBack.message, event.message);
        QCOMPARE(fullBack.viewCount, 2);
        QCOMPARE(encodeEvent(fullBack), full);
    }

    void outboxDecodeFailures_data()
    {
        using Kind = json::DecodingError::Kind;
        QTest::addColumn<QString>("key");
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<Kind>("kind");
        QTest::newRow("type with a letter missing")
            << u"type"_s << QJsonValue(u"statusChange"_s) << Kind::dataCorrupted;
        QTest::newRow("no timestamp")
            << u"timestamp"_s << QJsonValue(QJsonValue::Undefined) << Kind::keyNotFound;
        QTest::newRow("unknown source")
            << u"source"_s << QJsonValue(u"ios "_s) << Kind::dataCorrupted;
        QTest::newRow("null severity") << u"severity"_s << QJsonValue() << Kind::valueNotFound;
        QTest::newRow("old status of another form")
            << u"oldStatus"_s << QJsonValue(u"pending"_s) << Kind::dataCorrupted;
        QTest::newRow("tmdbId as text") << u"tmdbId"_s << QJsonValue(u"5"_s) << Kind::typeMismatch;
    }

    void outboxDecodeFailures()
    {
        QFETCH(QString, key);
        QFETCH(QJsonValue, value);
        QFETCH(json::DecodingError::Kind, kind);
        QJsonObject object = encodeEvent(minimalEvent());
        if (value.isUndefined())
            object.remove(key);
        else
            object.insert(key, value);
        try {
            decodeEvent(object);
            QFAIL("the event decoded");
        } catch (const json::DecodingError &error) {
            QCOMPARE(error.kind(), kind);
            QCOMPARE(error.path(), key);
        }
    }

    void outboxNullsAreAbsent()
    {
        QJsonObject object = encodeEvent(minimalEvent());
        object.insert(u"message"_s, QJsonValue());
        object.insert(u"newStatus"_s, QJsonValue());
        const PipelineEvent event = decodeEvent(object);
        QCOMPARE(event.message, std::nullopt);
        QVERIFY(!event.newStatus);
    }

    void backendObjectSent()
    {
        PipelineEvent event = minimalEvent();
        event.timestamp = QDateTime::fromMSecsSinceEpoch(1772712000500, QTimeZone::utc());
        event.newStatus = WatchlistStatus::requested;
        QCOMPARE(event.toBackendObject(u"device-1"_s, false),
                 (QJsonObject {{u"id"_s, u"0B9F5C8E-7D1A-4C2B-9E3F-5A6B7C8D9E01"_s},
                               {u"type"_s, u"statusChanged"_s},
                               {u"timestamp"_s, 1772712000.5},
                               {u"source"_s, u"macos"_s},
                               {u"severity"_s, u"info"_s},
                               {u"added_by_user_id"_s, u"device-1"_s},
                               {u"new_status"_s, u"requested"_s}}));

        event.addedByUserId = u"member-2"_s;
        QCOMPARE(event.toBackendObject(u"device-1"_s, true).value(u"added_by_user_id"_s),
                 u"member-2"_s);
        QCOMPARE(event.toBackendObject(std::nullopt, true).value(u"suppress_alert"_s), true);

        // Moves into an in-progress state never alert.
        event.newStatus = WatchlistStatus::downloading;
        QCOMPARE(event.toBackendObject(std::nullopt, false).value(u"suppress_alert"_s), true);
        event.newStatus = WatchlistStatus::organized;
        QVERIFY(!event.toBackendObject(std::nullopt, false).contains(u"suppress_alert"_s));
    }

    void backendObjectsRead()
    {
        const QJsonArray entries =
            test::loadJsonFixture(u"core/pipeline-events-backend.json"_s).toArray();
        QList<PipelineEvent> events;
        for (const json::Value &entry : json::Value(entries).elements()) {
            if (const auto event = PipelineEvent::fromBackendObject(entry, now))
                events.append(*event);
        }
        // Unknown source, invalid id, unknown type and a non-object are skipped.
        QCOMPARE(events.size(), 2);

        const PipelineEvent &grabbed = events.at(0);
        QCOMPARE(grabbed.id, QUuid(u"0B9F5C8E-7D1A-4C2B-9E3F-5A6B7C8D9E01"_s));
        QVERIFY(grabbed.type == EventType::releaseGrabbed);
        QVERIFY(grabbed.source == EventSource::ios);
        QCOMPARE(grabbed.timestamp,
                 QDateTime::fromMSecsSinceEpoch(1772712000500, QTimeZone::utc()));
        QVERIFY(grabbed.oldStatus == WatchlistStatus::watchlist);
        QVERIFY(grabbed.newStatus == WatchlistStatus::requested);
        QCOMPARE(grabbed.tmdbId, 95396);
        QCOMPARE(grabbed.viewCount, 2);
        QCOMPARE(grabbed.episodeTag, u"S02E03"_s);
        QCOMPARE(grabbed.addedByUserId, u"user-7"_s);
        QVERIFY(grabbed.shouldNotify);

        const PipelineEvent &sparse = events.at(1);
        QCOMPARE(sparse.timestamp, now); // no timestamp: the time of reading
        QVERIFY(sparse.newStatus == WatchlistStatus::watchlist); // unknown text
        QVERIFY(!sparse.oldStatus); // not text
        QCOMPARE(sparse.tmdbId, std::nullopt); // not a whole number
        QVERIFY(sparse.severity == Severity::warning);
    }
};

QTEST_GUILESS_MAIN(TestPipelineEvent)
#include "tst_pipelineevent.moc"
