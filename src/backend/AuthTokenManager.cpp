// The token store: the cached token and its validity, renewal after a refusal, the account
// session and the secret-store copy. The backend operations are in AuthTokenExchange.cpp.

#include "backend/AuthTokenManager.h"

#include "backend/ClientIDManager.h"
#include "backend/ProxyConfiguration.h"
#include "core/AppLogger.h"
#include "core/text/StrictParsing.h"
#include "platform/AppEnvironment.h"
#include "platform/Clock.h"
#include "platform/KeychainSecretStore.h"
#include "platform/NotificationCenter.h"
#include "platform/SecretStore.h"
#include "platform/TestHost.h"

#include <QPointer>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <system_error>

using namespace Qt::Literals::StringLiterals;

namespace kivora {

namespace {

// Lifetimes beyond this are taken as this, so the expiry arithmetic cannot overflow; no real
// token lives anywhere near as long.
constexpr qint64 kLongestLifetimeSeconds = 100LL * 366 * 24 * 3600;

} // namespace

AuthTokenManager &AuthTokenManager::shared()
{
    // Declared first so it is destroyed after the manager.
    static platform::KeychainSecretStore secrets;
    static AuthTokenManager instance(EndpointSource(&AuthTokenManager::configuredEndpoint),
                                     {secrets, ClientIDManager::shared(), platform::Clock::system(),
                                      AppLogger::shared(), platform::NotificationCenter::shared()});
    return instance;
}

AuthTokenManager::Endpoint AuthTokenManager::configuredEndpoint()
{
    return {ProxyConfiguration::baseURL(), ProxyConfiguration::proxyKey()};
}

AuthTokenManager::AuthTokenManager(EndpointSource endpoint, Services services, QObject *parent)
    : QObject(parent)
    , m_endpoint(std::move(endpoint))
    , m_services(services)
{ }

AuthTokenManager::AuthTokenManager(Endpoint endpoint, Services services, QObject *parent)
    : AuthTokenManager(EndpointSource([endpoint] { return endpoint; }), services, parent)
{ }

AuthTokenManager::~AuthTokenManager()
{
    m_lifetime.cancel();
}

void AuthTokenManager::setHouseholdUserIds(HouseholdUserIds provider)
{
    m_householdUserIds = std::move(provider);
}

void AuthTokenManager::setCloudTokenProvider(CloudTokenProvider provider)
{
    m_cloudTokenProvider = std::move(provider);
}

QCoro::Task<> AuthTokenManager::loadFromKeychainIfNeeded()
{
    if (m_hasLoadedFromKeychain) {
        // A load already under way: wait for it, so nobody decides on a half-filled cache.
        if (const std::shared_ptr<SharedResult<bool>> loading = m_loading)
            co_await loading->wait();
        co_return;
    }
    // Set first, so a failed read is never tried again in this process.
    m_hasLoadedFromKeychain = true;
    if (platform::isTestHost()) {
        logKeychainSkipped();
        co_return;
    }

    const auto loading = std::make_shared<SharedResult<bool>>();
    m_loading = loading;
    QPointer<AuthTokenManager> self(this);
    platform::SecretStore &secrets = m_services.secrets;
    const QString service = keychainService.toString();

    std::array<std::optional<QString>, 4> values;
    const std::array<QStringView, 4> accounts {tokenAccount, subjectAccount, refreshAccount,
                                               expiryAccount};
    for (size_t i = 0; i < accounts.size(); ++i) {
        const platform::SecretStore::ReadResult read =
            co_await secrets.read(service, accounts[i].toString());
        if (!self) {
            loading->set(true);
            co_return;
        }
        // A missing or unreadable item leaves its value absent, without a message.
        if (read.succeeded())
            values[i] = text::decodeUtf8(read.secret);
    }

    if (!m_tokenChangedSinceLoad) {
        m_cachedToken = values[0];
        m_cachedSubject = values[1];
        m_cachedExpiry = values[3] ? parseExpiry(*values[3]) : std::nullopt;
    }
    if (!m_refreshTokenChangedSinceLoad)
        m_cachedRefreshToken = values[2];
    m_loading.reset();
    loading->set(true);
}

QCoro::Task<std::optional<QString>> AuthTokenManager::validToken()
{
    QPointer<AuthTokenManager> self(this);
    co_await loadFromKeychainIfNeeded();
    if (!self)
        co_return std::nullopt;

    // A half signed-in state (an account id without its refresh token, or the other way round)
    // cannot renew anything: continue signed out.
    const std::optional<QString> accountID = m_services.identity.accountID();
    if (!platform::AppEnvironment::previewAccountSignedIn()
        && accountID.has_value() != m_cachedRefreshToken.has_value()) {
        m_services.logger.warning(
            u"Account sign-in state was incomplete — continuing signed out"_s);
        m_refreshTokenChangedSinceLoad = true;
        m_cachedRefreshToken.reset();
        deleteKeychainItem(refreshAccount.toString());
        clearCachedToken();
        if (accountID)
            clearAccountIdentity();
    }

    if (!m_cachedToken)
        co_return co_await exchangeToken();

    if (m_cachedSubject != m_services.identity.userID()) {
        m_services.logger.info(
            u"Cached token does not match the current identity — re-authenticating"_s);
        clearCachedToken();
        co_return co_await exchangeToken();
    }

    const QDateTime now = m_services.clock.now();
    // A copy: QCoro moves from a non-const lvalue handed to co_return, even from a member.
    if (m_cachedExpiry && now.addSecs(refreshBuffer.count()) < *m_cachedExpiry)
        co_return std::optional<QString>(m_cachedToken);

    if (m_cachedExpiry && now < *m_cachedExpiry) {
        // In its last minutes: renew, but keep using this one if renewing fails.
        const QString fallback = *m_cachedToken;
        if (m_cachedRefreshToken) {
            const std::optional<QString> renewed = co_await exchangeToken();
            if (!self || renewed)
                co_return renewed;
            // Read again: the exchange may have signed the account out meanwhile.
            if (m_cachedRefreshToken)
                co_return fallback;
            co_return std::nullopt;
        }
        const std::optional<QString> refreshed = co_await refreshToken(fallback);
        co_return refreshed ? refreshed : std::optional<QString>(fallback);
    }

    // Expired, or no expiry known.
    co_return co_await exchangeToken();
}

QCoro::Task<std::optional<QString>>
AuthTokenManager::renewedToken(std::optional<QString> refusedAuthorization)
{
    QPointer<AuthTokenManager> self(this);
    co_await loadFromKeychainIfNeeded();
    if (!self)
        co_return std::nullopt;
    const std::chrono::nanoseconds now = m_services.clock.monotonicNow();

    if (m_cachedToken) {
        // Someone already replaced the refused token: the newer one is the answer.
        if (refusedAuthorization != u"Bearer "_s + *m_cachedToken)
            co_return co_await validToken();
    } else if (const std::shared_ptr<SharedResult<TokenResult>> inFlight = m_inFlightTokenTask) {
        co_return co_await inFlight->wait();
    }

    // A token that was itself just obtained after a refusal and is refused again will not get
    // better by asking once more; this also stops a loop of refusals and renewals.
    if (m_lastRejectionRenewal && now - *m_lastRejectionRenewal < rejectionCooldown) {
        m_services.logger.debugIfChanged(
            u"token-rejection-cooldown"_s,
            u"A token issued within %1s was refused again — not renewing"_s.arg(
                rejectionCooldown.count()));
        co_return std::nullopt;
    }

    m_lastRejectionRenewal = now;
    clearCachedToken();
    const std::optional<QString> renewed = co_await exchangeToken();
    if (!self)
        co_return renewed;
    m_services.logger.warning(renewed ? u"Server refused the token — renewed"_s
                                      : u"Server refused the token — renewal failed"_s);
    co_return renewed;
}

QCoro::Task<std::optional<QString>> AuthTokenManager::invalidateToken()
{
    QPointer<AuthTokenManager> self(this);
    co_await loadFromKeychainIfNeeded();
    if (!self)
        co_return std::nullopt;
    m_services.logger.warning(
        u"JWT token rejected by server — clearing cache and re-authenticating"_s);
    clearCachedToken();
    co_return co_await exchangeToken();
}

void AuthTokenManager::clearCachedToken()
{
    m_tokenChangedSinceLoad = true;
    m_cachedToken.reset();
    m_cachedExpiry.reset();
    m_cachedSubject.reset();
    deleteKeychainItem(tokenAccount.toString());
    deleteKeychainItem(expiryAccount.toString());
    deleteKeychainItem(subjectAccount.toString());
}

void AuthTokenManager::storeToken(const QString &token, qint64 expiresIn,
                                  const std::optional<QString> &subject)
{
    const qint64 lifetime =
        std::clamp(expiresIn, -kLongestLifetimeSeconds, kLongestLifetimeSeconds);
    const QDateTime expiry = m_services.clock.now().addSecs(lifetime);
    m_tokenChangedSinceLoad = true;
    m_cachedToken = token;
    m_cachedExpiry = expiry;
    writeKeychainItem(tokenAccount.toString(), token);
    writeKeychainItem(expiryAccount.toString(), formatExpiry(expiry));
    if (subject) {
        m_cachedSubject = subject;
        writeKeychainItem(subjectAccount.toString(), *subject);
    }
}

void AuthTokenManager::forgetTokenAndCooldown()
{
    clearCachedToken();
    m_lastRejectionRenewal.reset();
}

QCoro::Task<> AuthTokenManager::adoptAccountSession(QString token, qint64 expiresIn,
                                                    QString accountID, QString refreshToken)
{
    QPointer<AuthTokenManager> self(this);
    co_await loadFromKeychainIfNeeded();
    if (!self)
        co_return;
    m_refreshTokenChangedSinceLoad = true;
    m_cachedRefreshToken = refreshToken;
    writeKeychainItem(refreshAccount.toString(), refreshToken);
    storeToken(token, expiresIn, accountID);
    m_consecutiveExchangeFailures = 0;
    m_exchangeBlockedUntil.reset();
}

QCoro::Task<> AuthTokenManager::forgetAccountSession()
{
    QPointer<AuthTokenManager> self(this);
    co_await loadFromKeychainIfNeeded();
    if (!self)
        co_return;
    m_refreshTokenChangedSinceLoad = true;
    m_cachedRefreshToken.reset();
    deleteKeychainItem(refreshAccount.toString());
    clearCachedToken();
}

QCoro::Task<std::optional<QString>> AuthTokenManager::currentRefreshToken()
{
    QPointer<AuthTokenManager> self(this);
    co_await loadFromKeychainIfNeeded();
    if (!self)
        co_return std::nullopt;
    co_return std::optional<QString>(m_cachedRefreshToken); // a copy: see validToken()
}

void AuthTokenManager::clearAccountIdentity()
{
    m_services.identity.setAccountID(std::nullopt);
    m_services.notifications.post(u"KivoAccountSessionEnded"_s);
}

// --- secret store

void AuthTokenManager::logKeychainSkipped()
{
    m_services.logger.infoIfChanged(u"auth-keychain-test-host"_s,
                                    u"[AuthTokenManager] Keychain skipped — test host"_s);
}

void AuthTokenManager::writeKeychainItem(const QString &account, const QString &value)
{
    if (platform::isTestHost()) {
        logKeychainSkipped();
        return;
    }
    enqueueSecretOperation({account, value.toUtf8()});
}

void AuthTokenManager::deleteKeychainItem(const QString &account)
{
    if (platform::isTestHost()) {
        logKeychainSkipped();
        return;
    }
    enqueueSecretOperation({account, std::nullopt});
}

void AuthTokenManager::enqueueSecretOperation(SecretOperation operation)
{
    m_secretOperations.push_back(std::move(operation));
    if (!m_drainingSecrets) {
        m_drainingSecrets = true;
        drainSecretOperations();
    }
}

QCoro::Task<> AuthTokenManager::drainSecretOperations()
{
    using Status = platform::SecretStore::Status;
    QPointer<AuthTokenManager> self(this);
    platform::SecretStore &secrets = m_services.secrets;
    const QString service = keychainService.toString();

    while (!m_secretOperations.empty()) {
        const SecretOperation operation = std::move(m_secretOperations.front());
        m_secretOperations.pop_front();

        if (operation.value) {
            // Update first and add when missing; when another writer added the item in between,
            // update once more.
            platform::SecretStore::Result result =
                co_await secrets.update(service, operation.account, *operation.value);
            if (self && result.status == Status::itemNotFound) {
                result = co_await secrets.add(service, operation.account, *operation.value);
                if (self && result.status == Status::duplicate)
                    result = co_await secrets.update(service, operation.account, *operation.value);
            }
            if (!self)
                co_return;
            if (!result.succeeded()) {
                m_services.logger.logIfChanged(
                    u"keychain-write-"_s + operation.account,
                    QString::number(qint32(result.status)), LogLevel::warning,
                    u"Keychain write failed for %1 (OSStatus: %2) — token cached in memory only"_s
                        .arg(operation.account, QString::number(qint32(result.status))));
            }
        } else {
            const platform::SecretStore::Result result =
                co_await secrets.remove(service, operation.account);
            if (!self)
                co_return;
            if (result.status != Status::success && result.status != Status::itemNotFound) {
                m_services.logger.debug(u"Keychain delete returned %1 for %2"_s.arg(
                    QString::number(qint32(result.status)), operation.account));
            }
        }
    }

    m_drainingSecrets = false;
    if (const std::shared_ptr<SharedResult<bool>> idle = std::exchange(m_secretsIdle, nullptr))
        idle->set(true);
}

QCoro::Task<> AuthTokenManager::waitForSecretWrites()
{
    if (!m_drainingSecrets)
        co_return;
    if (!m_secretsIdle)
        m_secretsIdle = std::make_shared<SharedResult<bool>>();
    const std::shared_ptr<SharedResult<bool>> idle = m_secretsIdle;
    co_await idle->wait();
}

// --- stored forms

QString AuthTokenManager::formatExpiry(const QDateTime &expiry)
{
    const double seconds = double(expiry.toMSecsSinceEpoch()) / 1000.0;
    char buffer[64];
    const auto [end, error] =
        std::to_chars(std::begin(buffer), std::end(buffer), seconds, std::chars_format::fixed);
    if (error != std::errc())
        return QString();
    QString text = QString::fromLatin1(buffer, end - buffer);
    if (!text.contains(u'.'))
        text += u".0"_s;
    return text;
}

std::optional<QDateTime> AuthTokenManager::parseExpiry(const QString &text)
{
    const std::optional<double> seconds = text::parseFiniteDouble(text);
    // An absurd expiry would make a token valid for ever.
    if (!seconds || std::abs(*seconds) > 1e14)
        return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(qint64(std::llround(*seconds * 1000.0)), Qt::UTC);
}

} // namespace kivora
