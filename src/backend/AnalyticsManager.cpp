#include "backend/AnalyticsManager.h"

#include "backend/AuthTokenManager.h"
#include "backend/ClientIDManager.h"
#include "backend/ProxyConfiguration.h"
#include "core/AppLogger.h"
#include "core/Json.h"
#include "core/settings/KivoSettingsStore.h"
#include "core/text/VisibleText.h"
#include "platform/Clock.h"
#include "platform/Http.h"
#include "platform/UserDefaults.h"

#include <QCoreApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMessageAuthenticationCode>
#include <QPointer>
#include <QRegularExpression>

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

namespace kivora {

namespace {

// Short enough that a stalled server cannot hold an upload for long; the whole exchange still
// gets a minute.
constexpr std::chrono::milliseconds kIdleTimeout = 10s;
constexpr std::chrono::milliseconds kRequestTimeout = 60s;
constexpr qsizetype kSanitizedLength = 200;

QString userAgent()
{
    QString version = QCoreApplication::applicationVersion();
    if (version.isEmpty())
        version = u"1.0"_s;
    return u"Kivora-"_s + ClientIDManager::platformName() + u'/' + version;
}

// Folders that name the user or what the user keeps: the home folders, removable and mounted
// media, per-user runtime folders and the temporary folder.
const QRegularExpression &pathPattern()
{
    static const QRegularExpression pattern(
        [] {
            const QString rest = uR"([^\s"',]+)"_s;
            QStringList prefixes {u"/home/"_s, u"/media/"_s, u"/mnt/"_s, u"/run/"_s};
            const QString temp = QDir::tempPath() + u'/';
            if (!prefixes.contains(temp))
                prefixes.append(temp);
            QStringList alternatives;
            for (const QString &prefix : prefixes)
                alternatives.append(QRegularExpression::escape(prefix) + rest);
            return u"("_s + alternatives.join(u'|') + u")"_s;
        }(),
        QRegularExpression::UseUnicodePropertiesOption);
    return pattern;
}

QString caseName(DuplicateFileHandlingPolicy policy)
{
    switch (policy) {
    case DuplicateFileHandlingPolicy::keepBoth:
        return u"keepBoth"_s;
    case DuplicateFileHandlingPolicy::replaceIfLarger:
        return u"replaceIfLarger"_s;
    case DuplicateFileHandlingPolicy::alwaysReplace:
        return u"alwaysReplace"_s;
    }
    return {};
}

QString caseName(AppTheme theme)
{
    switch (theme) {
    case AppTheme::purple:
        return u"purple"_s;
    case AppTheme::dark:
        return u"dark"_s;
    case AppTheme::light:
        return u"light"_s;
    }
    return {};
}

QString caseName(ColorSchemePreference scheme)
{
    switch (scheme) {
    case ColorSchemePreference::system:
        return u"system"_s;
    case ColorSchemePreference::light:
        return u"light"_s;
    case ColorSchemePreference::dark:
        return u"dark"_s;
    }
    return {};
}

QString caseName(AppDisplayMode mode)
{
    switch (mode) {
    case AppDisplayMode::standard:
        return u"standard"_s;
    case AppDisplayMode::menuBar:
        return u"menuBar"_s;
    }
    return {};
}

QString settingText(bool value)
{
    return value ? u"true"_s : u"false"_s;
}

QString settingText(int value)
{
    return QString::number(value);
}

QJsonArray stringArray(const QStringList &texts)
{
    return QJsonArray::fromStringList(texts);
}

const QRegularExpression &emailPattern()
{
    static const QRegularExpression pattern(uR"([a-zA-Z0-9._%+-]+@[a-zA-Z0-9.-]+\.[a-zA-Z]{2,})"_s);
    return pattern;
}

} // namespace

AnalyticsManager &AnalyticsManager::shared()
{
    static auto *instance = new AnalyticsManager(nullptr);
    return *instance;
}

AnalyticsManager::AnalyticsManager(ConsentStore *consent, QObject *parent)
    : AnalyticsManager(consent, Services {}, parent)
{ }

AnalyticsManager::AnalyticsManager(ConsentStore *consent, Services services, QObject *parent)
    : QObject(parent)
    , m_consent(consent)
    , m_clock(services.clock ? *services.clock : platform::Clock::system())
    , m_tokens(services.tokens ? *services.tokens : AuthTokenManager::shared())
    , m_defaults(services.defaults ? *services.defaults : platform::UserDefaults::standard())
    , m_baseUrl(services.baseUrl ? std::move(services.baseUrl) : &ProxyConfiguration::baseURL)
    , m_signingKey(services.signingKey ? std::move(services.signingKey)
                                       : &ProxyConfiguration::analyticsSigningKey)
    , m_identity(services.identity ? std::move(services.identity)
                                   : [] { return ClientIDManager::shared().identityDictionary(); })
    , m_userID(services.userID ? std::move(services.userID)
                               : [] { return ClientIDManager::shared().userID(); })
    , m_settings(services.settings)
    , m_sessionStartDate(m_clock.now())
    , m_sessionStart(m_clock.monotonicNow())
{
    readConsent();
    startFlushTimer();
}

AnalyticsManager::~AnalyticsManager()
{
    if (m_flushTimer)
        m_flushTimer->cancel();
}

void AnalyticsManager::setConsentStore(ConsentStore *consent)
{
    m_consent = consent;
    readConsent();
}

void AnalyticsManager::readConsent()
{
    bool enabled = false;
    if (m_consent) {
        if (const std::optional<bool> stored = m_consent->analyticsEnabled())
            enabled = *stored;
        else
            enabled = m_defaults.boolValue(enabledDefaultsKey.toString()).value_or(true);
    }
    setIsEnabled(enabled);
}

void AnalyticsManager::setIsEnabled(bool enabled)
{
    if (m_isEnabled == enabled)
        return;
    m_isEnabled = enabled;
    emit isEnabledChanged();
}

void AnalyticsManager::setEnabled(bool enabled)
{
    setIsEnabled(enabled);
    if (m_consent)
        m_consent->setAnalyticsEnabled(enabled);
}

QVariantMap AnalyticsManager::identity() const
{
    return m_identity();
}

QCoro::Task<> AnalyticsManager::track(QString event, QJsonObject properties)
{
    if (!m_isEnabled)
        co_return;
    QJsonObject record = QJsonObject::fromVariantMap(identity());
    record.insert(u"event"_s, event);
    record.insert(u"timestamp"_s, json::formatIso8601(m_clock.now(), false));
    record.insert(u"properties"_s, properties);
    m_eventQueue.append(record);
    trimQueue();
    if (m_eventQueue.size() >= flushThreshold)
        co_await flush();
}

void AnalyticsManager::trimQueue()
{
    if (m_eventQueue.size() > maxQueuedEvents)
        m_eventQueue.remove(0, m_eventQueue.size() - maxQueuedEvents);
}

std::chrono::milliseconds AnalyticsManager::backoffRemaining() const
{
    if (!m_nextAttemptAt)
        return 0ms;
    const auto left = *m_nextAttemptAt - m_clock.monotonicNow();
    return left > 0ns ? std::chrono::ceil<std::chrono::milliseconds>(left) : 0ms;
}

QCoro::Task<> AnalyticsManager::flush()
{
    if (m_eventQueue.isEmpty() || backoffRemaining() > 0ms)
        co_return;

    QList<QJsonObject> batch;
    batch.swap(m_eventQueue);
    QJsonArray events;
    for (const QJsonObject &record : std::as_const(batch))
        events.append(record);
    const QJsonObject body {{u"events"_s, events}, {u"batch_size"_s, qint64(batch.size())}};

    QPointer self(this);
    const bool accepted = co_await uploadBatch(batchPath.toString(), body);
    if (!self)
        co_return;
    if (accepted) {
        m_consecutiveServerFailures = 0;
        m_nextAttemptAt.reset();
        co_return;
    }
    ++m_consecutiveServerFailures;
    const auto delay = flushInterval * (qint64(1) << qMin<qint64>(m_consecutiveServerFailures, 6));
    m_nextAttemptAt = m_clock.monotonicNow() + delay;
    // The batch is older than whatever was queued while it was out.
    m_eventQueue = batch + m_eventQueue;
    trimQueue();
}

void AnalyticsManager::startFlushTimer()
{
    if (m_flushTimer)
        m_flushTimer->cancel();
    m_flushTimer.emplace();
    flushLoop(m_flushTimer->token());
}

QCoro::Task<> AnalyticsManager::flushLoop(platform::CancellationToken token)
{
    QPointer self(this);
    platform::Clock &clock = m_clock;
    while (!token.isCancelled()) {
        co_await clock.sleep(flushInterval, token);
        if (!self || token.isCancelled())
            co_return;
        co_await flush();
    }
}

QCoro::Task<bool> AnalyticsManager::uploadBatch(QString path, QJsonObject body)
{
    const QString urlText = m_baseUrl().toString() + path;
    const QUrl url(urlText, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty() || url.host().isEmpty()) {
        AppLogger::shared().warning(u"Invalid analytics URL: "_s + urlText);
        co_return false;
    }

    const QString key = m_signingKey();
    if (key.isEmpty()) {
        // A signature under an empty key means nothing to the backend; keep the events instead.
        if (!m_missingKeyLogged) {
            m_missingKeyLogged = true;
            AppLogger::shared().warning(
                u"Analytics signing key is not set; analytics uploads are held back"_s);
        }
        co_return false;
    }

    // Serialised once: the signature must cover exactly the bytes that go out.
    const QByteArray bytes = QJsonDocument(body).toJson(QJsonDocument::Compact);
    const QByteArray timestamp = QByteArray::number(m_clock.now().toSecsSinceEpoch());
    const QByteArray signature = QMessageAuthenticationCode::hash(bytes + timestamp, key.toUtf8(),
                                                                  QCryptographicHash::Sha256)
                                     .toHex();

    platform::HttpRequest request;
    request.method = "POST";
    request.url = url;
    request.timeout = kIdleTimeout;
    request.totalTimeout = kRequestTimeout;
    request.headers.set("Content-Type", "application/json");
    request.headers.set("X-Kivo-Signature", signature);
    request.headers.set("X-Kivo-Timestamp", timestamp);
    request.headers.set("X-Kivo-Client-Id", identity().value(u"client_id"_s).toString().toUtf8());
    request.headers.set("User-Agent", userAgent().toUtf8());
    request.body = bytes;

    QPointer self(this);
    const std::optional<QString> token = co_await m_tokens.validToken();
    if (!self)
        co_return false;
    if (token)
        request.headers.set("Authorization", "Bearer " + token->toUtf8());

    try {
        const platform::HttpResponse response = co_await platform::Http::send(std::move(request));
        if (response.isSuccess())
            co_return true;
        AppLogger::shared().warning(
            u"Analytics request failed: %1 for %2"_s.arg(QString::number(response.status), path));
    } catch (const platform::HttpError &) {
        // Unreachable or timed out: the batch simply waits for the next try.
    }
    co_return false;
}

QCoro::Task<> AnalyticsManager::reportFilenames(QList<QPair<QString, QString>> renamed)
{
    if (!m_isEnabled || renamed.isEmpty())
        co_return;
    QJsonArray names;
    for (const auto &[original, renamedTo] : std::as_const(renamed))
        names.append(
            QJsonObject {{u"original_filename"_s, original}, {u"final_filename"_s, renamedTo}});
    const QJsonObject body {{u"client_id"_s, m_userID()}, {u"filenames"_s, names}};
    co_await uploadBatch(fileNameReportPath.toString(), body);
}

KivoSettingsStore &AnalyticsManager::settings() const
{
    return m_settings ? *m_settings : KivoSettingsStore::shared();
}

QCoro::Task<> AnalyticsManager::runLaunchSequence(RenameStatisticsSource *statistics)
{
    QPointer self(this);
    co_await trackAppLaunched();
    if (!self)
        co_return;
    co_await trackSessionStart();
    if (!self)
        co_return;
    co_await trackSettingsSnapshot();
    if (!self)
        co_return;
    co_await trackNamingTemplates();
    if (!self)
        co_return;
    co_await trackIntegrationStatus(settings().integrationStatusFlags());
    if (!self)
        co_return;
    qint64 days = 0;
    qint64 total = 0;
    if (statistics) {
        if (const std::optional<QDateTime> first = statistics->firstRenameDate())
            days = qMax<qint64>(0, first->secsTo(m_clock.now()) / 86400);
        total = statistics->totalRenames();
    }
    co_await trackRetention(days, total);
    if (!self)
        co_return;
    co_await trackToggleFlips();
}

QCoro::Task<> AnalyticsManager::trackAppLaunched()
{
    return track(u"app_launched"_s);
}

QCoro::Task<> AnalyticsManager::trackSessionStart()
{
    return track(u"session_start"_s);
}

QCoro::Task<> AnalyticsManager::trackSettingsSnapshot()
{
    const KivoSettingsStore &s = settings();
    const QList<std::pair<QString, QString>> values {
        {u"autoApplyRenames"_s, settingText(s.autoApplyRenames())},
        {u"isWatcherEnabled"_s, settingText(s.isWatcherEnabled())},
        {u"enableAnimeAirGapLogic"_s, settingText(s.enableAnimeAirGapLogic())},
        {u"airGapRemapToTMDB"_s, settingText(s.airGapRemapToTMDB())},
        {u"autoMoveMovies"_s, settingText(s.autoMoveMovies())},
        {u"autoMoveSeries"_s, settingText(s.autoMoveSeries())},
        {u"autoMoveAnime"_s, settingText(s.autoMoveAnime())},
        {u"createSeriesSubfolderForTV"_s, settingText(s.createSeriesSubfolderForTV())},
        {u"createSeasonSubfolderForTV"_s, settingText(s.createSeasonSubfolderForTV())},
        {u"createSeriesSubfolderForAnime"_s, settingText(s.createSeriesSubfolderForAnime())},
        {u"createSeasonSubfolderForAnime"_s, settingText(s.createSeasonSubfolderForAnime())},
        {u"duplicateFileHandlingPolicy"_s, caseName(s.duplicateFileHandlingPolicy())},
        {u"skipKeywordsEnabled"_s, settingText(s.skipKeywordsEnabled())},
        {u"minimumMediaDurationEnabled"_s, settingText(s.minimumMediaDurationEnabled())},
        {u"minimumMediaDurationMinutes"_s, settingText(s.minimumMediaDurationMinutes())},
        {u"deleteOldFilesEnabled"_s, settingText(s.deleteOldFilesEnabled())},
        {u"subfolderScanningEnabled"_s, settingText(s.subfolderScanningEnabled())},
        {u"subfolderCleanupEnabled"_s, settingText(s.subfolderCleanupEnabled())},
        {u"rarDetectionEnabled"_s, settingText(s.rarDetectionEnabled())},
        {u"notificationsEnabled"_s, settingText(s.notificationsEnabled())},
        {u"notifyOnSuccess"_s, settingText(s.notifyOnSuccess())},
        {u"notifyOnFailure"_s, settingText(s.notifyOnFailure())},
        {u"notifyOnAutoProcessing"_s, settingText(s.notifyOnAutoProcessing())},
        {u"dailyHighlightEnabled"_s, settingText(s.dailyHighlightEnabled())},
        {u"enableGenreSortRules"_s, settingText(s.enableGenreSortRules())},
        {u"enableMovieCategoryRules"_s, settingText(s.enableMovieCategoryRules())},
        {u"enableMovieRatingRules"_s, settingText(s.enableMovieRatingRules())},
        {u"enableNewMovieRule"_s, settingText(s.enableNewMovieRule())},
        {u"plexFeatureEnabled"_s, settingText(s.plexFeatureEnabled())},
        {u"usePlexNaming"_s, settingText(s.usePlexNaming())},
        {u"autoScanAfterMove"_s, settingText(s.autoScanAfterMove())},
        {u"autoSendToMediaServers"_s, settingText(s.autoSendToMediaServers())},
        {u"appTheme"_s, caseName(s.appTheme())},
        {u"colorSchemePreference"_s, caseName(s.colorSchemePreference())},
        {u"appDisplayMode"_s, caseName(s.appDisplayMode())},
        {u"launchAtLogin"_s, settingText(s.launchAtLogin())},
        {u"iCloudSyncEnabled"_s, settingText(s.iCloudSyncEnabled())},
    };
    QJsonObject snapshot;
    for (const auto &[key, value] : values)
        snapshot.insert(key, value);
    return track(u"settings_snapshot"_s, QJsonObject {{u"settings"_s, snapshot}});
}

QStringList AnalyticsManager::templateTokens(const QString &namingTemplate)
{
    static const QRegularExpression pattern(uR"(\{([^}]+)\})"_s);
    QStringList tokens;
    for (const QRegularExpressionMatch &match : pattern.globalMatch(namingTemplate))
        tokens.append(match.captured(1));
    return tokens;
}

QCoro::Task<> AnalyticsManager::trackNamingTemplates()
{
    const KivoSettingsStore &s = settings();
    const QString movie = s.movieFilenameTemplate();
    const QString series = s.seriesFilenameTemplate();
    const QString anime = s.animeFilenameTemplate();
    const qint64 customCount = s.customFilenameTokens().size();
    return track(u"template_tokens"_s,
                 QJsonObject {{u"movie_tokens"_s, stringArray(templateTokens(movie))},
                              {u"series_tokens"_s, stringArray(templateTokens(series))},
                              {u"anime_tokens"_s, stringArray(templateTokens(anime))},
                              {u"movie_template"_s, movie},
                              {u"series_template"_s, series},
                              {u"anime_template"_s, anime},
                              {u"has_custom_tokens"_s, customCount > 0},
                              {u"custom_token_count"_s, customCount}});
}

QCoro::Task<> AnalyticsManager::trackIntegrationStatus(QMap<QString, bool> integrations)
{
    QJsonObject flags;
    for (auto it = integrations.cbegin(); it != integrations.cend(); ++it)
        flags.insert(it.key(), it.value());
    return track(u"integration_status"_s, QJsonObject {{u"integrations"_s, flags}});
}

QCoro::Task<> AnalyticsManager::trackRetention(qint64 daysSinceFirstRename, qint64 totalRenames)
{
    return track(u"retention"_s,
                 QJsonObject {{u"days_since_first_rename"_s, daysSinceFirstRename},
                              {u"total_renames"_s, totalRenames}});
}

void AnalyticsManager::recordToggleFlip(const QString &setting)
{
    const std::chrono::nanoseconds now = m_clock.monotonicNow();
    QList<std::chrono::nanoseconds> &flips = m_toggleFlips[setting];
    flips.append(now);
    flips.removeIf(
        [now](std::chrono::nanoseconds flip) { return now - flip >= std::chrono::hours(24); });
}

QCoro::Task<> AnalyticsManager::trackToggleFlips()
{
    QList<QJsonObject> churn;
    for (auto it = m_toggleFlips.cbegin(); it != m_toggleFlips.cend(); ++it) {
        if (it.value().size() >= 2)
            churn.append(QJsonObject {{u"toggle_name"_s, it.key()},
                                      {u"flip_count"_s, qint64(it.value().size())},
                                      {u"period"_s, u"24h"_s}});
    }
    if (churn.isEmpty())
        co_return;
    m_toggleFlips.clear();
    const QString event = u"toggle_churn"_s;
    QPointer self(this);
    for (const QJsonObject &properties : std::as_const(churn)) {
        co_await track(event, properties);
        if (!self)
            co_return;
    }
}

QCoro::Task<> AnalyticsManager::trackAppTerminate()
{
    const auto duration =
        std::chrono::duration_cast<std::chrono::seconds>(m_clock.monotonicNow() - m_sessionStart);
    const QJsonObject properties {{u"session_duration_seconds"_s, qint64(duration.count())},
                                  {u"renames_in_session"_s, m_sessionRenameCount}};
    const QString event = u"app_terminate"_s;
    QPointer self(this);
    co_await track(event, properties);
    if (!self)
        co_return;
    co_await flush();
}

QCoro::Task<> AnalyticsManager::trackRenameSession(qint64 fileCount, qint64 successCount,
                                                   qint64 failedCount, qint64 movieCount,
                                                   qint64 seriesCount, qint64 animeCount,
                                                   double duration, bool wasAutomatic)
{
    return track(u"rename_session"_s,
                 QJsonObject {{u"file_count"_s, fileCount},
                              {u"success_count"_s, successCount},
                              {u"failed_count"_s, failedCount},
                              {u"movie_count"_s, movieCount},
                              {u"series_count"_s, seriesCount},
                              {u"anime_count"_s, animeCount},
                              {u"duration_seconds"_s, duration},
                              {u"was_automatic"_s, wasAutomatic}});
}

QCoro::Task<> AnalyticsManager::trackRenamesApplied(qint64 count)
{
    m_sessionRenameCount += count;
    return track(u"renames_applied"_s, QJsonObject {{u"count"_s, count}});
}

QCoro::Task<> AnalyticsManager::trackFeatureUsed(QString feature, std::optional<QString> detail)
{
    QJsonObject properties {{u"feature"_s, feature}};
    if (detail)
        properties.insert(u"detail"_s, *detail);
    return track(u"feature_used"_s, properties);
}

QCoro::Task<> AnalyticsManager::trackHouseholdSnapshot(HouseholdSnapshot snapshot)
{
    const QString role = snapshot.knownRole ? *snapshot.knownRole
                                            : (snapshot.countsAsOwner ? u"owner"_s : u"unknown"_s);
    return track(u"household_snapshot"_s,
                 QJsonObject {{u"role"_s, role},
                              {u"member_count"_s, snapshot.memberCount},
                              {u"invite_count"_s, snapshot.inviteCount},
                              {u"accepted_invite_count"_s, snapshot.acceptedInviteCount}});
}

QCoro::Task<> AnalyticsManager::trackHouseholdInvite(QString type)
{
    return track(u"household_invite"_s, QJsonObject {{u"type"_s, type}});
}

QCoro::Task<> AnalyticsManager::trackEpisodeRequest(qint64 season, qint64 episode)
{
    return track(u"episode_request"_s,
                 QJsonObject {{u"season"_s, season}, {u"episode"_s, episode}});
}

QCoro::Task<> AnalyticsManager::trackFilesProcessed(qint64 fileCount, qint64 successCount,
                                                    qint64 failedCount, double duration)
{
    // An empty run reports the whole number 0, not a fraction.
    const QJsonValue successRate = fileCount > 0
        ? QJsonValue(double(successCount) / double(fileCount))
        : QJsonValue(qint64(0));
    return track(u"files_processed"_s,
                 QJsonObject {{u"file_count"_s, fileCount},
                              {u"success_count"_s, successCount},
                              {u"failed_count"_s, failedCount},
                              {u"duration_seconds"_s, duration},
                              {u"success_rate"_s, successRate}});
}

QCoro::Task<> AnalyticsManager::trackUndoPerformed()
{
    return track(u"undo_performed"_s);
}

QCoro::Task<> AnalyticsManager::trackError(QString errorType, QString message, QString context)
{
    return track(u"error_occurred"_s,
                 QJsonObject {{u"error_type"_s, errorType},
                              {u"error_message"_s, sanitizeForAnalytics(message)},
                              {u"context"_s, context}});
}

QCoro::Task<> AnalyticsManager::trackSettingChanged(QString setting, QString value)
{
    recordToggleFlip(setting);
    return track(u"setting_changed"_s, QJsonObject {{u"setting"_s, setting}, {u"value"_s, value}});
}

QCoro::Task<> AnalyticsManager::trackSettingChanged(QString setting)
{
    return track(u"setting_changed"_s, QJsonObject {{u"setting"_s, setting}});
}

QCoro::Task<> AnalyticsManager::trackIOSSessionEnd(qint64 durationSeconds)
{
    return track(u"ios_session_end"_s, QJsonObject {{u"duration_seconds"_s, durationSeconds}});
}

QCoro::Task<> AnalyticsManager::trackTabNavigation(QString from, QString to)
{
    return track(u"tab_navigation"_s, QJsonObject {{u"from_tab"_s, from}, {u"to_tab"_s, to}});
}

QCoro::Task<> AnalyticsManager::trackSearchUsed(qint64 queryLength, qint64 resultCount)
{
    return track(u"search_used"_s,
                 QJsonObject {{u"query_length"_s, queryLength}, {u"result_count"_s, resultCount}});
}

QCoro::Task<> AnalyticsManager::trackWatchlistAction(QString action, QString mediaType,
                                                     QString source)
{
    return track(
        u"watchlist_action"_s,
        QJsonObject {{u"action"_s, action}, {u"media_type"_s, mediaType}, {u"source"_s, source}});
}

QCoro::Task<> AnalyticsManager::trackNotificationEngagement(QString action, QString category)
{
    return track(u"notification_engagement"_s,
                 QJsonObject {{u"action"_s, action}, {u"category"_s, category}});
}

QCoro::Task<> AnalyticsManager::trackOnboardingCompleted(bool inviteRedeemed,
                                                         bool notificationsEnabled,
                                                         qint64 genresSelected)
{
    return track(u"onboarding_completed"_s,
                 QJsonObject {{u"invite_redeemed"_s, inviteRedeemed},
                              {u"notifications_enabled"_s, notificationsEnabled},
                              {u"genres_selected"_s, genresSelected}});
}

QCoro::Task<> AnalyticsManager::trackDeepLinkActivated(QString type)
{
    return track(u"deep_link_activated"_s, QJsonObject {{u"type"_s, type}});
}

QString AnalyticsManager::sanitizeForAnalytics(const QString &text)
{
    QString result = text;
    result.replace(pathPattern(), u"[path]"_s);
    result.replace(emailPattern(), u"[email]"_s);
    if (text::graphemeCount(result) > kSanitizedLength)
        result = text::graphemePrefix(result, kSanitizedLength) + u"..."_s;
    return result;
}

} // namespace kivora
