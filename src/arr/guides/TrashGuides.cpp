#include "arr/guides/TrashGuides.h"

#include "arr/guides/ArrJson.h"
#include "platform/Http.h"

#include <QJsonArray>
#include <QJsonDocument>

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

namespace kivora {
namespace {

using arrjson::isArrayOfObjects;
using platform::HttpRequest;
using platform::HttpResponse;

constexpr auto listingTimeout = 30s;
constexpr auto downloadTimeout = 15s;

std::optional<QUrl> parsedURL(const QString &text)
{
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty() || url.host().isEmpty())
        return std::nullopt;
    return url;
}

// A listing request; nothing when the address is no URL.
std::optional<HttpRequest> listingRequest(const QString &address)
{
    const std::optional<QUrl> url = parsedURL(address);
    if (!url)
        return std::nullopt;
    HttpRequest request;
    request.url = *url;
    request.headers.set("Accept", "application/vnd.github.v3+json");
    request.timeout = listingTimeout;
    request.totalTimeout = listingTimeout;
    return request;
}

// The answer to `request`, or nothing when none came.
QCoro::Task<std::optional<HttpResponse>> answerTo(HttpRequest request)
{
    try {
        co_return co_await platform::Http::send(std::move(request));
    } catch (const platform::HttpError &) {
        co_return std::nullopt;
    }
}

} // namespace

const QString TrashGuides::commit = u"59adea09a5fbb1b7a71979589fd87f2e92f0f399"_s;
const QString TrashGuides::defaultRawHost = u"https://raw.githubusercontent.com"_s;
const QString TrashGuides::defaultApiHost = u"https://api.github.com"_s;

TrashGuides::TrashGuides(QString rawHost, QString apiHost)
    : m_apiHost(std::move(apiHost))
    , m_jsonBase(rawHost + u"/TRaSH-Guides/Guides/"_s + commit + u"/docs/json"_s)
    , m_treeURL(m_apiHost + u"/repos/TRaSH-Guides/Guides/git/trees/"_s + commit + u"?recursive=1"_s)
{ }

QString TrashGuides::contentsURL(const QString &serviceFolder) const
{
    return m_apiHost + u"/repos/TRaSH-Guides/Guides/contents/docs/json/"_s + serviceFolder
        + u"/cf?ref="_s + commit;
}

QUrl TrashGuides::fileURL(const QString &serviceFolder, const QString &kind,
                          const QString &name) const
{
    return parsedURL(m_jsonBase + u'/' + serviceFolder + u'/' + kind + u'/' + name)
        .value_or(QUrl());
}

QCoro::Task<QList<TrashGuideFile>> TrashGuides::customFormatFiles(QString serviceFolder) const
{
    // Copied first: the listing does not need this object once it has started.
    const TrashGuides guides = *this;
    QList<TrashGuideFile> files;
    std::optional<HttpRequest> contents = listingRequest(guides.contentsURL(serviceFolder));
    if (!contents)
        co_return files;
    const std::optional<HttpResponse> answer = co_await answerTo(std::move(*contents));
    if (answer && answer->isSuccess()) {
        // A listing that answered in a shape we do not know is not second-guessed by the tree.
        const QJsonDocument document = QJsonDocument::fromJson(answer->body);
        if (!document.isArray() || !isArrayOfObjects(document.array()))
            co_return files;
        for (const QJsonValue &entry : document.array()) {
            const QJsonValue name = entry.toObject().value(u"name"_s);
            if (!name.isString() || !name.toString().endsWith(u".json"_s))
                continue;
            const QUrl url = guides.fileURL(serviceFolder, u"cf"_s, name.toString());
            if (url.isValid())
                files.append({name.toString(), url});
        }
        co_return files;
    }

    // Refused (a rate limit, most often) or unreachable: the whole tree names the same files.
    std::optional<HttpRequest> tree = listingRequest(guides.treeURL());
    if (!tree)
        co_return files;
    const std::optional<HttpResponse> treeAnswer = co_await answerTo(std::move(*tree));
    if (!treeAnswer || !treeAnswer->isSuccess())
        co_return files;
    const QJsonDocument document = QJsonDocument::fromJson(treeAnswer->body);
    const QJsonValue entries = document.object().value(u"tree"_s);
    if (!document.isObject() || !isArrayOfObjects(entries))
        co_return files;
    const QString prefix = u"docs/json/"_s + serviceFolder + u"/cf/"_s;
    for (const QJsonValue &entry : entries.toArray()) {
        const QJsonValue path = entry.toObject().value(u"path"_s);
        if (!path.isString() || !path.toString().startsWith(prefix)
            || !path.toString().endsWith(u".json"_s))
            continue;
        const QString name = path.toString().mid(prefix.size());
        const QUrl url = guides.fileURL(serviceFolder, u"cf"_s, name);
        if (url.isValid())
            files.append({name, url});
    }
    co_return files;
}

QCoro::Task<std::optional<QJsonObject>> TrashGuides::fetchJSON(QUrl url)
{
    HttpRequest request;
    request.url = url;
    request.timeout = downloadTimeout;
    request.totalTimeout = downloadTimeout;
    const std::optional<HttpResponse> answer = co_await answerTo(std::move(request));
    if (!answer || !answer->isSuccess())
        co_return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(answer->body);
    if (!document.isObject())
        co_return std::nullopt;
    co_return document.object();
}

QJsonObject TrashGuides::arrCustomFormatBody(const QJsonObject &trashFormat)
{
    QJsonObject body;
    for (auto member = trashFormat.begin(); member != trashFormat.end(); ++member) {
        if (member.key().startsWith(u"trash_"_s))
            continue;
        if (member.key() != u"specifications"_s || !isArrayOfObjects(member.value())) {
            body.insert(member.key(), member.value());
            continue;
        }
        QJsonArray specifications;
        for (const QJsonValue &value : member.value().toArray()) {
            QJsonObject specification = value.toObject();
            const QJsonValue fields = specification.value(u"fields"_s);
            if (fields.isObject()) {
                QJsonArray pairs;
                const QJsonObject named = fields.toObject();
                for (auto field = named.begin(); field != named.end(); ++field)
                    pairs.append(
                        QJsonObject {{u"name"_s, field.key()}, {u"value"_s, field.value()}});
                specification.insert(u"fields"_s, pairs);
            }
            specifications.append(specification);
        }
        body.insert(member.key(), specifications);
    }
    return body;
}

} // namespace kivora
