#include "backend/AnalyticsManager.h"
#include "platform/Http.h"
#include "support/FakeBackend.h"
#include "support/RunTask.h"
#include "support/ScriptedTokenSource.h"
#include "support/SettingsStoreFixture.h"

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
    std::optional<bool> stored = true;
    std::optional<bool> analyticsEnabled() const override { return stored; }
    void setAnalyticsEnabled(bool enabled) override { stored = enabled; }
};

class FakeRenameStatistics final : public AnalyticsManager::RenameStatisticsSource
{
public:
    std::optional<QDateTime> first;
    qint64 total = 0;
    std::optional<QDateTime> firstRenameDate() const override { return first; }
    qint64 totalRenames() const override { return total; }
};

} // namespace

class TestAnalyticsEvents : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeBackend> backend;
    std::unique_ptr<SettingsStoreFixture> fixture;
    std::unique_ptr<ScriptedTokenSource> tokens;
    FakeConsent consent;
    std::unique_ptr<AnalyticsManager> manager;

    platform::ManualClock &clock() { return fixture->clock; }

    QStringList queuedNames() const
    {
        QStringList names;
        for (const QJsonObject &record : manager->queuedEvents())
            names.append(record[u"event"_s].toString());
        return names;
    }

    // The properties of every "toggle_churn" recorded so far, sent or still queued.
    QList<QJsonObject> churnReports() const
    {
        QList<QJsonObject> records;
        for (const RecordedRequest &sent :
             backend->requests("POST", AnalyticsManager::batchPath.toString())) {
            for (const QJsonValue &record : sent.json()[u"events"_s].toArray())
                records.append(record.toObject());
        }
        records.append(manager->queuedEvents());
        QList<QJsonObject> reports;
        for (const QJsonObject &record : std::as_const(records)) {
            if (record[u"event"_s].toString() == u"toggle_churn")
                reports.append(record[u"properties"_s].toObject());
        }
        return reports;
    }

    QJsonObject lastProperties() const
    {
        return manager->queuedEvents().constLast()[u"properties"_s].toObject();
    }

private slots:
    void cleanupTestCase() { QVERIFY(platform::Http::releaseManager()); }

    void init()
    {
        backend = std::make_unique<FakeBackend>();
        backend->setAnalyticsSigningKey(kKey);
        fixture = std::make_unique<SettingsStoreFixture>();
        fixture->start();
        tokens = std::make_unique<ScriptedTokenSource>();
        consent.stored = true;

        AnalyticsManager::Services services;
        services.clock = &clock();
        services.tokens = tokens.get();
        services.defaults = fixture->defaults.get();
        services.baseUrl = [this] {
            return backend->baseUrl();
        };
        services.signingKey = [] {
            return QString::fromUtf8(kKey);
        };
        services.identity = [] {
            return QVariantMap {{u"client_id"_s, u"hashed-id"_s}};
        };
        services.userID = [] {
            return u"raw-user-id"_s;
        };
        services.settings = fixture->store.get();
        manager = std::make_unique<AnalyticsManager>(&consent, std::move(services));
    }

    void cleanup()
    {
        manager.reset();
        QTRY_COMPARE(clock().pendingSleepers(), 0);
        QCoreApplication::processEvents();
        fixture.reset();
        backend.reset();
    }

    void launchSequenceOrder()
    {
        FakeRenameStatistics statistics;
        statistics.first = clock().now().addSecs(-(10 * 86400 + 3600));
        statistics.total = 42;
        manager->recordToggleFlip(u"isWatcherEnabled"_s);
        manager->recordToggleFlip(u"isWatcherEnabled"_s);
        runTask(manager->runLaunchSequence(&statistics));

        QCOMPARE(queuedNames(),
                 (QStringList {u"app_launched"_s, u"session_start"_s, u"settings_snapshot"_s,
                               u"template_tokens"_s, u"integration_status"_s, u"retention"_s,
                               u"toggle_churn"_s}));
        const QJsonObject retention = manager->queuedEvents()[5][u"properties"_s].toObject();
        QCOMPARE(retention,
                 (QJsonObject {{u"days_since_first_rename"_s, 10}, {u"total_renames"_s, 42}}));
        const QJsonObject integrations =
            manager->queuedEvents()[4][u"properties"_s][u"integrations"_s].toObject();
        QCOMPARE(integrations.keys(),
                 (QStringList {u"plex"_s, u"plex_destinations_mapped"_s, u"prowlarr"_s, u"radarr"_s,
                               u"sonarr"_s}));
    }

    void retentionWithoutRenames()
    {
        FakeRenameStatistics statistics;
        runTask(manager->runLaunchSequence(&statistics));
        QCOMPARE(manager->queuedEvents().constLast()[u"event"_s].toString(), u"retention"_s);
        QCOMPARE(lastProperties(),
                 (QJsonObject {{u"days_since_first_rename"_s, 0}, {u"total_renames"_s, 0}}));
    }

    void settingsSnapshot()
    {
        KivoSettingsStore &settings = *fixture->store;
        settings.setDuplicateFileHandlingPolicy(DuplicateFileHandlingPolicy::keepBoth);
        settings.setAppTheme(AppTheme::dark);
        settings.setAppDisplayMode(AppDisplayMode::menuBar);
        settings.setAutoApplyRenames(true);
        settings.setMinimumMediaDurationMinutes(12);
        runTask(manager->trackSettingsSnapshot());

        const QJsonObject snapshot = lastProperties()[u"settings"_s].toObject();
        QCOMPARE(snapshot.size(), 37);
        for (const QJsonValue &value : snapshot)
            QVERIFY(value.isString());
        QCOMPARE(snapshot[u"duplicateFileHandlingPolicy"_s].toString(), u"keepBoth"_s);
        QCOMPARE(snapshot[u"appTheme"_s].toString(), u"dark"_s);
        QCOMPARE(snapshot[u"appDisplayMode"_s].toString(), u"menuBar"_s);
        QCOMPARE(snapshot[u"colorSchemePreference"_s].toString(), u"system"_s);
        QCOMPARE(snapshot[u"autoApplyRenames"_s].toString(), u"true"_s);
        QCOMPARE(snapshot[u"launchAtLogin"_s].toString(), u"false"_s);
        QCOMPARE(snapshot[u"minimumMediaDurationMinutes"_s].toString(), u"12"_s);
    }

    void templateTokens_data()
    {
        QTest::addColumn<QString>("namingTemplate");
        QTest::addColumn<QStringList>("tokens");

        QTest::newRow("duplicates kept in order")
            << u"{title} ({year}) {title}"_s << QStringList {u"title"_s, u"year"_s, u"title"_s};
        QTest::newRow("no braces") << u"plain name"_s << QStringList {};
        QTest::newRow("empty braces are no token") << u"{}{a b}"_s << QStringList {u"a b"_s};
        QTest::newRow("unclosed brace") << u"{title"_s << QStringList {};
    }

    void templateTokens()
    {
        QFETCH(QString, namingTemplate);
        QFETCH(QStringList, tokens);
        QCOMPARE(AnalyticsManager::templateTokens(namingTemplate), tokens);
    }

    void namingTemplatesEvent()
    {
        KivoSettingsStore &settings = *fixture->store;
        settings.setMovieFilenameTemplate(u"{title} ({year}) {title}"_s);
        settings.setCustomFilenameTokens({CustomFilenameToken {QUuid::createUuid(), u"x"_s},
                                          CustomFilenameToken {QUuid::createUuid(), u"y"_s}});
        runTask(manager->trackNamingTemplates());

        const QJsonObject properties = lastProperties();
        QCOMPARE(properties[u"movie_template"_s].toString(), u"{title} ({year}) {title}"_s);
        QCOMPARE(properties[u"movie_tokens"_s].toArray(),
                 (QJsonArray {u"title"_s, u"year"_s, u"title"_s}));
        QCOMPARE(properties[u"series_template"_s].toString(), settings.seriesFilenameTemplate());
        QCOMPARE(properties[u"has_custom_tokens"_s], QJsonValue(true));
        QCOMPARE(properties[u"custom_token_count"_s].toInteger(), 2);
    }

    void toggleChurn()
    {
        // Three flips of one setting within a day; one flip of another.
        manager->recordToggleFlip(u"autoApplyRenames"_s);
        clock().advance(1h);
        manager->recordToggleFlip(u"autoApplyRenames"_s);
        runTask(manager->trackSettingChanged(u"autoApplyRenames"_s, u"true"_s));
        runTask(manager->trackSettingChanged(u"isWatcherEnabled"_s, u"false"_s));
        runTask(manager->trackToggleFlips());

        QCOMPARE(churnReports(),
                 (QList<QJsonObject> {QJsonObject {{u"toggle_name"_s, u"autoApplyRenames"_s},
                                                   {u"flip_count"_s, 3},
                                                   {u"period"_s, u"24h"_s}}}));

        // Reporting forgot every flip, the single one too: one more flip of it is no churn.
        runTask(manager->trackSettingChanged(u"isWatcherEnabled"_s, u"true"_s));
        runTask(manager->trackToggleFlips());
        QCOMPARE(churnReports().size(), 1);

        // Nothing reported, so that flip was kept; a flip a day later pushes it out.
        clock().advance(24h);
        QTRY_COMPARE(clock().pendingSleepers(), 1);
        manager->recordToggleFlip(u"isWatcherEnabled"_s);
        runTask(manager->trackToggleFlips());
        QCOMPARE(churnReports().size(), 1);

        // Without a new flip the report counts what is kept.
        clock().advance(1h);
        QTRY_COMPARE(clock().pendingSleepers(), 1);
        manager->recordToggleFlip(u"isWatcherEnabled"_s);
        clock().advance(30h);
        QTRY_COMPARE(clock().pendingSleepers(), 1);
        runTask(manager->trackToggleFlips());
        QCOMPARE(churnReports().size(), 2);
        QCOMPARE(churnReports().constLast()[u"flip_count"_s].toInteger(), 2);
    }

    void settingChangedWithoutValueRecordsNoFlip()
    {
        runTask(manager->trackSettingChanged(u"appTheme"_s));
        runTask(manager->trackSettingChanged(u"appTheme"_s));
        QCOMPARE(lastProperties(), (QJsonObject {{u"setting"_s, u"appTheme"_s}}));
        runTask(manager->trackToggleFlips());
        QCOMPARE(queuedNames(), (QStringList {u"setting_changed"_s, u"setting_changed"_s}));
    }

    void computedProperties_data()
    {
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("empty run: success rate is the integer 0")
            << QByteArray(R"("success_rate":0})");
        QTest::newRow("four files, three successes") << QByteArray(R"("success_rate":0.75})");
    }

    void computedProperties()
    {
        QFETCH(QByteArray, expected);
        if (QByteArray(QTest::currentDataTag()).startsWith("empty"))
            runTask(manager->trackFilesProcessed(0, 0, 0, 0.0));
        else
            runTask(manager->trackFilesProcessed(4, 3, 1, 2.5));
        const QByteArray properties =
            QJsonDocument(lastProperties()).toJson(QJsonDocument::Compact);
        QVERIFY2(properties.contains(expected.chopped(1)), properties.constData());
    }

    void featureDetailOnlyWhenGiven()
    {
        runTask(manager->trackFeatureUsed(u"undo"_s, u"3 files"_s));
        QCOMPARE(lastProperties(),
                 (QJsonObject {{u"feature"_s, u"undo"_s}, {u"detail"_s, u"3 files"_s}}));
        runTask(manager->trackFeatureUsed(u"rematch"_s));
        QCOMPARE(lastProperties(), (QJsonObject {{u"feature"_s, u"rematch"_s}}));
    }

    void householdRole_data()
    {
        QTest::addColumn<std::optional<QString>>("known");
        QTest::addColumn<bool>("countsAsOwner");
        QTest::addColumn<QString>("role");

        QTest::newRow("known member") << std::optional(u"member"_s) << true << u"member"_s;
        QTest::newRow("unknown, counted as owner")
            << std::optional<QString>() << true << u"owner"_s;
        QTest::newRow("unknown") << std::optional<QString>() << false << u"unknown"_s;
    }

    void householdRole()
    {
        QFETCH(std::optional<QString>, known);
        QFETCH(bool, countsAsOwner);
        QFETCH(QString, role);
        runTask(manager->trackHouseholdSnapshot({known, countsAsOwner, 3, 4, 2}));
        QCOMPARE(lastProperties(),
                 (QJsonObject {{u"role"_s, role},
                               {u"member_count"_s, 3},
                               {u"invite_count"_s, 4},
                               {u"accepted_invite_count"_s, 2}}));
    }

    void errorMessageIsSanitised()
    {
        runTask(manager->trackError(
            u"RenamerError"_s, u"cannot move /home/anna/a.mkv for anna@example.com"_s, u"apply"_s));
        QCOMPARE(lastProperties(),
                 (QJsonObject {{u"error_type"_s, u"RenamerError"_s},
                               {u"error_message"_s, u"cannot move [path] for [email]"_s},
                               {u"context"_s, u"apply"_s}}));
    }

    void terminateReportsSessionAndFlushes()
    {
        // Renames counted while analytics was off still count for the session.
        manager->setEnabled(false);
        runTask(manager->trackRenamesApplied(4));
        manager->setEnabled(true);
        runTask(manager->trackRenamesApplied(2));
        clock().advance(std::chrono::milliseconds(90'999));
        QTRY_COMPARE(clock().pendingSleepers(), 1); // the timer's own flushes are done
        backend->server().clearRequests();

        runTask(manager->trackAppTerminate());
        const QList<RecordedRequest> sent =
            backend->requests("POST", AnalyticsManager::batchPath.toString());
        QCOMPARE(sent.size(), 1);
        const QJsonObject last = sent[0].json()[u"events"_s].toArray().last().toObject();
        QCOMPARE(last[u"event"_s].toString(), u"app_terminate"_s);
        QCOMPARE(last[u"properties"_s].toObject(),
                 (QJsonObject {{u"session_duration_seconds"_s, 90}, {u"renames_in_session"_s, 6}}));
        QVERIFY(manager->queuedEvents().isEmpty());
    }

    void terminateWhileBackingOffStaysQueued()
    {
        backend->queueAnswers(AnalyticsManager::batchPath.toString(), {503});
        runTask(manager->trackAppLaunched());
        runTask(manager->flush());
        QCOMPARE(manager->consecutiveServerFailures(), 1);

        runTask(manager->trackAppTerminate());
        QCOMPARE(backend->requests("POST", AnalyticsManager::batchPath.toString()).size(), 1);
        QCOMPARE(queuedNames(), (QStringList {u"app_launched"_s, u"app_terminate"_s}));
    }
};

QTEST_GUILESS_MAIN(TestAnalyticsEvents)
#include "tst_analyticsevents.moc"
