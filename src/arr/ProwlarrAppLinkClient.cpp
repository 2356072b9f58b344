#include "arr/ProwlarrAppLinkClient.h"

#include "core/Json.h"
#include "platform/Http.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <QUrl>

#include <optional>

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

namespace kivora {
namespace {

using platform::HttpRequest;
using platform::HttpResponse;
using LinkOutcome = ProwlarrAppLinkClient::LinkOutcome;
using LinkError = ProwlarrAppLinkClient::LinkError;
using TestFailure = ProwlarrAppLinkClient::TestFailure;

constexpr auto requestTimeout = 30s;

// What one link works with: the client's settings and the service to link.
struct Context
{
    QString prowlarrURL;
    QString prowlarrAPIKey;
    ProwlarrAppLinkClient::App app;
};

QString withoutTrailingSlashes(const QString &address)
{
    QString cleaned = address.trimmed();
    while (cleaned.endsWith(u'/'))
        cleaned.chop(1);
    return cleaned;
}

bool equalIgnoringCase(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The objects of a JSON list, or nothing when the body is anything else.
std::optional<QList<QJsonObject>> objectsOf(const QByteArray &body)
{
    const QJsonDocument document = QJsonDocument::fromJson(body);
    if (!document.isArray())
        return std::nullopt;
    QList<QJsonObject> objects;
    for (const QJsonValue &value : document.array()) {
        if (!value.isObject())
            return std::nullopt;
        objects.append(value.toObject());
    }
    return objects;
}

QCoro::Task<HttpResponse> send(Context context, QByteArray method, QString path,
                               std::optional<QJsonObject> entry)
{
    const QUrl url(withoutTrailingSlashes(context.prowlarrURL) + u"/api/v1/"_s + path,
                   QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty() || url.host().isEmpty())
        throw LinkError(LinkError::Case::invalidAddress);
    HttpRequest request;
    request.method = method;
    request.url = url;
    request.timeout = requestTimeout;
    request.totalTimeout = requestTimeout;
    request.headers.set("X-Api-Key", context.prowlarrAPIKey.toUtf8());
    request.headers.set("Accept", "application/json");
    if (entry) {
        request.headers.set("Content-Type", "application/json");
        request.body = QJsonDocument(*entry).toJson(QJsonDocument::Compact);
    }
    co_return co_await platform::Http::send(std::move(request));
}

QCoro::Task<HttpResponse> testEntry(Context context, QJsonObject entry)
{
    co_return co_await send(std::move(context), "POST", u"applications/test"_s, std::move(entry));
}

// The first validation failure of a refused test. Any other refusal, and a 400 that names no
// failure, is an answer this program cannot act on.
TestFailure firstFailureOf(const HttpResponse &answer)
{
    const QList<TestFailure> failures = answer.status == 400
        ? ProwlarrAppLinkClient::testFailures(answer.body)
        : QList<TestFailure>();
    if (failures.isEmpty())
        throw LinkError(LinkError::Case::unexpected, answer.status);
    return failures.first();
}

// The entry with its addresses and the service's key in the fields Prowlarr reads them from.
QJsonObject filled(QJsonObject entry, const QString &apiKey, const QString &serviceAddress,
                   const QString &prowlarrAddress)
{
    const QJsonArray fields = entry.value(u"fields"_s).toArray();
    const bool allObjects = std::all_of(fields.begin(), fields.end(),
                                        [](const QJsonValue &field) { return field.isObject(); });
    QJsonArray rebuilt;
    for (const QJsonValue &value : allObjects ? fields : QJsonArray()) {
        QJsonObject field = value.toObject();
        const QJsonValue name = field.value(u"name"_s);
        if (name == u"prowlarrUrl"_s)
            field.insert(u"value"_s, prowlarrAddress);
        else if (name == u"baseUrl"_s)
            field.insert(u"value"_s, serviceAddress);
        else if (name == u"apiKey"_s)
            field.insert(u"value"_s, apiKey);
        rebuilt.append(field);
    }
    entry.insert(u"fields"_s, rebuilt);
    return entry;
}

QCoro::Task<LinkOutcome> save(Context context, QJsonObject entry, QByteArray method, QString path)
{
    const HttpResponse answer =
        co_await send(std::move(context), std::move(method), std::move(path), std::move(entry));
    if (answer.isSuccess())
        co_return LinkOutcome::of(LinkOutcome::Kind::linked);
    const QList<TestFailure> failures = ProwlarrAppLinkClient::testFailures(answer.body);
    if (!failures.isEmpty())
        co_return LinkOutcome::failure(failures.first().message);
    co_return LinkOutcome::failure(
        u"Prowlarr refused the change (%1)."_s.arg(QString::number(answer.status)));
}

// Finds the pair of addresses under which Prowlarr and the service reach each other, then saves
// the entry with them: first the service's address (what Prowlarr must reach), then Prowlarr's
// (what the service must reach), each failure naming the side that could not get through.
QCoro::Task<LinkOutcome> testThenSave(Context context, QJsonObject entry, QByteArray method,
                                      QString path)
{
    const QString name = context.app.name;
    const QStringList prowlarrCandidates =
        ProwlarrAppLinkClient::addressCandidates(context.prowlarrURL);
    if (prowlarrCandidates.isEmpty())
        co_return LinkOutcome::failure(u"The Prowlarr address is not a valid URL."_s);
    const QStringList serviceCandidates =
        ProwlarrAppLinkClient::addressCandidates(context.app.serverURL);
    if (serviceCandidates.isEmpty())
        co_return LinkOutcome::failure(u"%1's address is not a valid URL."_s.arg(name));

    std::optional<QString> reachedService;
    std::optional<HttpResponse> firstAnswer;
    for (const QString &service : serviceCandidates) {
        const QJsonObject candidate =
            filled(entry, context.app.apiKey, service, prowlarrCandidates.first());
        const HttpResponse answer = co_await testEntry(context, candidate);
        if (answer.isSuccess())
            co_return co_await save(context, candidate, method, path);
        if (equalIgnoringCase(firstFailureOf(answer).property, u"BaseUrl"_s))
            continue;
        reachedService = service;
        firstAnswer = answer;
        break;
    }
    if (!reachedService)
        co_return LinkOutcome::failure(
            u"Prowlarr itself can't reach %1. Add an address it can reach in its Apps settings, "
            "then retry."_s.arg(context.app.serverURL));

    for (qsizetype i = 0; i < prowlarrCandidates.size(); ++i) {
        const QJsonObject candidate =
            filled(entry, context.app.apiKey, *reachedService, prowlarrCandidates.at(i));
        // The first pair was tested a moment ago; its answer is not asked for again.
        HttpResponse answer;
        if (i == 0)
            answer = *firstAnswer;
        else
            answer = co_await testEntry(context, candidate);
        if (answer.isSuccess())
            co_return co_await save(context, candidate, method, path);
        const TestFailure failure = firstFailureOf(answer);
        if (equalIgnoringCase(failure.property, u"ProwlarrUrl"_s))
            continue;
        if (equalIgnoringCase(failure.property, u"ApiKey"_s))
            co_return LinkOutcome::failure(u"%1 refused its API key. Reconnect %1."_s.arg(name));
        co_return LinkOutcome::failure(failure.message);
    }
    co_return LinkOutcome::failure(
        u"%1 can't reach Prowlarr at %2. Add an address it can reach in Prowlarr's Apps "
        "settings, then retry."_s.arg(name, context.prowlarrURL));
}

QCoro::Task<LinkOutcome> createEntry(Context context, QList<QJsonObject> listed)
{
    const QString name = context.app.name;
    const HttpResponse answer =
        co_await send(context, "GET", u"applications/schema"_s, std::nullopt);
    if (!answer.isSuccess())
        throw LinkError(LinkError::Case::unexpected, answer.status);
    const std::optional<QList<QJsonObject>> templates = objectsOf(answer.body);
    if (!templates)
        throw LinkError(LinkError::Case::unreadable);
    const auto found =
        std::find_if(templates->begin(), templates->end(), [&name](const QJsonObject &candidate) {
            const QJsonValue kind = candidate.value(u"implementation"_s);
            return kind.isString() && equalIgnoringCase(kind.toString(), name);
        });
    if (found == templates->end())
        co_return LinkOutcome::failure(
            u"This Prowlarr does not offer %1 as an application."_s.arg(name));

    // Prowlarr wants entry names unique, whatever their kind.
    QSet<QString> taken;
    for (const QJsonObject &entry : listed) {
        if (entry.value(u"name"_s).isString())
            taken.insert(entry.value(u"name"_s).toString().toLower());
    }
    QString entryName = name;
    for (int number = 2; taken.contains(entryName.toLower()); ++number)
        entryName = u"%1 %2"_s.arg(name, QString::number(number));

    QJsonObject entry = *found;
    entry.insert(u"id"_s, 0);
    entry.insert(u"name"_s, entryName);
    entry.insert(u"syncLevel"_s, u"fullSync"_s);
    entry.insert(u"tags"_s, QJsonArray());
    co_return co_await testThenSave(std::move(context), std::move(entry), "POST",
                                    u"applications"_s);
}

QCoro::Task<LinkOutcome> linkSteps(Context context)
{
    const QString name = context.app.name;
    const HttpResponse answer = co_await send(context, "GET", u"applications"_s, std::nullopt);
    if (!answer.isSuccess())
        throw LinkError(LinkError::Case::unexpected, answer.status);
    const std::optional<QList<QJsonObject>> listed = objectsOf(answer.body);
    if (!listed)
        throw LinkError(LinkError::Case::unreadable);

    QList<QJsonObject> matching;
    for (const QJsonObject &entry : *listed) {
        const QJsonValue kind = entry.value(u"implementation"_s);
        if (kind.isString() && equalIgnoringCase(kind.toString(), name))
            matching.append(entry);
    }
    if (matching.isEmpty())
        co_return co_await createEntry(std::move(context), *listed);

    QList<QJsonObject> live;
    for (const QJsonObject &entry : std::as_const(matching)) {
        if (entry.value(u"syncLevel"_s) != u"disabled"_s)
            live.append(entry);
    }
    if (live.isEmpty())
        co_return LinkOutcome::of(LinkOutcome::Kind::syncDisabled);

    for (const QJsonObject &entry : std::as_const(live)) {
        const HttpResponse test = co_await testEntry(context, entry);
        if (test.isSuccess())
            co_return LinkOutcome::of(LinkOutcome::Kind::alreadyLinked);
        // Only a test Prowlarr refused with reasons leaves the entry to be looked at again.
        firstFailureOf(test);
    }

    const std::optional<qint64> id = json::Value(live.first()).tryGet<qint64>(u"id");
    if (live.size() == 1 && id)
        co_return co_await testThenSave(std::move(context), live.first(), "PUT",
                                        u"applications/"_s + QString::number(*id));
    co_return LinkOutcome::failure(
        u"Prowlarr has %1 %2 entries and none of them work. Fix them in Prowlarr's Apps "
        "settings."_s.arg(QString::number(live.size()), name));
}

} // namespace

ProwlarrAppLinkClient::LinkError::LinkError(Case errorCase, int status)
    : m_case(errorCase)
    , m_status(status)
    , m_what(description().toUtf8())
{ }

QString ProwlarrAppLinkClient::LinkError::description() const
{
    switch (m_case) {
    case Case::unexpected:
        return u"Prowlarr answered with an error (%1)."_s.arg(QString::number(m_status));
    case Case::invalidAddress:
        return u"The Prowlarr address is not a valid URL."_s;
    case Case::unreadable:
        return u"Prowlarr sent an answer this app could not read."_s;
    }
    return {};
}

QCoro::Task<ProwlarrAppLinkClient::LinkOutcome> ProwlarrAppLinkClient::link(App app) const
{
    // Copied before the first suspension: the caller's client may be gone when the link resumes.
    Context context {prowlarrURL, prowlarrAPIKey, std::move(app)};
    try {
        co_return co_await linkSteps(std::move(context));
    } catch (const LinkError &error) {
        co_return LinkOutcome::failure(error.description());
    } catch (const platform::HttpError &error) {
        co_return LinkOutcome::failure(error.message());
    }
}

QStringList ProwlarrAppLinkClient::addressCandidates(const QString &address)
{
    const QString cleaned = withoutTrailingSlashes(address);
    const QUrl url(cleaned, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return {};
    static const QSet<QString> loopbackHosts {u"localhost"_s, u"127.0.0.1"_s, u"::1"_s, u"[::1]"_s};
    if (!loopbackHosts.contains(url.host().toLower()))
        return {cleaned};
    QStringList candidates {cleaned};
    // Docker and Podman give the host machine these names inside a container.
    for (const QString &host : {u"host.docker.internal"_s, u"host.containers.internal"_s}) {
        QUrl replaced = url;
        replaced.setHost(host);
        if (replaced.isValid() && !replaced.toString().isEmpty())
            candidates.append(replaced.toString());
    }
    return candidates;
}

QList<ProwlarrAppLinkClient::TestFailure>
ProwlarrAppLinkClient::testFailures(const QByteArray &body)
{
    QList<TestFailure> failures;
    for (const QJsonObject &item : objectsOf(body).value_or(QList<QJsonObject>())) {
        const QJsonValue severity = item.value(u"severity"_s);
        const bool warning = item.value(u"isWarning"_s) == QJsonValue(true)
            || (severity.isString() && severity.toString().toLower() == u"warning"_s);
        const QJsonValue message = item.value(u"errorMessage"_s);
        if (warning || !message.isString())
            continue;
        const QJsonValue property = item.value(u"propertyName"_s);
        failures.append(
            {property.isString() ? property.toString() : QString(), message.toString()});
    }
    return failures;
}

} // namespace kivora
