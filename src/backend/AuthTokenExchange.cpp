// The backend operations of AuthTokenManager: the shared device exchange with its back-off, the
// account session renewal and the token refresh.

#include "backend/AuthTokenManager.h"
#include "backend/BackendUrl.h"
#include "backend/ClientIDManager.h"
#include "core/AppLogger.h"
#include "core/Json.h"
#include "core/text/StrictParsing.h"
#include "core/text/VisibleText.h"
#include "platform/AppEnvironment.h"
#include "platform/Clock.h"
#include "platform/Http.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>

#include <algorithm>
#include <exception>
#include <system_error>

using namespace Qt::Literals::StringLiterals;

namespace kivora {

namespace {

struct TokenAnswer
{
    QString token;
    qint64 expiresIn = 0;
};

// "token" as text and "expires_in" as a whole number, or nothing.
std::optional<TokenAnswer> tokenAnswer(const json::Value &answer)
{
    if (!answer.raw().isObject())
        return std::nullopt;
    const std::optional<QString> token = answer.tryGet<QString>(u"token");
    const std::optional<qint64> expiresIn = answer.tryGet<qint64>(u"expires_in");
    if (!token || !expiresIn)
        return std::nullopt;
    return TokenAnswer {*token, *expiresIn};
}

// The answer body as JSON; throws json::DecodingError when it is not JSON.
json::Value parseAnswer(const platform::HttpResponse &response)
{
    return json::parse(response.body);
}

QString describe(const std::exception &error)
{
    return QString::fromUtf8(error.what());
}

platform::HttpRequest postRequest(const QUrl &url, const QJsonObject *body,
                                  const platform::CancellationToken &cancellation)
{
    platform::HttpRequest request;
    request.method = QByteArrayLiteral("POST");
    request.url = url;
    request.headers.set("Content-Type", "application/json");
    if (body)
        request.body = json::serialize(*body);
    // A minute without progress, and five minutes for the whole exchange however slowly it goes.
    request.timeout = std::chrono::seconds(60);
    request.totalTimeout = std::chrono::minutes(5);
    request.cancellation = cancellation;
    return request;
}

} // namespace

QUrl AuthTokenManager::endpoint(const QString &path) const
{
    return backendEndpoint(m_endpoint().baseURL, path);
}

std::optional<std::chrono::seconds>
AuthTokenManager::parseRetryAfter(const std::optional<QByteArray> &value)
{
    if (!value)
        return std::nullopt;
    // Only the delta-seconds form, blanks and tabs around it allowed; an HTTP date or any other
    // text is no pause.
    const std::optional<qint64> seconds =
        text::parseInteger(text::trimmedSpacesAndTabs(QString::fromLatin1(*value)));
    if (!seconds || *seconds < 1)
        return std::nullopt;
    return std::chrono::seconds(*seconds);
}

QCoro::Task<std::optional<QString>> AuthTokenManager::exchangeToken()
{
    // Everyone who needs a token while an exchange runs shares its answer, back-off or not.
    if (const std::shared_ptr<SharedResult<TokenResult>> inFlight = m_inFlightTokenTask)
        co_return co_await inFlight->wait();

    platform::Clock &clock = m_services.clock;
    if (m_exchangeBlockedUntil && clock.monotonicNow() < *m_exchangeBlockedUntil) {
        m_services.logger.debugIfChanged(
            u"token-exchange-backoff"_s,
            u"Token exchange backing off until %1 +0000 after %2 failure(s)"_s.arg(
                m_exchangeBlockedUntilWall.toUTC().toString(u"yyyy-MM-dd HH:mm:ss"_s),
                QString::number(m_consecutiveExchangeFailures)));
        co_return std::nullopt;
    }

    // No suspension between the test above and this store: two callers cannot both start one.
    const auto flight = std::make_shared<SharedResult<TokenResult>>();
    m_inFlightTokenTask = flight;
    m_lastExchangeRetryAfter.reset();

    QPointer<AuthTokenManager> self(this);
    TokenResult result;
    try {
        result = co_await runTokenExchange();
    } catch (const std::exception &error) {
        // Nothing below is meant to throw; should something, callers still get their answer.
        if (self)
            m_services.logger.warning(u"Token exchange error: "_s + describe(error));
    }
    if (!self) {
        flight->set(std::nullopt);
        co_return std::nullopt;
    }

    m_inFlightTokenTask.reset();
    if (result) {
        m_consecutiveExchangeFailures = 0;
        m_exchangeBlockedUntil.reset();
    } else {
        ++m_consecutiveExchangeFailures;
        const size_t step =
            size_t(std::clamp(m_consecutiveExchangeFailures, 1, int(exchangeBackoff.size())));
        std::chrono::seconds pause = exchangeBackoff[step - 1];
        if (m_lastExchangeRetryAfter && m_lastExchangeRetryAfter->count() > 0)
            pause = std::min(std::max(pause, *m_lastExchangeRetryAfter), retryAfterCap);
        m_exchangeBlockedUntil = clock.monotonicNow() + pause;
        m_exchangeBlockedUntilWall = clock.now().addSecs(pause.count());
    }
    flight->set(result);
    co_return result;
}

QCoro::Task<std::optional<QString>> AuthTokenManager::runTokenExchange()
{
    QPointer<AuthTokenManager> self(this);
    // Callers have normally loaded already; without the stored refresh token a signed-in account
    // would be exchanged as a device.
    co_await loadFromKeychainIfNeeded();
    if (!self)
        co_return std::nullopt;
    if (m_cachedRefreshToken)
        co_return co_await refreshAccountSession(*m_cachedRefreshToken);
    co_return co_await deviceTokenExchange();
}

QCoro::Task<std::optional<platform::HttpResponse>>
AuthTokenManager::sendTokenRequest(platform::HttpRequest request, QString errorLine)
{
    QPointer<AuthTokenManager> self(this);
    try {
        platform::HttpResponse response = co_await platform::Http::send(request);
        if (!self)
            co_return std::nullopt;
        co_return response;
    } catch (const platform::HttpError &error) {
        // A cancellation only comes from our own destruction: nothing to tell anyone.
        if (self && error.kind() != platform::HttpError::Kind::cancelled)
            m_services.logger.warning(errorLine + error.message());
        co_return std::nullopt;
    }
}

QCoro::Task<std::optional<QString>> AuthTokenManager::deviceTokenExchange()
{
    QPointer<AuthTokenManager> self(this);
    const QString userID = m_services.identity.userID();
    const QStringList householdIds =
        m_householdUserIds ? m_householdUserIds() : QStringList {userID};

    QJsonObject body {
        {u"user_id"_s, userID},
        {u"household_ids"_s, QJsonArray::fromStringList(householdIds)},
    };
    platform::HttpRequest request =
        postRequest(endpoint(u"v1/auth/token"_s), &body, m_lifetime.token());
    request.headers.set("X-Kivo-Proxy-Key", m_endpoint().proxyKey.toUtf8());
    const QString errorLine = u"Token exchange error: "_s;

    std::optional<platform::HttpResponse> response = co_await sendTokenRequest(request, errorLine);
    if (!self || !response)
        co_return std::nullopt;

    // The backend wants the cloud account to confirm who this is: ask for its token and send the
    // request once more with it. A second refusal is an ordinary failure.
    if (response->status == 401
        && QString::fromUtf8(response->body).contains(u"account_sign_in_required"_s)) {
        std::optional<QString> cloudToken;
        if (m_cloudTokenProvider) {
            cloudToken = co_await m_cloudTokenProvider(userID);
            if (!self)
                co_return std::nullopt;
        }
        if (cloudToken) {
            body.insert(u"cloudkit_web_auth_token"_s, *cloudToken);
            request.body = json::serialize(body);
            response = co_await sendTokenRequest(request, errorLine);
            if (!self || !response)
                co_return std::nullopt;
        }
    }
    co_return handleDeviceExchangeAnswer(*response, userID);
}

std::optional<QString>
AuthTokenManager::handleDeviceExchangeAnswer(const platform::HttpResponse &response,
                                             const QString &userID)
{
    if (!response.isSuccess()) {
        std::optional<QByteArray> retryAfter;
        if (response.headers.contains("Retry-After"))
            retryAfter = response.headers.value("Retry-After");
        m_lastExchangeRetryAfter = parseRetryAfter(retryAfter);
        m_services.logger.warning(u"Token exchange failed (HTTP %1)"_s.arg(response.status));
        return std::nullopt;
    }
    const TokenResult token = adoptIssuedToken(response, userID, u"Token exchange error: "_s, {});
    if (token)
        m_services.logger.info(u"JWT token obtained from server"_s);
    return token;
}

AuthTokenManager::TokenResult
AuthTokenManager::adoptIssuedToken(const platform::HttpResponse &response,
                                   const std::optional<QString> &subject, const QString &errorLine,
                                   const QString &missingLine)
{
    try {
        const json::Value answer = parseAnswer(response);
        const std::optional<TokenAnswer> issued = tokenAnswer(answer);
        if (!issued) {
            if (!missingLine.isEmpty())
                m_services.logger.warning(missingLine);
            return std::nullopt;
        }
        storeToken(issued->token, issued->expiresIn, subject);
        handleIdentityRetired(answer.raw().toObject());
        return issued->token;
    } catch (const json::DecodingError &error) {
        m_services.logger.warning(errorLine + describe(error));
        return std::nullopt;
    }
}

QCoro::Task<std::optional<QString>> AuthTokenManager::refreshAccountSession(QString refreshToken)
{
    QPointer<AuthTokenManager> self(this);
    const QJsonObject body {{u"refresh_token"_s, refreshToken}};
    const platform::HttpRequest request =
        postRequest(endpoint(u"v1/account/refresh"_s), &body, m_lifetime.token());
    const std::optional<platform::HttpResponse> answered =
        co_await sendTokenRequest(request, u"Account token renewal error: "_s);
    if (!self || !answered)
        co_return std::nullopt;
    const platform::HttpResponse &response = *answered;

    if (response.status == 401) {
        // The backend ended the account's session: sign out here too and go on as a device.
        m_services.logger.warning(
            u"Account session refused by the server — signing out on this device"_s);
        m_refreshTokenChangedSinceLoad = true;
        m_cachedRefreshToken.reset();
        deleteKeychainItem(refreshAccount.toString());
        clearCachedToken();
        clearAccountIdentity();
        co_return std::nullopt;
    }

    if (response.isSuccess()) {
        try {
            const json::Value answer = parseAnswer(response);
            if (const std::optional<TokenAnswer> issued = tokenAnswer(answer)) {
                const std::optional<QString> newRefreshToken =
                    answer.tryGet<QString>(u"refresh_token");
                const std::optional<QString> accountID = answer.tryGet<QString>(u"account_id");
                if (newRefreshToken && accountID) {
                    m_refreshTokenChangedSinceLoad = true;
                    m_cachedRefreshToken = newRefreshToken;
                    writeKeychainItem(refreshAccount.toString(), *newRefreshToken);
                    storeToken(issued->token, issued->expiresIn, accountID);
                    co_return issued->token;
                }
            }
        } catch (const json::DecodingError &error) {
            m_services.logger.warning(u"Account token renewal error: "_s + describe(error));
            co_return std::nullopt;
        }
    }
    m_services.logger.warning(u"Account token renewal failed (HTTP %1)"_s.arg(response.status));
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> AuthTokenManager::refreshToken(QString currentToken)
{
    QPointer<AuthTokenManager> self(this);
    platform::HttpRequest request =
        postRequest(endpoint(u"v1/auth/refresh"_s), nullptr, m_lifetime.token());
    request.headers.set("Authorization", (u"Bearer "_s + currentToken).toUtf8());
    const std::optional<platform::HttpResponse> answered =
        co_await sendTokenRequest(request, u"JWT refresh error: "_s);
    if (!self || !answered)
        co_return std::nullopt;
    const platform::HttpResponse &response = *answered;

    if (!response.isSuccess()) {
        m_services.logger.warning(
            u"JWT refresh failed (HTTP %1) — will fall back to current token or re-exchange"_s.arg(
                response.status));
        co_return std::nullopt;
    }
    // The subject stays: a refresh renews the same identity's token.
    const TokenResult token = adoptIssuedToken(
        response, std::nullopt, u"JWT refresh error: "_s,
        u"JWT refresh returned 200 but response body is missing token/expires_in"_s);
    if (token)
        m_services.logger.info(u"JWT token refreshed"_s);
    co_return token;
}

void AuthTokenManager::handleIdentityRetired(const QJsonObject &answer)
{
    const QJsonValue value = answer.value(u"identity_retired"_s);
    const bool retired = value.isBool() && value.toBool();
    if (retired) {
        m_services.logger.warning(
            u"This device's id was moved into an account: sign in to see the household"_s);
    }
    if (!platform::AppEnvironment::previewIdentityRetired())
        emit identityRetiredReported(retired);
}

} // namespace kivora
