#include "tmdb/TMDBClient.h"

#include "backend/AuthTokenManager.h"
#include "backend/BearerTokenSource.h"
#include "backend/ProxyConfiguration.h"
#include "backend/ServerRetry.h"
#include "core/AppLogger.h"
#include "core/text/StrictParsing.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QPointer>
#include <QRegularExpression>
#include <QUuid>

#include <algorithm>
#include <cmath>
#include <exception>
#include <vector>

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

namespace kivora::TMDB {

namespace {

using platform::HttpError;
using platform::HttpRequest;
using platform::HttpResponse;

std::optional<QJsonObject> jsonObject(const QByteArray &body)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

} // namespace

TMDBClient::TMDBClient(QUrl baseURL, QString appVersion, BearerTokenSource &tokens,
                       ServerRetry &retry, platform::Clock &clock, platform::Random &random,
                       QObject *parent)
    : QObject(parent)
    , m_baseURL(std::move(baseURL))
    , m_appVersion(std::move(appVersion))
    , m_tokens(tokens)
    , m_retry(retry)
    , m_clock(clock)
    , m_random(random)
{ }

std::unique_ptr<TMDBClient> TMDBClient::makeDefault(QObject *parent)
{
    QString version = QCoreApplication::applicationVersion();
    if (version.isEmpty())
        version = u"1.0"_s;
    return std::make_unique<TMDBClient>(
        ProxyConfiguration::baseURL(), version, AuthTokenManager::shared(), ServerRetry::shared(),
        platform::Clock::system(), platform::Random::shared(), parent);
}

QUrl TMDBClient::makeURL(const QString &path, const QueryItems &queryItems) const
{
    if (!m_baseURL.isValid() || m_baseURL.isRelative() || !path.startsWith(u'/'))
        throw TMDBError::urlConstructionFailed();
    QUrl url = m_baseURL.adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment);
    url.setPath(path, QUrl::StrictMode);
    if (!queryItems.isEmpty()) {
        // Each name and value encoded in full, so a "+", "&" or "=" inside one stays its own.
        QStringList pairs;
        for (const auto &[name, value] : queryItems)
            pairs.append(QString::fromLatin1(QUrl::toPercentEncoding(name)) + u'='
                         + QString::fromLatin1(QUrl::toPercentEncoding(value)));
        url.setQuery(pairs.join(u'&'), QUrl::StrictMode);
    }
    if (!url.isValid())
        throw TMDBError::urlConstructionFailed();
    return url;
}

QString TMDBClient::pathSegment(const QString &value)
{
    if (value.isEmpty() || value == u"."_s || value == u".."_s)
        throw TMDBError::urlConstructionFailed();
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

QCoro::Task<HttpRequest> TMDBClient::authorizedRequest(QUrl url)
{
    HttpRequest request;
    request.url = std::move(url);
    request.timeout = 60s;
    request.totalTimeout = 60s;
    // Read before the wait: the client may be gone when the token arrives.
    const QByteArray userAgent = "KivoAI/" + m_appVersion.toUtf8();
    const std::optional<QString> token = co_await m_tokens.validToken();
    if (token)
        request.headers.set("Authorization", "Bearer " + token->toUtf8());
    request.headers.set("Accept", "application/json");
    request.headers.set("User-Agent", userAgent);
    request.headers.set("X-Trace-Id",
                        QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toLatin1());
    co_return request;
}

std::optional<QString> TMDBClient::errorDetail(const QByteArray &body)
{
    const std::optional<QJsonObject> object = jsonObject(body);
    if (!object)
        return std::nullopt;
    const QJsonValue detail = object->value(u"detail"_s);
    if (!detail.isString())
        return std::nullopt;
    return detail.toString();
}

bool TMDBClient::isServerBan(const QByteArray &body)
{
    const std::optional<QJsonObject> object = jsonObject(body);
    return object && object->size() == 1 && object->value(u"detail"_s).isString()
        && object->value(u"detail"_s).toString() == u"Forbidden"_s;
}

bool TMDBClient::isCacheablePath(const QString &path)
{
    static const QRegularExpression detailPath(u"/(tv|movie)/\\d+(/season/\\d+)?$"_s);
    return path.endsWith(u"/external_ids"_s) || path.endsWith(u"/alternative_titles"_s)
        || detailPath.match(path).hasMatch();
}

std::optional<QByteArray> TMDBClient::cachedBody(const QUrl &url)
{
    if (!isCacheablePath(url.path(QUrl::FullyEncoded)))
        return std::nullopt;
    const QString key = url.toString(QUrl::FullyEncoded);
    const auto it = m_cache.constFind(key);
    if (it == m_cache.cend())
        return std::nullopt;
    if (m_clock.monotonicNow() - it->storedAt < cacheLifetime)
        return it->data;
    m_cache.erase(it);
    return std::nullopt;
}

void TMDBClient::storeBody(const QByteArray &body, const QUrl &url)
{
    if (!isCacheablePath(url.path(QUrl::FullyEncoded)))
        return;
    m_cache.insert(url.toString(QUrl::FullyEncoded),
                   CachedBody {body, m_clock.monotonicNow(), m_nextOrder++});
    if (m_cache.size() <= cacheLimit)
        return;
    // One pass that frees a quarter, so the sort runs only once every cacheLimit / 4 stores.
    struct Age
    {
        std::chrono::nanoseconds storedAt;
        quint64 order;
        QString key;
    };
    std::vector<Age> ages;
    ages.reserve(size_t(m_cache.size()));
    for (auto it = m_cache.cbegin(); it != m_cache.cend(); ++it)
        ages.push_back({it->storedAt, it->order, it.key()});
    const auto evicted = ptrdiff_t(m_cache.size() / 4);
    std::partial_sort(ages.begin(), ages.begin() + evicted, ages.end(),
                      [](const Age &a, const Age &b) {
                          return std::pair(a.storedAt, a.order) < std::pair(b.storedAt, b.order);
                      });
    for (auto it = ages.cbegin(); it != ages.cbegin() + evicted; ++it)
        m_cache.remove(it->key);
}

} // namespace kivora::TMDB
