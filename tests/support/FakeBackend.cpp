#include "support/FakeBackend.h"

#include <QJsonDocument>
#include <QJsonValue>
#include <QMessageAuthenticationCode>

using namespace Qt::Literals::StringLiterals;

namespace kivora::test {

namespace {

FakeAnswer errorAnswer(int status, const QString &code)
{
    return FakeAnswer::json(status, QJsonObject {{u"error"_s, code}});
}

// The token of "Authorization: Bearer <token>", or the empty text.
QString bearerToken(const RecordedRequest &request)
{
    const QByteArray value = request.headers.value("Authorization");
    if (!value.startsWith("Bearer "))
        return {};
    return QString::fromUtf8(value.mid(7));
}

QJsonObject bodyObject(const RecordedRequest &request)
{
    const QJsonDocument document = QJsonDocument::fromJson(request.body);
    return document.isObject() ? document.object() : QJsonObject {};
}

} // namespace

FakeBackend::FakeBackend()
    : m_health(FakeAnswer::json(200, QJsonObject {{u"status"_s, u"ok"_s}}))
{
    // Declared first, so tried last: scripted answers also reach paths without a route.
    m_server.on("*", u"/**"_s).handle([this](const RecordedRequest &request) {
        return takeQueued(request.path).value_or(FakeAnswer {404});
    });
    m_server.on("POST", u"/v1/auth/token"_s).handle([this](const RecordedRequest &request) {
        return exchange(request);
    });
    m_server.on("POST", u"/v1/account/refresh"_s).handle([this](const RecordedRequest &request) {
        return renewAccount(request);
    });
    m_server.on("POST", u"/v1/auth/refresh"_s).handle([this](const RecordedRequest &request) {
        return refreshToken(request);
    });
    m_server.on("GET", u"/health"_s).handle([this](const RecordedRequest &request) {
        return takeQueued(request.path).value_or(m_health);
    });
    for (const QString &path : {u"/v1/analytics/batch"_s, u"/v1/analytics/report-filenames"_s}) {
        m_server.on("POST", path).handle([this](const RecordedRequest &request) {
            return analyticsUpload(request);
        });
    }
}

QByteArray FakeBackend::analyticsSignature(const QByteArray &key, const QByteArray &body,
                                           const QByteArray &timestamp)
{
    return QMessageAuthenticationCode::hash(body + timestamp, key, QCryptographicHash::Sha256)
        .toHex();
}

FakeAnswer FakeBackend::analyticsUpload(const RecordedRequest &request)
{
    if (std::optional<FakeAnswer> queued = takeQueued(request.path))
        return *queued;
    const QByteArray expected =
        analyticsSignature(m_analyticsKey, request.body, request.headers.value("X-Kivo-Timestamp"));
    if (request.headers.value("X-Kivo-Signature") != expected)
        return FakeAnswer::json(401, QJsonObject {{u"detail"_s, u"invalid signature"_s}});
    return FakeAnswer::json(200, QJsonObject {{u"status"_s, u"ok"_s}});
}

FakeBackend::~FakeBackend() = default;

QUrl FakeBackend::baseUrl() const
{
    return QUrl(u"http://127.0.0.1:%1"_s.arg(m_server.port()));
}

void FakeBackend::setTokenLifetime(std::chrono::seconds lifetime)
{
    m_tokenLifetime = lifetime;
}

void FakeBackend::setProxyKey(const QByteArray &key)
{
    m_proxyKey = key;
}

void FakeBackend::setIdentityRetired(bool retired)
{
    m_identityRetired = retired;
}

void FakeBackend::requireCloudSignIn(bool required)
{
    m_cloudSignInRequired = required;
}

QString FakeBackend::issueToken(const QString &subject)
{
    const QString token = u"fake-token-%1"_s.arg(++m_serial);
    m_issued.append(token);
    m_subjects.insert(token, subject);
    return token;
}

void FakeBackend::revokeToken(const QString &token)
{
    m_revoked.insert(token);
}

void FakeBackend::markStaleHouseholdClaim(const QString &token)
{
    m_stale.insert(token);
}

bool FakeBackend::acceptsToken(const QString &token) const
{
    return m_subjects.contains(token) && !m_revoked.contains(token);
}

QString FakeBackend::startAccountSession(const QString &accountId)
{
    const QString refresh = u"fake-refresh-%1"_s.arg(++m_serial);
    m_sessions.insert(accountId, {refresh, false});
    return refresh;
}

QString FakeBackend::refreshTokenOf(const QString &accountId) const
{
    return m_sessions.value(accountId).refreshToken;
}

void FakeBackend::endAccountSession(const QString &accountId)
{
    if (m_sessions.contains(accountId))
        m_sessions[accountId].ended = true;
}

FakeHttpServer::Route &FakeBackend::onData(const QByteArray &method, const QString &pattern,
                                           const QList<FakeAnswer> &answers)
{
    auto script =
        std::make_shared<QList<FakeAnswer>>(answers.isEmpty() ? QList {FakeAnswer {}} : answers);
    auto next = std::make_shared<qsizetype>(0);
    return m_server.on(method, pattern)
        .handle([this, script, next](const RecordedRequest &request) {
            if (std::optional<FakeAnswer> queued = takeQueued(request.path))
                return *queued;
            if (std::optional<FakeAnswer> refused = refuseBearer(request))
                return *refused;
            const FakeAnswer answer = script->at(*next);
            if (*next + 1 < script->size())
                ++*next;
            return answer;
        });
}

void FakeBackend::queueAnswers(const QString &path, const QList<FakeAnswer> &answers)
{
    m_queued[path].append(answers);
}

FakeAnswer FakeBackend::refusal(int status, const QByteArray &retryAfter, const QByteArray &body)
{
    FakeAnswer answer {status, body, {{"Content-Type"_ba, "text/plain; charset=utf-8"_ba}}};
    if (!retryAfter.isEmpty())
        answer.headers.set("Retry-After", retryAfter);
    return answer;
}

FakeAnswer FakeBackend::stalled(std::chrono::milliseconds delay, FakeAnswer answer)
{
    answer.delay = delay;
    return answer;
}

std::optional<FakeAnswer> FakeBackend::takeQueued(const QString &path)
{
    auto it = m_queued.find(path);
    if (it == m_queued.end() || it->isEmpty())
        return std::nullopt;
    return it->takeFirst();
}

std::optional<FakeAnswer> FakeBackend::refuseBearer(const RecordedRequest &request) const
{
    const QString token = bearerToken(request);
    if (!acceptsToken(token))
        return errorAnswer(401, u"invalid_token"_s);
    if (m_stale.contains(token)) {
        FakeAnswer answer = errorAnswer(403, u"stale_household_claim"_s);
        answer.headers.set("X-Kivo-Error-Code", "stale_household_claim");
        return answer;
    }
    return std::nullopt;
}

QJsonObject FakeBackend::tokenAnswer(const QString &subject)
{
    QJsonObject answer {{u"token"_s, issueToken(subject)},
                        {u"expires_in"_s, qint64(m_tokenLifetime.count())}};
    if (m_identityRetired)
        answer.insert(u"identity_retired"_s, true);
    return answer;
}

FakeAnswer FakeBackend::exchange(const RecordedRequest &request)
{
    if (std::optional<FakeAnswer> queued = takeQueued(request.path))
        return *queued;
    if (!m_proxyKey.isEmpty() && request.headers.value("X-Kivo-Proxy-Key") != m_proxyKey)
        return errorAnswer(401, u"invalid_proxy_key"_s);
    const QJsonObject body = bodyObject(request);
    const QJsonValue userId = body.value(u"user_id"_s);
    if (!userId.isString() || !body.value(u"household_ids"_s).isArray())
        return errorAnswer(400, u"invalid_request"_s);
    if (m_cloudSignInRequired && !body.value(u"cloudkit_web_auth_token"_s).isString())
        return errorAnswer(401, u"account_sign_in_required"_s);
    return FakeAnswer::json(200, tokenAnswer(userId.toString()));
}

FakeAnswer FakeBackend::renewAccount(const RecordedRequest &request)
{
    if (std::optional<FakeAnswer> queued = takeQueued(request.path))
        return *queued;
    const QString refresh = bodyObject(request).value(u"refresh_token"_s).toString();
    for (auto it = m_sessions.begin(); it != m_sessions.end(); ++it) {
        if (refresh.isEmpty() || it->refreshToken != refresh)
            continue;
        if (it->ended)
            break;
        it->refreshToken = u"fake-refresh-%1"_s.arg(++m_serial);
        QJsonObject answer {{u"token"_s, issueToken(it.key())},
                            {u"expires_in"_s, qint64(m_tokenLifetime.count())},
                            {u"refresh_token"_s, it->refreshToken},
                            {u"account_id"_s, it.key()}};
        return FakeAnswer::json(200, answer);
    }
    return errorAnswer(401, u"invalid_refresh_token"_s);
}

FakeAnswer FakeBackend::refreshToken(const RecordedRequest &request)
{
    if (std::optional<FakeAnswer> queued = takeQueued(request.path))
        return *queued;
    const QString token = bearerToken(request);
    if (!acceptsToken(token))
        return errorAnswer(401, u"invalid_token"_s);
    return FakeAnswer::json(200, tokenAnswer(m_subjects.value(token)));
}

} // namespace kivora::test
