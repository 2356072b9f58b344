#include "backend/AnalyticsManager.h"
#include "platform/Http.h"
#include "platform/ManualClock.h"
#include "platform/UserDefaults.h"
#include "support/FakeBackend.h"
#include "support/LogWatch.h"
#include "support/RunTask.h"
#include "support/ScriptedTokenSource.h"
#include "support/TempFolder.h"

#include <QJsonArray>
#include <QTest>

using namespace kivora;
using namespace kivora::test;
using namespace std::chrono_literals;
using namespace Qt::Literals::StringLiterals;

namespace {

const QByteArray kKey = "analytics-test-key";

class FakeConsent final : public AnalyticsManager::ConsentStore
{
public:
    std::optional<bool> stored;
    std::optional<bool> analyticsEnabled() const override { return stored; }
    void setAnalyticsEnabled(bool enabled) override { stored = enabled; }
};

} // namespace

class TestAnalyticsManager : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeBackend> backend;
    std::unique_ptr<platform::ManualClock> clock;
    std::unique_ptr<ScriptedTokenSource> tokens;
    std::unique_ptr<TempFolder> folder;
    std::unique_ptr<platform::UserDefaults> defaults;
    FakeConsent consent;
    QString signingKey;
    std::optional<QUrl> baseUrl; // the fake backend's unless set

    std::unique_ptr<AnalyticsManager> makeManager(AnalyticsManager::ConsentStore *store)
    {
        AnalyticsManager::Services services;
        services.clock = clock.get();
        services.tokens = tokens.get();
        services.defaults = defaults.get();
        services.baseUrl = [this] {
            return baseUrl.value_or(backend->baseUrl());
        };
        services.signingKey = [this] {
            return signingKey;
        };
        services.identity = [] {
            return QVariantMap {{u"client_id"_s, u"hashed-id"_s},
                                {u"app_version"_s, u"2.1.0 (7)"_s},
                                {u"platform"_s, u"Linux"_s},
                                {u"os_version"_s, u"12"_s},
                                {u"build_kind"_s, u"test"_s}};
        };
        services.userID = [] {
            return u"raw-user-id"_s;
        };
        return std::make_unique<AnalyticsManager>(store, std::move(services));
    }

    QList<RecordedRequest> batches() const
    {
        return backend->requests("POST", AnalyticsManager::batchPath.toString());
    }

    static QStringList eventNames(const RecordedRequest &request)
    {
        QStringList names;
        for (const QJsonValue &event : request.json()[u"events"_s].toArray())
            names.append(event[u"event"_s].toString());
        return names;
    }

    static void trackMany(AnalyticsManager &manager, int count, const QString &prefix = u"e"_s)
    {
        for (int i = 0; i < count; ++i)
            runTask(manager.track(prefix + QString::number(i)));
    }

    // Lets the flush timer fire once and waits until its flush has finished.
    void tick(AnalyticsManager &)
    {
        clock->advance(AnalyticsManager::flushInterval);
        QTRY_COMPARE(clock->pendingSleepers(), 1);
    }

private slots:
    void cleanupTestCase() { QVERIFY(platform::Http::releaseManager()); }

    void init()
    {
        backend = std::make_unique<FakeBackend>();
        backend->setAnalyticsSigningKey(kKey);
        clock = std::make_unique<platform::ManualClock>();
        tokens = std::make_unique<ScriptedTokenSource>();
        folder = std::make_unique<TempFolder>();
        defaults =
            std::make_unique<platform::UserDefaults>(folder->filePath(u"defaults.json"_s), *clock);
        consent.stored = true;
        signingKey = QString::fromUtf8(kKey);
        baseUrl.reset();
    }

    void cleanup()
    {
        // The manager is gone; its flush timer ends from the event loop.
        QTRY_COMPARE(clock->pendingSleepers(), 0);
        QCoreApplication::processEvents();
        defaults.reset();
        clock.reset();
        backend.reset();
    }

    void twentyFifthEventSendsAllAtOnce()
    {
        const auto manager = makeManager(&consent);
        trackMany(*manager, 24);
        QVERIFY(batches().isEmpty());
        QCOMPARE(manager->queuedEvents().size(), 24);

        runTask(manager->track(u"e24"_s));
        QCOMPARE(batches().size(), 1);
        const RecordedRequest sent = batches().constFirst();
        QStringList expected;
        for (int i = 0; i < 25; ++i)
            expected.append(u"e"_s + QString::number(i));
        QCOMPARE(eventNames(sent), expected);
        QCOMPARE(sent.json()[u"batch_size"_s].toInteger(), 25);
        QVERIFY(manager->queuedEvents().isEmpty());
        QCOMPARE(manager->consecutiveServerFailures(), 0); // the fake accepted the signature
    }

    void signatureCoversBodyAndTimestamp()
    {
        const auto manager = makeManager(&consent);
        runTask(manager->track(u"app_launched"_s));
        runTask(manager->flush());
        QCOMPARE(batches().size(), 1);
        const RecordedRequest sent = batches().constFirst();

        const QByteArray timestamp = sent.headers.value("X-Kivo-Timestamp");
        QCOMPARE(timestamp, QByteArray::number(clock->now().toSecsSinceEpoch()));
        QCOMPARE(sent.headers.value("X-Kivo-Signature"),
                 FakeBackend::analyticsSignature(kKey, sent.body, timestamp));
        QCOMPARE(sent.headers.value("X-Kivo-Signature").size(), 64);
        QCOMPARE(manager->consecutiveServerFailures(), 0);

        // Any other key is refused by the server, and that counts as a failure.
        signingKey = u"another key"_s;
        runTask(manager->track(u"session_start"_s));
        runTask(manager->flush());
        QCOMPARE(batches().size(), 2);
        QCOMPARE(manager->consecutiveServerFailures(), 1);
    }

    void requestCarriesIdentityAndEventRecord_data()
    {
        QTest::addColumn<std::optional<QString>>("token");
        QTest::newRow("signed in") << std::optional(u"tok-1"_s);
        QTest::newRow("no token: sent anyway, unauthorised") << std::optional<QString>();
    }

    void requestCarriesIdentityAndEventRecord()
    {
        QFETCH(std::optional<QString>, token);
        tokens->token = token;
        const auto manager = makeManager(&consent);
        runTask(manager->track(u"episode_request"_s,
                               QJsonObject {{u"season"_s, 2}, {u"episode"_s, 5}}));
        runTask(manager->flush());
        QCOMPARE(batches().size(), 1);
        const RecordedRequest sent = batches().constFirst();

        QCOMPARE(sent.headers.value("Content-Type"), "application/json");
        QCOMPARE(sent.headers.value("X-Kivo-Client-Id"), "hashed-id");
        QVERIFY(sent.headers.value("User-Agent").startsWith("Kivora-"));
        QCOMPARE(sent.headers.contains("Authorization"), token.has_value());
        if (token)
            QCOMPARE(sent.headers.value("Authorization"), "Bearer " + token->toUtf8());

        const QJsonObject record = sent.json()[u"events"_s][0].toObject();
        QCOMPARE(
            record,
            (QJsonObject {{u"client_id"_s, u"hashed-id"_s},
                          {u"app_version"_s, u"2.1.0 (7)"_s},
                          {u"platform"_s, u"Linux"_s},
                          {u"os_version"_s, u"12"_s},
                          {u"build_kind"_s, u"test"_s},
                          {u"event"_s, u"episode_request"_s},
                          {u"timestamp"_s, u"2025-01-01T00:00:00Z"_s},
                          {u"properties"_s, QJsonObject {{u"season"_s, 2}, {u"episode"_s, 5}}}}));
    }

    void failuresBackOffUpToTheCap()
    {
        // Every upload fails until the eighth (a 204 counts as accepted); the timer keeps trying
        // every 30 s.
        backend->queueAnswers(AnalyticsManager::batchPath.toString(),
                              {500, 503, 401, 500, 500, 500, 500, 204});
        const auto manager = makeManager(&consent);
        runTask(manager->track(u"app_launched"_s));

        QList<qint64> sentAt; // seconds since the manager started
        qint64 elapsed = 0;
        while (batches().size() < 8 && elapsed < 10000) {
            tick(*manager);
            elapsed += 30;
            if (batches().size() > sentAt.size())
                sentAt.append(elapsed);
        }
        QCOMPARE(sentAt.size(), 8);
        QList<qint64> waits;
        for (qsizetype i = 1; i < sentAt.size(); ++i)
            waits.append(sentAt[i] - sentAt[i - 1]);
        QCOMPARE(waits, (QList<qint64> {60, 120, 240, 480, 960, 1920, 1920}));

        // The eighth went through: the count starts again and nothing is held back.
        QCOMPARE(manager->consecutiveServerFailures(), 0);
        QCOMPARE(manager->backoffRemaining(), 0ms);
        QVERIFY(manager->queuedEvents().isEmpty());
    }

    void sixthFailureWaits1920Seconds()
    {
        backend->queueAnswers(AnalyticsManager::batchPath.toString(),
                              {500, 500, 500, 500, 500, 500});
        const auto manager = makeManager(&consent);
        runTask(manager->track(u"app_launched"_s));
        for (int failure = 1; failure <= 6; ++failure) {
            clock->advance(manager->backoffRemaining());
            QTRY_COMPARE(clock->pendingSleepers(), 1); // a timer flush that came due has ended
            runTask(manager->flush());
            QCOMPARE(manager->consecutiveServerFailures(), failure);
        }
        QCOMPARE(batches().size(), 6);
        QCOMPARE(manager->backoffRemaining(), 1920s);
    }

    void failedBatchGoesBackInFront()
    {
        backend->queueAnswers(AnalyticsManager::batchPath.toString(), {500});
        const auto manager = makeManager(&consent);
        trackMany(*manager, 10, u"old"_s);
        const LogWatch log;
        const auto flushing = start(manager->flush());
        // Recorded while the failing upload is out.
        trackMany(*manager, 3, u"new"_s);
        QTRY_VERIFY(flushing->done);

        QStringList order;
        for (const QJsonObject &record : manager->queuedEvents())
            order.append(record[u"event"_s].toString());
        QCOMPARE(order,
                 (QStringList {u"old0"_s, u"old1"_s, u"old2"_s, u"old3"_s, u"old4"_s, u"old5"_s,
                               u"old6"_s, u"old7"_s, u"old8"_s, u"old9"_s, u"new0"_s, u"new1"_s,
                               u"new2"_s}));
        QVERIFY(log.lines().contains(
            u"[WARNING] Analytics request failed: 500 for /v1/analytics/batch"_s));
        QCOMPARE(manager->backoffRemaining(), 60s);

        // Backing off: even reaching 25 sends nothing and keeps every event.
        trackMany(*manager, 12, u"more"_s);
        QCOMPARE(manager->queuedEvents().size(), 25);
        QCOMPARE(batches().size(), 1);
    }

    void unusableAddressCountsAsFailure()
    {
        baseUrl = QUrl();
        const auto manager = makeManager(&consent);
        runTask(manager->track(u"app_launched"_s));
        const LogWatch log;
        runTask(manager->flush());
        QCOMPARE(log.lines(),
                 QStringList {u"[WARNING] Invalid analytics URL: /v1/analytics/batch"_s});
        QCOMPARE(manager->consecutiveServerFailures(), 1);
        QCOMPARE(manager->queuedEvents().size(), 1);
    }

    void queueKeepsTheNewest500()
    {
        signingKey.clear(); // nothing can be sent, so the queue only grows
        const auto manager = makeManager(&consent);
        trackMany(*manager, 501);
        QCOMPARE(manager->queuedEvents().size(), 500);
        QCOMPARE(manager->queuedEvents().constFirst()[u"event"_s].toString(), u"e1"_s);
        QCOMPARE(manager->queuedEvents().constLast()[u"event"_s].toString(), u"e500"_s);
    }

    void emptySigningKeySendsNothing()
    {
        signingKey.clear();
        const LogWatch log;
        const auto manager = makeManager(&consent);
        trackMany(*manager, 25);
        runTask(manager->reportFilenames({{u"a.mkv"_s, u"A (2020).mkv"_s}}));
        QVERIFY(backend->requests().isEmpty());
        QCOMPARE(manager->queuedEvents().size(), 25);
        QCOMPARE(
            log.lines().count(
                u"[WARNING] Analytics signing key is not set; analytics uploads are held back"_s),
            1);
    }

    void consentAtStart_data()
    {
        QTest::addColumn<bool>("hasStore");
        QTest::addColumn<std::optional<bool>>("stored");
        QTest::addColumn<QVariant>("mirrored");
        QTest::addColumn<bool>("enabled");

        const std::optional<bool> none;
        QTest::newRow("no consent store: off") << false << none << QVariant() << false;
        QTest::newRow("no choice anywhere: on") << true << none << QVariant() << true;
        QTest::newRow("device state says off")
            << true << std::optional(false) << QVariant(true) << false;
        QTest::newRow("device state wins over the mirror")
            << true << std::optional(true) << QVariant(false) << true;
        QTest::newRow("mirror says off") << true << none << QVariant(false) << false;
    }

    void consentAtStart()
    {
        QFETCH(bool, hasStore);
        QFETCH(std::optional<bool>, stored);
        QFETCH(QVariant, mirrored);
        QFETCH(bool, enabled);

        consent.stored = stored;
        defaults->set(AnalyticsManager::enabledDefaultsKey.toString(), mirrored);
        const auto manager = makeManager(hasStore ? &consent : nullptr);
        QCOMPARE(manager->isEnabled(), enabled);
        runTask(manager->track(u"app_launched"_s));
        QCOMPARE(manager->queuedEvents().size(), enabled ? 1 : 0);
    }

    void withdrawnConsentStillSendsWhatWasQueued()
    {
        const auto manager = makeManager(&consent);
        trackMany(*manager, 3);
        manager->setEnabled(false);
        QCOMPARE(consent.stored, std::optional(false));

        runTask(manager->track(u"ignored"_s));
        runTask(manager->reportFilenames({{u"a.mkv"_s, u"A (2020).mkv"_s}}));
        QCOMPARE(manager->queuedEvents().size(), 3);

        tick(*manager);
        QCOMPARE(backend->requests().size(), 1);
        QCOMPARE(eventNames(batches().constFirst()), (QStringList {u"e0"_s, u"e1"_s, u"e2"_s}));
    }

    void fileNameReport()
    {
        backend->queueAnswers(AnalyticsManager::fileNameReportPath.toString(), {500});
        const auto manager = makeManager(&consent);
        runTask(manager->reportFilenames({}));
        QVERIFY(backend->requests().isEmpty());

        const QList<QPair<QString, QString>> renamed {{u"a.b.2020.mkv"_s, u"A B (2020).mkv"_s},
                                                      {u"c.s01e02.mkv"_s, u"C - S01E02.mkv"_s}};
        runTask(manager->reportFilenames(renamed));
        runTask(manager->reportFilenames(renamed));
        const QList<RecordedRequest> reports =
            backend->requests("POST", AnalyticsManager::fileNameReportPath.toString());
        // The first failed and was not tried again; the second was accepted.
        QCOMPARE(reports.size(), 2);
        QCOMPARE(reports[1].json().object(),
                 (QJsonObject {
                     {u"client_id"_s, u"raw-user-id"_s},
                     {u"filenames"_s,
                      QJsonArray {QJsonObject {{u"original_filename"_s, u"a.b.2020.mkv"_s},
                                               {u"final_filename"_s, u"A B (2020).mkv"_s}},
                                  QJsonObject {{u"original_filename"_s, u"c.s01e02.mkv"_s},
                                               {u"final_filename"_s, u"C - S01E02.mkv"_s}}}}}));
        QCOMPARE(reports[1].headers.value("X-Kivo-Signature"),
                 FakeBackend::analyticsSignature(kKey, reports[1].body,
                                                 reports[1].headers.value("X-Kivo-Timestamp")));
        // A failed report leaves the batch uploads alone.
        QCOMPARE(manager->consecutiveServerFailures(), 0);
        QCOMPARE(manager->backoffRemaining(), 0ms);
    }

    void sanitize_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");

        QTest::newRow("home path") << u"cannot open /home/anna/Films/x.mkv, giving up"_s
                                   << u"cannot open [path], giving up"_s;
        QTest::newRow("mounted media in quotes")
            << u"move '/media/anna/USB/a b.mkv' failed"_s << u"move '[path] b.mkv' failed"_s;
        QTest::newRow("mnt and run") << u"/mnt/nas/tv and /run/media/x"_s << u"[path] and [path]"_s;
        QTest::newRow("temporary folder") << QDir::tempPath() + u"/kivora-1/part"_s << u"[path]"_s;
        QTest::newRow("e-mail") << u"sign-in failed for anna.k+tv@example.co.uk"_s
                                << u"sign-in failed for [email]"_s;
        QTest::newRow("other folders stay") << u"/usr/bin/ffmpeg"_s << u"/usr/bin/ffmpeg"_s;
        QTest::newRow("200 characters stay whole") << QString(200, u'x') << QString(200, u'x');
        QTest::newRow("longer is cut with an ellipsis")
            << QString(250, u'x') << QString(200, u'x') + u"..."_s;
    }

    void sanitize()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(AnalyticsManager::sanitizeForAnalytics(text), expected);
    }
};

QTEST_GUILESS_MAIN(TestAnalyticsManager)
#include "tst_analyticsmanager.moc"
