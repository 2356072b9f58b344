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

// The retry, ban and decode lines carry a code of their own so they can be found in a long log;
// the failed look-up lines are plain.
const QString kRetryCategory = u"TM.1"_s;
const QString kBanCategory = u"TM.2"_s;
const QString kDecodeCategory = u"TM.3"_s;

std::optional<QJsonObject> jsonObject(const QByteArray &body)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

// What the log calls a request: the path as people read it, and the query as sent.
QString requestLabel(const QUrl &url)
{
    QString label = url.path(QUrl::FullyDecoded);
    if (url.hasQuery())
        label += u'?' + url.query(QUrl::FullyEncoded);
    return label;
}

QString decodeKindText(json::DecodingError::Kind kind)
{
    switch (kind) {
    case json::DecodingError::Kind::typeMismatch:
        return u"Decode type mismatch"_s;
    case json::DecodingError::Kind::valueNotFound:
        return u"Decode value not found"_s;
    case json::DecodingError::Kind::keyNotFound:
        return u"Decode key not found"_s;
    case json::DecodingError::Kind::dataCorrupted:
        return u"Decode data corrupted"_s;
    }
    return u"Unknown decode error"_s;
}

// "Retry-After" in seconds, or none when it is absent, unreadable or NaN. A date is unreadable:
// the proxy only ever sends a number of seconds.
std::optional<double> retryAfterSeconds(const HttpResponse &answer)
{
    if (!answer.headers.contains("Retry-After"))
        return std::nullopt;
    const std::optional<double> seconds =
        text::parseFloatingPoint(QString::fromLatin1(answer.headers.value("Retry-After")));
    if (!seconds || std::isnan(*seconds))
        return std::nullopt;
    return seconds;
}

// Stops a call whose client went away while it waited, the way a cancelled one stops.
void throwIfGone(const QPointer<TMDBClient> &self)
{
    if (!self)
        throw HttpError::cancelled();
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

QCoro::Task<> TMDBClient::fetch(QUrl url, std::function<void(const QByteArray &)> decode,
                                platform::CancellationToken cancellation)
{
    const QPointer<TMDBClient> self(this);

    // A barred household costs no traffic: not even a cached body is served.
    if (m_banUntil) {
        if (m_clock.monotonicNow() < *m_banUntil)
            throw TMDBError::requestFailed(403);
        m_banUntil.reset();
    }

    if (const std::optional<QByteArray> cached = cachedBody(url)) {
        try {
            decode(*cached);
            co_return;
        } catch (const json::DecodingError &) {
            // A body kept for another reading of this address: ask the proxy instead.
        }
    }

    // Built once: every send of this call carries the same token and trace id, so the proxy's
    // logs show one call however often it was sent.
    HttpRequest request = co_await authorizedRequest(url);
    throwIfGone(self);
    request.cancellation = cancellation;
    const QString label = requestLabel(url);
    // The renewal names the request by its path.
    const QString noLabel;

    for (int attempt = 0;;) {
        std::optional<HttpResponse> answer;
        std::exception_ptr failure;
        try {
            HttpResponse sent = co_await platform::Http::send(request);
            throwIfGone(self);
            if (m_retry.shouldRenewToken(request, sent)) {
                HttpResponse renewed =
                    co_await m_retry.retryWithRenewedToken(request, std::move(sent), noLabel);
                throwIfGone(self);
                sent = std::move(renewed);
            }
            answer = std::move(sent);
        } catch (...) {
            failure = std::current_exception();
        }

        if (failure) {
            // A transfer that failed is sent again at once: it never reached the proxy's limits.
            if (cancellation.isCancelled() || ServerRetry::isCancellation(failure) || !self
                || attempt == maxSends - 1)
                std::rethrow_exception(failure);
            ++attempt;
            continue;
        }

        const int status = answer->status;
        if (status == 429 || status == 502 || status == 503) {
            const double base = retryAfterSeconds(*answer).value_or(std::ldexp(1.0, attempt));
            if (base > longestRetryWaitSeconds)
                throw TMDBError::requestFailed(status);
            if (attempt < maxSends - 1) {
                AppLogger::shared().debug(u"TMDB request retrying"_s, kRetryCategory);
                const double seconds = std::max(0.0, base * (1 + m_random.uniformClosed(0, 0.3)));
                const auto wait = std::chrono::milliseconds(std::llround(seconds * 1000));
                const bool slept = co_await m_clock.sleep(wait, cancellation);
                throwIfGone(self);
                if (!slept)
                    throw HttpError::cancelled();
                ++attempt;
                continue;
            }
        }

        if (status == 403 && isServerBan(answer->body)) {
            AppLogger::shared().error(u"TMDB server access restricted"_s, kBanCategory);
            m_banUntil = m_clock.monotonicNow() + banLength;
            throw TMDBError::requestFailed(403);
        }

        if (answer->isSuccess()) {
            m_banUntil.reset();
            try {
                decode(answer->body);
            } catch (const json::DecodingError &error) {
                AppLogger::shared().error(u"TMDB response decode failed"_s, kDecodeCategory);
                AppLogger::shared().error(decodeKindText(error.kind()), kDecodeCategory);
                throw TMDBError::decodingFailed(error);
            }
            storeBody(answer->body, url);
            co_return;
        }

        if (status == 404 && label.contains(u"/season/"_s)) {
            AppLogger::shared().debug(
                u"TMDB lookup: 404 for a season or episode TMDB does not have. Path: %1."_s.arg(
                    label));
        } else if (status == 404) {
            AppLogger::shared().warning(u"TMDB lookup: 404. Path: %1."_s.arg(label));
        } else {
            const QString body = text::decodeUtf8(answer->body).value_or(u"No response body"_s);
            AppLogger::shared().error(u"TMDB Request Failed. Status: %1. Path: %2. Body: %3"_s.arg(
                                          QString::number(status), label, body));
        }
        throw TMDBError::requestFailed(status, errorDetail(answer->body));
    }
}

QCoro::Task<TMDBNamedEntity> TMDBClient::namedEntity(QString kind, qint64 id)
{
    const QUrl url =
        makeURL(u"/v1/renamer/tmdb/"_s + pathSegment(kind) + u'/' + QString::number(id));
    co_return co_await request<TMDBNamedEntity>(url);
}

std::optional<Image> TMDBClient::preferredLogo(const QList<Image> &logos)
{
    QList<Image> raster;
    for (const Image &logo : logos) {
        if (!logo.filePath.toLower().endsWith(u".svg"_s))
            raster.append(logo);
    }
    if (raster.isEmpty())
        return std::nullopt;
    QList<Image> english;
    for (const Image &logo : raster) {
        if (logo.iso6391 == u"en"_s)
            english.append(logo);
    }
    const QList<Image> &choices = english.isEmpty() ? raster : english;
    const Image *best = &choices.first();
    for (const Image &logo : choices) {
        if (logo.voteAverage.value_or(0) > best->voteAverage.value_or(0))
            best = &logo;
    }
    return *best;
}

} // namespace kivora::TMDB
