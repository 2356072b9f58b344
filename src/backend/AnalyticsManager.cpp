#include "backend/AnalyticsManager.h"

#include "backend/AuthTokenManager.h"
#include "backend/ClientIDManager.h"
#include "backend/ProxyConfiguration.h"
#include "core/AppLogger.h"
#include "core/Json.h"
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
