#include "arr/ProwlarrService.h"

#include "core/AppLogger.h"
#include "core/Json.h"
#include "core/models/IntegrationError.h"
#include "core/text/StrictParsing.h"
#include "platform/Http.h"

#include <QJsonArray>
#include <QJsonDocument>

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

namespace kivora {
namespace {

using platform::HttpRequest;
using platform::HttpResponse;

constexpr auto requestTimeout = 60s;
constexpr qint64 defaultAppProfileId = 1;

} // namespace

ProwlarrService::ProwlarrService(platform::SecretStore &secrets, ApiKeyCache &keys, QObject *parent)
    : ArrServiceBase(prowlarrKeyService, u"Prowlarr"_s, secrets, keys, parent)
{ }

QCoro::Task<bool> ProwlarrService::testConnection(QString baseURL, QString apiKey)
{
    return testSystemStatus(std::move(baseURL), std::move(apiKey), u"/api/v1/system/status"_s);
}

QCoro::Task<QList<ProwlarrIndexer>> ProwlarrService::indexers(QString baseURL, QUuid connectionID)
{
    const QString key = co_await apiKey(connectionID);
    HttpRequest read = request(baseURL, u"/api/v1/indexer"_s, key, requestTimeout);
    read.headers.set("Accept", "application/json");
    const HttpResponse response = co_await sendExpectingSuccess(std::move(read));
    co_return json::decode<QList<ProwlarrIndexer>>(response.body);
}

QCoro::Task<QList<QJsonObject>> ProwlarrService::indexerSchema(QString baseURL, QUuid connectionID)
{
    const QString key = co_await apiKey(connectionID);
    HttpRequest read = request(baseURL, u"/api/v1/indexer/schema"_s, key, requestTimeout);
    read.headers.set("Accept", "application/json");
    const HttpResponse response = co_await sendExpectingSuccess(std::move(read));
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(response.body, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        throw IntegrationError(IntegrationError::Case::connectionFailed);
    QList<QJsonObject> definitions;
    for (const QJsonValue &definition : document.array()) {
        if (!definition.isObject())
            throw IntegrationError(IntegrationError::Case::connectionFailed);
        definitions.append(definition.toObject());
    }
    co_return definitions;
}

QJsonObject ProwlarrService::indexerBody(QJsonObject definition, int priority)
{
    definition.insert(u"enable"_s, true);
    definition.insert(u"id"_s, 0);
    definition.insert(u"priority"_s, priority);
    // Prowlarr refuses an indexer without an app profile; only a whole number from 1 up names one.
    const std::optional<int> appProfile = json::Value(definition).tryGet<int>(u"appProfileId");
    if (!appProfile || *appProfile < 1)
        definition.insert(u"appProfileId"_s, defaultAppProfileId);
    return definition;
}

QCoro::Task<> ProwlarrService::addIndexer(QJsonObject definition, QString baseURL,
                                          QUuid connectionID, int priority)
{
    const QString key = co_await apiKey(connectionID);
    HttpRequest add = request(baseURL, u"/api/v1/indexer"_s, key, requestTimeout);
    add.method = "POST";
    add.headers.set("Content-Type", "application/json");
    add.body =
        QJsonDocument(indexerBody(std::move(definition), priority)).toJson(QJsonDocument::Compact);
    const HttpResponse response = co_await platform::Http::send(std::move(add));
    if (response.status == 409)
        throw IntegrationError(IntegrationError::Case::itemAlreadyExists);
    if (response.isSuccess())
        co_return;
    AppLogger::shared().warning(u"Prowlarr addIndexer failed (%1): %2"_s.arg(
        QString::number(response.status), text::decodeUtf8(response.body).value_or(QString())));
    throw IntegrationError::addFailed(response.status);
}

} // namespace kivora
