#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QString>
#include <QUrl>
#include <QVariantMap>

// moc cannot parse the C++20 headers QCoro pulls in.
#ifndef Q_MOC_RUN
#include "platform/CancellationToken.h"

#include <qcoro/qcorotask.h>
#endif

#include <chrono>
#include <functional>
#include <optional>

namespace kivora {

class BearerTokenSource;
class KivoSettingsStore;

namespace platform {
class Clock;
class UserDefaults;
} // namespace platform

// Product-usage events, kept in memory and uploaded in signed batches to the backend while the
// user allows it. Nothing is written to disk: what is still queued when the process ends is lost.
//
// The queue holds at most 500 events, oldest first. It is flushed every 30 s, at once when 25 are
// waiting, and when the application quits. A failed upload puts its batch back in front of the
// events queued meanwhile and holds further uploads back for 30 s times 2^min(n, 6) after the
// n-th failure in a row.
//
// Each upload is signed: "X-Kivo-Signature" is HMAC-SHA256, keyed with the analytics signing key,
// over exactly the body bytes sent followed by the "X-Kivo-Timestamp" digits. Without a signing
// key nothing is sent (logged once): the upload counts as failed, so the events wait for a key.
//
// Lives on the main thread.
class AnalyticsManager : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isEnabled READ isEnabled WRITE setIsEnabled NOTIFY isEnabledChanged)

public:
    static constexpr qsizetype maxQueuedEvents = 500;
    static constexpr qsizetype flushThreshold = 25;
    static constexpr std::chrono::seconds flushInterval {30};
    // The user-defaults mirror of the synced consent, read when the device state holds none.
    static constexpr QStringView enabledDefaultsKey = u"KivoraAnalyticsEnabled";
    static constexpr QStringView batchPath = u"/v1/analytics/batch";
    static constexpr QStringView fileNameReportPath = u"/v1/analytics/report-filenames";

    // Where the user's consent is kept with the synced device state.
    class ConsentStore
    {
    public:
        virtual ~ConsentStore() = default;
        // The stored choice, or none when the user never made one.
        [[nodiscard]] virtual std::optional<bool> analyticsEnabled() const = 0;
        virtual void setAnalyticsEnabled(bool enabled) = 0;
    };

    // The rename statistics the retention event reports.
    class RenameStatisticsSource
    {
    public:
        virtual ~RenameStatisticsSource() = default;
        // None when nothing was ever renamed.
        [[nodiscard]] virtual std::optional<QDateTime> firstRenameDate() const = 0;
        [[nodiscard]] virtual qint64 totalRenames() const = 0;
    };

    // What the household snapshot event reports, as the household manager knows it.
    struct HouseholdSnapshot
    {
        // "owner" or "member" when the user's role is known.
        std::optional<QString> knownRole;
        // Whether the household manager counts this user as the owner.
        bool countsAsOwner = false;
        qint64 memberCount = 0;
        qint64 inviteCount = 0;
        qint64 acceptedInviteCount = 0;
    };

    // What the manager talks to. Unset members take the process-wide services: the system clock,
    // the account token manager, the standard user defaults, the configured backend address and
    // signing key, and the client identity.
    struct Services
    {
        platform::Clock *clock = nullptr;
        BearerTokenSource *tokens = nullptr;
        platform::UserDefaults *defaults = nullptr;
        std::function<QUrl()> baseUrl;
        std::function<QString()> signingKey;
        // "client_id", "app_version", "platform", "os_version", "build_kind".
        std::function<QVariantMap()> identity;
        // The unhashed user id the file-name report carries.
        std::function<QString()> userID;
        // The settings the snapshot and template events read.
        KivoSettingsStore *settings = nullptr;
    };

    // The process-wide manager, created on first use on the main thread. It has no consent store
    // until one is set, and without one analytics stays off.
    static AnalyticsManager &shared();

    // Reads the consent from `consent` (nullable, see setConsentStore()) and starts the flush
    // timer. `consent` and the services must outlive the manager.
    explicit AnalyticsManager(ConsentStore *consent, QObject *parent = nullptr);
    AnalyticsManager(ConsentStore *consent, Services services, QObject *parent = nullptr);
    ~AnalyticsManager() override;

    // Sets where the consent is kept and reads it again: the store's choice, else a Boolean under
    // enabledDefaultsKey, else on. Without a store analytics is off.
    void setConsentStore(ConsentStore *consent);

    [[nodiscard]] bool isEnabled() const { return m_isEnabled; }
    // Changes only this flag (views bind to it); setEnabled() also stores the choice.
    void setIsEnabled(bool enabled);
    // The user's choice from the preferences. Withdrawing consent keeps what is queued: those
    // events still go out.
    void setEnabled(bool enabled);

    // Queues one event while consent is given; at 25 queued events the call also flushes.
    QCoro::Task<> track(QString event, QJsonObject properties = {});
    // Uploads the whole queue as one batch unless uploads are held back.
    QCoro::Task<> flush();
    // (Re)starts the periodic flush: the first one comes a full interval from now.
    void startFlushTimer();
    // Sends the file names before and after a batch of renames, once; a failure is dropped.
    QCoro::Task<> reportFilenames(QList<QPair<QString, QString>> renamed);
    // Builds, signs and sends one request; true when the server answered 2xx.
    QCoro::Task<bool> uploadBatch(QString path, QJsonObject body);

    // Error text fit to leave the machine: folder paths become "[path]", e-mail addresses
    // "[email]", and more than 200 characters are cut to 200 plus "...".
    static QString sanitizeForAnalytics(const QString &text);

    // --- the event catalogue

    // At launch, in this order: launched, session start, settings snapshot, naming templates,
    // integration status, retention (from `statistics`; none reports no renames) and toggle churn.
    QCoro::Task<> runLaunchSequence(RenameStatisticsSource *statistics);

    QCoro::Task<> trackAppLaunched();
    QCoro::Task<> trackSessionStart();
    // Every reported setting as text: Booleans "true"/"false", numbers in decimal, choices by
    // their case name.
    QCoro::Task<> trackSettingsSnapshot();
    QCoro::Task<> trackNamingTemplates();
    QCoro::Task<> trackIntegrationStatus(QMap<QString, bool> integrations);
    QCoro::Task<> trackRetention(qint64 daysSinceFirstRename, qint64 totalRenames);
    // One "toggle_churn" per setting flipped twice or more within the last day; when any was
    // reported, every recorded flip is forgotten.
    QCoro::Task<> trackToggleFlips();
    // Records the end of the session, then flushes at once (subject to the back-off).
    QCoro::Task<> trackAppTerminate();
    QCoro::Task<> trackRenameSession(qint64 fileCount, qint64 successCount, qint64 failedCount,
                                     qint64 movieCount, qint64 seriesCount, qint64 animeCount,
                                     double duration, bool wasAutomatic);
    // Counts the renames for this session also while consent is withdrawn.
    QCoro::Task<> trackRenamesApplied(qint64 count);
    QCoro::Task<> trackFeatureUsed(QString feature, std::optional<QString> detail = std::nullopt);
    QCoro::Task<> trackHouseholdSnapshot(HouseholdSnapshot snapshot);
    // `type`: "created", "redeemed" or "member_removed".
    QCoro::Task<> trackHouseholdInvite(QString type);
    QCoro::Task<> trackEpisodeRequest(qint64 season, qint64 episode);
    QCoro::Task<> trackFilesProcessed(qint64 fileCount, qint64 successCount, qint64 failedCount,
                                      double duration);
    QCoro::Task<> trackUndoPerformed();
    // `errorType` names the kind of error; the message is sanitised before it leaves.
    QCoro::Task<> trackError(QString errorType, QString message, QString context);
    // Records a flip of the setting (also while consent is withdrawn), then the event.
    QCoro::Task<> trackSettingChanged(QString setting, QString value);
    // Records no flip.
    QCoro::Task<> trackSettingChanged(QString setting);
    QCoro::Task<> trackIOSSessionEnd(qint64 durationSeconds);
    QCoro::Task<> trackTabNavigation(QString from, QString to);
    QCoro::Task<> trackSearchUsed(qint64 queryLength, qint64 resultCount);
    QCoro::Task<> trackWatchlistAction(QString action, QString mediaType, QString source);
    QCoro::Task<> trackNotificationEngagement(QString action, QString category);
    QCoro::Task<> trackOnboardingCompleted(bool inviteRedeemed, bool notificationsEnabled,
                                           qint64 genresSelected);
    QCoro::Task<> trackDeepLinkActivated(QString type);

    // Notes that `setting` was changed now and forgets its flips older than a day.
    void recordToggleFlip(const QString &setting);
    // The names between braces in a naming template, left to right, duplicates kept.
    static QStringList templateTokens(const QString &namingTemplate);

    [[nodiscard]] QDateTime sessionStartDate() const { return m_sessionStartDate; }
    [[nodiscard]] qint64 sessionRenameCount() const { return m_sessionRenameCount; }

    [[nodiscard]] const QList<QJsonObject> &queuedEvents() const { return m_eventQueue; }
    [[nodiscard]] qint64 consecutiveServerFailures() const { return m_consecutiveServerFailures; }
    // How long uploads are still held back; zero when they are not.
    [[nodiscard]] std::chrono::milliseconds backoffRemaining() const;

signals:
    void isEnabledChanged();

private:
    void readConsent();
    void trimQueue();
    QCoro::Task<> flushLoop(platform::CancellationToken token);
    [[nodiscard]] QVariantMap identity() const;
    [[nodiscard]] KivoSettingsStore &settings() const;

    ConsentStore *m_consent;
    platform::Clock &m_clock;
    BearerTokenSource &m_tokens;
    platform::UserDefaults &m_defaults;
    std::function<QUrl()> m_baseUrl;
    std::function<QString()> m_signingKey;
    std::function<QVariantMap()> m_identity;
    std::function<QString()> m_userID;
    KivoSettingsStore *m_settings;

    bool m_isEnabled = false;
    QList<QJsonObject> m_eventQueue;
    std::optional<platform::CancellationSource> m_flushTimer;
    qint64 m_consecutiveServerFailures = 0;
    // On the clock's monotonic time.
    std::optional<std::chrono::nanoseconds> m_nextAttemptAt;
    bool m_missingKeyLogged = false;

    QDateTime m_sessionStartDate;
    std::chrono::nanoseconds m_sessionStart;
    qint64 m_sessionRenameCount = 0;
    // Monotonic times of each setting's flips, oldest first; memory only.
    QMap<QString, QList<std::chrono::nanoseconds>> m_toggleFlips;
};

} // namespace kivora
