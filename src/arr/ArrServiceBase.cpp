#include "arr/ArrServiceBase.h"

#include "arr/ApiKeyCache.h"
#include "arr/ArrAddAnswer.h"
#include "arr/DownloadFileSniffing.h"
#include "core/AppLogger.h"
#include "core/Json.h"
#include "core/SecretWriteGuard.h"
#include "core/models/IntegrationError.h"
#include "core/text/StrictParsing.h"
#include "platform/Http.h"
#include "platform/SecretStore.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QRegularExpression>
#include <QTextBoundaryFinder>
#include <QUrlQuery>

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

namespace kivora {
namespace {

using platform::HttpRequest;
using platform::HttpResponse;
using platform::SecretStore;

constexpr auto probeTimeout = 10s;
constexpr auto settingsTimeout = 60s;
constexpr int historyPageSize = 100;
constexpr int historyPageLimit = 10;
constexpr int queuePageSize = 200;
constexpr int queuePageLimit = 25;
constexpr qsizetype logTextLimit = 300;

QString accountOf(const QUuid &connectionID)
{
    return connectionID.toString(QUuid::WithoutBraces).toUpper();
}

QString withoutOneTrailingSlash(const QString &path)
{
    return path.endsWith(u'/') ? path.chopped(1) : path;
}

QList<QJsonObject> objectsOf(const QJsonArray &array)
{
    QList<QJsonObject> objects;
    for (const QJsonValue &value : array) {
        if (value.isObject())
            objects.append(value.toObject());
    }
    return objects;
}

bool isListOfObjects(const QJsonValue &value)
{
    if (!value.isArray())
        return false;
    const QJsonArray array = value.toArray();
    return std::all_of(array.begin(), array.end(),
                       [](const QJsonValue &item) { return item.isObject(); });
}

// Positions where each user-perceived character of `text` starts, and its end.
QList<qsizetype> graphemeBoundaries(const QString &text)
{
    QList<qsizetype> boundaries;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    for (qsizetype at = finder.toNextBoundary(); at > 0; at = finder.toNextBoundary())
        boundaries.append(at);
    return boundaries;
}

QByteArray jsonBody(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

} // namespace

const QString ArrServiceBase::radarrKeyService = u"com.kivo.radarr"_s;
const QString ArrServiceBase::sonarrKeyService = u"com.kivo.sonarr"_s;
const QString ArrServiceBase::prowlarrKeyService = u"com.kivo.prowlarr"_s;

ArrServiceBase::ArrServiceBase(QString keyService, QString serviceName,
                               platform::SecretStore &secrets, ApiKeyCache &keys, QObject *parent)
    : QObject(parent)
    , m_keyService(std::move(keyService))
    , m_serviceName(std::move(serviceName))
    , m_secrets(secrets)
    , m_keys(keys)
{ }

ApiKeyItem ArrServiceBase::keyItem(const QUuid &connectionID) const
{
    return {m_keyService, accountOf(connectionID)};
}

QCoro::Task<> ArrServiceBase::saveAPIKey(QString key, QUuid connectionID)
{
    const ApiKeyItem item = keyItem(connectionID);
    if (secretWriteSkippedInTestHost(u"update"_s)) {
        m_keys.invalidate(item);
        co_return;
    }
    QPointer<ArrServiceBase> self(this);
    ApiKeyCache &keys = m_keys;
    SecretStore &secrets = m_secrets;
    SecretStore::Result result = co_await secrets.update(item.service, item.account, key.toUtf8());
    // Forgotten before the outcome is known, so a failed save leaves no stale key in memory.
    if (self)
        keys.invalidate(item);
    if (result.status == SecretStore::Status::itemNotFound)
        result = co_await secrets.add(item.service, item.account, key.toUtf8());
    // The stored key is never removed to make room: when the write fails it stays as it was.
    if (!result.succeeded())
        throw IntegrationError::unknown(
            u"Failed to save API key to Keychain (status: %1)"_s.arg(qint32(result.status)));
    if (self)
        keys.store(key, item);
}

QCoro::Task<QString> ArrServiceBase::apiKey(QUuid connectionID)
{
    const std::optional<QString> key = co_await m_keys.value(keyItem(connectionID));
    if (!key)
        throw IntegrationError(IntegrationError::Case::missingAPIKey);
    co_return *key;
}

QCoro::Task<QString> ArrServiceBase::storedAPIKey(QUuid connectionID)
{
    const ApiKeyItem item = keyItem(connectionID);
    const SecretStore::ReadResult read = co_await m_secrets.read(item.service, item.account);
    const std::optional<QString> key =
        read.succeeded() ? text::decodeUtf8(read.secret) : std::nullopt;
    if (!key)
        throw IntegrationError(IntegrationError::Case::missingAPIKey);
    co_return *key;
}

QCoro::Task<> ArrServiceBase::deleteAPIKey(QUuid connectionID)
{
    const ApiKeyItem item = keyItem(connectionID);
    if (secretWriteSkippedInTestHost(u"delete"_s)) {
        m_keys.invalidate(item);
        co_return;
    }
    QPointer<ArrServiceBase> self(this);
    ApiKeyCache &keys = m_keys;
    co_await m_secrets.remove(item.service, item.account);
    if (self)
        keys.invalidate(item);
}

QCoro::Task<> ArrServiceBase::verifyAPIKey(QString key, QUuid connectionID)
{
    co_await saveAPIKey(key, connectionID);
    const ApiKeyItem item = keyItem(connectionID);
    const QString keyService = m_keyService;
    QPointer<ArrServiceBase> self(this);
    ApiKeyCache &keys = m_keys;
    std::optional<IntegrationError> failure;
    try {
        const QString stored = co_await storedAPIKey(connectionID);
        if (stored != key) {
            if (self)
                keys.invalidate(item);
            AppLogger::shared().warning(u"API key verification failed"_s, u"MS.1"_s);
            failure = IntegrationError::unknown(
                u"API key verification failed — stored value does not match"_s);
        }
    } catch (const IntegrationError &error) {
        failure = error;
    }
    if (failure) {
        AppLogger::shared().error(
            u"Keychain: Failed to verify API key for %1 connection %2: %3"_s.arg(
                keyService, accountOf(connectionID), failure->errorDescription()));
        throw *failure;
    }
    AppLogger::shared().info(u"API key verified"_s, u"MS.1"_s);
}

HttpRequest ArrServiceBase::request(const QString &baseURL, const QString &path,
                                    const QString &apiKey, std::chrono::milliseconds timeout) const
{
    const QUrl url(baseURL + path, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty() || url.host().isEmpty())
        throw IntegrationError(IntegrationError::Case::invalidURL);
    HttpRequest request;
    request.url = url;
    request.headers.set("X-Api-Key", apiKey.toUtf8());
    request.timeout = timeout;
    request.totalTimeout = timeout;
    return request;
}

QCoro::Task<HttpResponse> ArrServiceBase::sendExpectingSuccess(HttpRequest request)
{
    HttpResponse response = co_await platform::Http::send(std::move(request));
    if (!response.isSuccess())
        throw IntegrationError(IntegrationError::Case::connectionFailed);
    co_return response;
}

QDateTime ArrServiceBase::distantPast()
{
    return QDateTime(QDate(1, 1, 1), QTime(0, 0), Qt::UTC);
}

QString ArrServiceBase::describeFailure(const std::exception &failure)
{
    if (const auto *integration = dynamic_cast<const IntegrationError *>(&failure))
        return integration->errorDescription();
    if (const auto *http = dynamic_cast<const platform::HttpError *>(&failure))
        return http->message();
    return QString::fromUtf8(failure.what());
}

QString ArrServiceBase::describeFailure(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception &error) {
        return describeFailure(error);
    } catch (...) {
        return u"unknown error"_s;
    }
}

QCoro::Task<>
ArrServiceBase::readHistoryPages(QString baseURL, QString apiKey, QueryItems extraItems,
                                 std::optional<QDateTime> since,
                                 std::function<HistoryPage(const QByteArray &)> readPage)
{
    QPointer<ArrServiceBase> self(this);
    qsizetype totalRead = 0;
    for (int page = 1;; ++page) {
        if (!self)
            throw platform::HttpError::cancelled();
        HttpRequest read = request(baseURL, u"/api/v3/history"_s, apiKey, settingsTimeout);
        QUrlQuery query;
        query.addQueryItem(u"page"_s, QString::number(page));
        query.addQueryItem(u"pageSize"_s, QString::number(historyPageSize));
        query.addQueryItem(u"sortKey"_s, u"date"_s);
        query.addQueryItem(u"sortDirection"_s, u"descending"_s);
        for (const auto &[name, value] : extraItems)
            query.addQueryItem(name, value.value_or(QString()));
        read.url.setQuery(query);
        const HttpResponse response = co_await sendExpectingSuccess(std::move(read));
        const HistoryPage answer = readPage(response.body);
        if (!since || *since == distantPast() || answer.recordCount == 0)
            break;
        const std::optional<QDateTime> oldest = parseArrDate(answer.lastDate);
        if (!oldest || *oldest <= *since || page == historyPageLimit)
            break;
        totalRead += answer.recordCount;
        if (totalRead >= answer.totalRecords)
            break;
    }
}

QCoro::Task<QJsonObject> ArrServiceBase::readRecord(QString baseURL, QString apiKey, QString path)
{
    HttpRequest read = request(baseURL, path, apiKey, settingsTimeout);
    const HttpResponse response = co_await sendExpectingSuccess(std::move(read));
    const QJsonValue answer = json::parse(response.body).raw();
    if (!answer.isObject())
        throw IntegrationError(IntegrationError::Case::connectionFailed);
    co_return answer.toObject();
}

QCoro::Task<> ArrServiceBase::writeRecord(QString baseURL, QString apiKey, QString path,
                                          QJsonObject record)
{
    HttpRequest write = request(baseURL, path, apiKey, settingsTimeout);
    write.method = "PUT";
    write.headers.set("Content-Type", "application/json");
    write.body = QJsonDocument(record).toJson(QJsonDocument::Compact);
    co_await sendExpectingSuccess(std::move(write));
}

QCoro::Task<std::optional<qint64>> ArrServiceBase::sendAdd(HttpRequest add)
{
    const QString name = m_serviceName;
    const HttpResponse answer = co_await platform::Http::send(std::move(add));
    checkDuplicateAdd(answer.status, answer.body, name);
    try {
        co_return json::decode<ServerAddResponse>(answer.body).id;
    } catch (const json::DecodingError &) {
        co_return std::nullopt;
    }
}

void ArrServiceBase::acceptDeleteAnswer(const HttpResponse &response, const QString &item) const
{
    if (response.isSuccess())
        return;
    if (response.status == 404) {
        AppLogger::shared().info(u"%1 already removed (404)"_s.arg(item));
        return;
    }
    const std::optional<QString> text = text::decodeUtf8(response.body);
    if (response.status == 500) {
        // How the services say an item is gone when their database has no row for it.
        const QString body = text.value_or(QString());
        if (body.contains(u"Expected query to return 1 rows but returned 0"_s)) {
            AppLogger::shared().info(
                u"%1 already removed (server returned 500 — row not found)"_s.arg(item));
            return;
        }
        AppLogger::shared().error(u"%1 DELETE failed (HTTP 500): %2"_s.arg(m_serviceName, body));
        throw IntegrationError::deleteFailed(500);
    }
    AppLogger::shared().error(u"%1 DELETE failed (HTTP %2): %3"_s.arg(
        m_serviceName, QString::number(response.status), text.value_or(u"no body"_s)));
    throw IntegrationError::deleteFailed(response.status);
}

void ArrServiceBase::failGrab(const HttpResponse &response, const QString &context) const
{
    const std::optional<QString> text = text::decodeUtf8(response.body);
    AppLogger::shared().error(u"%1 grab release failed (HTTP %2%3): %4"_s.arg(
        m_serviceName, QString::number(response.status), context,
        truncatedForLog(text).value_or(u"no body"_s)));
    throw IntegrationError::grabFailed(response.status, text);
}

std::optional<QString> ArrServiceBase::truncatedForLog(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    const QList<qsizetype> boundaries = graphemeBoundaries(*text);
    if (boundaries.size() <= logTextLimit)
        return text;
    QString shortened = *text;
    const qsizetype lineEnd = shortened.indexOf(QRegularExpression(u"[\\n\\r]"_s));
    if (lineEnd >= 0)
        shortened.truncate(lineEnd);
    const QList<qsizetype> kept = graphemeBoundaries(shortened);
    if (kept.size() > logTextLimit)
        shortened.truncate(kept.at(logTextLimit - 1));
    return shortened + u" [truncated, %1 chars total]"_s.arg(boundaries.size());
}

QCoro::Task<ArrServiceBase::HistoryMark>
ArrServiceBase::markNewestGrabFailed(QString baseURL, QUuid connectionID, QString path,
                                     QueryItems queryItems,
                                     std::function<bool(const QJsonObject &)> matches)
{
    using Outcome = HistoryMark::Outcome;
    QPointer<ArrServiceBase> self(this);
    const QString key = co_await apiKey(connectionID);
    if (!self)
        throw platform::HttpError::cancelled();
    HttpRequest read;
    try {
        read = request(baseURL, path, key, settingsTimeout);
    } catch (const IntegrationError &) {
        co_return HistoryMark {};
    }
    QUrlQuery query;
    for (const auto &[name, value] : queryItems)
        query.addQueryItem(name, value.value_or(QString()));
    read.url.setQuery(query);
    const HttpResponse history = co_await platform::Http::send(std::move(read));
    if (!self)
        throw platform::HttpError::cancelled();
    const QJsonDocument document = QJsonDocument::fromJson(history.body);
    if (!history.isSuccess() || !document.isArray() || !isListOfObjects(document.array()))
        co_return HistoryMark {};
    QList<QJsonObject> records = objectsOf(document.array());
    // Dates in one format compare as text; a record without one counts as the oldest.
    std::stable_sort(records.begin(), records.end(),
                     [](const QJsonObject &a, const QJsonObject &b) {
                         return a.value(u"date"_s).toString() > b.value(u"date"_s).toString();
                     });
    const auto chosen = std::find_if(records.cbegin(), records.cend(),
                                     [&matches](const QJsonObject &record) {
                                         const QJsonValue event = record.value(u"eventType"_s);
                                         return (event == QJsonValue(u"grabbed"_s)
                                                 || event == QJsonValue(u"downloadFolderImported"_s))
                                             && matches(record);
                                     });
    const QJsonValue idValue = chosen == records.cend() ? QJsonValue() : chosen->value(u"id"_s);
    const std::optional<qint64> recordId = idValue.isDouble()
            && idValue.toDouble() == double(qint64(idValue.toDouble()))
        ? std::optional<qint64>(qint64(idValue.toDouble()))
        : std::nullopt;
    if (!recordId)
        co_return HistoryMark {Outcome::nothingToMark, 0};
    HttpRequest mark;
    try {
        mark = request(baseURL, u"/api/v3/history/failed/"_s + QString::number(*recordId), key,
                       settingsTimeout);
    } catch (const IntegrationError &) {
        co_return HistoryMark {Outcome::refused, *recordId};
    }
    mark.method = "POST";
    const HttpResponse marked = co_await platform::Http::send(std::move(mark));
    co_return HistoryMark {marked.isSuccess() ? Outcome::marked : Outcome::refused, *recordId};
}

void ArrServiceBase::keyedWarning(const QString &key, const QString &message) const
{
    AppLogger::shared().logIfChanged(m_serviceName.toLower() + key, message, LogLevel::warning,
                                     message);
}

QString ArrServiceBase::rowLabel(const RemovableQueueRow &row) const
{
    return row.rules.title ? *row.rules.title : u"#"_s + QString::number(row.id);
}

QCoro::Task<bool>
ArrServiceBase::readQueuePages(QString baseURL, QString apiKey, QueryItems includeItems,
                               std::function<QueuePage(const QByteArray &)> readPage)
{
    QPointer<ArrServiceBase> self(this);
    qsizetype rowsRead = 0;
    qint64 total = 0;
    for (int page = 1;; ++page) {
        if (!self)
            throw platform::HttpError::cancelled();
        HttpRequest read = request(baseURL, u"/api/v3/queue"_s, apiKey, settingsTimeout);
        QUrlQuery query;
        query.addQueryItem(u"page"_s, QString::number(page));
        query.addQueryItem(u"pageSize"_s, QString::number(queuePageSize));
        for (const auto &[name, value] : includeItems)
            query.addQueryItem(name, value.value_or(QString()));
        read.url.setQuery(query);
        const HttpResponse response = co_await sendExpectingSuccess(std::move(read));
        const QueuePage answer = readPage(response.body);
        rowsRead += answer.recordCount;
        total = answer.totalRecords;
        if (answer.recordCount == 0 || rowsRead >= total || page == queuePageLimit)
            break;
    }
    if (!self)
        throw platform::HttpError::cancelled();
    const bool complete = rowsRead >= total;
    if (!complete)
        keyedWarning(u"-queue-truncated"_s,
                     u"%1 queue: read %2 of %3 rows. Removals that could untrack a shared download "
                     "will be refused until the whole queue can be read."_s.arg(
                         m_serviceName, QString::number(rowsRead), QString::number(total)));
    co_return complete;
}

ArrServiceBase::RemovableQueueRow ArrServiceBase::inspectedRow(RemovableQueueRow row)
{
    const std::optional<QList<ScannedDownloadFile>> files =
        row.outputPath ? scanDownloadFiles(row.outputPath) : std::nullopt;
    row.executable = files ? firstExecutableFile(*files) : std::nullopt;
    return row;
}

bool ArrServiceBase::refusesImporting(const RemovableQueueRow &row) const
{
    if (!queuerules::isBeingImported(row.rules) || row.executable)
        return false;
    keyedWarning(u"-refuse-importing-"_s + QString::number(row.id),
                 u"%1 queue: refusing to remove '%2' — %1 is importing it (state: %3, status: %4). "
                 "Interrupting an import loses the file."_s.arg(
                     m_serviceName, rowLabel(row), row.rules.trackedDownloadState.value_or(u"nil"_s),
                     row.rules.status.value_or(u"nil"_s)));
    return true;
}

bool ArrServiceBase::refusesSharedDownload(const RemovableQueueRow &row,
                                           const QList<queuerules::RowView> &rows,
                                           bool queueComplete, SharedDownloadGuard guard,
                                           const QString &others) const
{
    if (guard == SharedDownloadGuard::unchecked
        || !queuerules::mayShareDownload(row.rules, rows, queueComplete))
        return false;
    QString reason;
    switch (guard) {
    case SharedDownloadGuard::refuseShared:
        reason = u"its download carries other %1, and untracking it aborts theirs."_s.arg(others);
        break;
    case SharedDownloadGuard::allowIfNoData:
        if (queuerules::sharedDownloadIsIdle(row.rules, rows, queueComplete))
            return false;
        reason = u"its download carries other %1 and at least one holds data or is importing."_s
                     .arg(others);
        break;
    case SharedDownloadGuard::allowIfUnimportable:
        if (queuerules::sharedDownloadIsUnimportable(row.rules, rows, queueComplete))
            return false;
        reason = u"its download carries other %1 and at least one is still importable."_s.arg(
            others);
        break;
    case SharedDownloadGuard::unchecked:
        return false;
    }
    const QString downloadKey = row.rules.downloadId ? *row.rules.downloadId
                                                     : QString::number(row.id);
    keyedWarning(u"-refuse-shared-"_s + downloadKey,
                 u"%1 queue: refusing to remove '%2' — %3"_s.arg(m_serviceName, rowLabel(row),
                                                                  reason));
    return true;
}

QCoro::Task<bool> ArrServiceBase::sendQueueRemoval(QString baseURL, QUuid connectionID,
                                                   RemovableQueueRow row, bool blocklist,
                                                   bool skipRedownload)
{
    QPointer<ArrServiceBase> self(this);
    const QString key = co_await apiKey(connectionID);
    if (!self)
        throw platform::HttpError::cancelled();
    const QString name = rowLabel(row);
    const bool removeFromClient = queuerules::hasNoProgress(row.rules) || row.executable;
    QString path = u"/api/v3/queue/"_s + QString::number(row.id) + u"?removeFromClient="_s
        + (removeFromClient ? u"true"_s : u"false"_s) + u"&blocklist="_s
        + (blocklist ? u"true"_s : u"false"_s);
    if (skipRedownload)
        path += u"&skipRedownload=true"_s;
    if (removeFromClient) {
        if (row.executable)
            AppLogger::shared().warning(
                u"%1 queue: removing '%2' from the download client as well — it is not a video "
                "but an executable ('%3')"_s.arg(m_serviceName, name, *row.executable));
        else
            AppLogger::shared().info(u"%1 queue: removing '%2' from the download client as well "
                                     "— it never received any data"_s.arg(m_serviceName, name));
    }
    if (row.hasPostImportCategory)
        path += u"&changeCategory=true"_s;
    else
        AppLogger::shared().infoIfChanged(
            m_serviceName.toLower() + u"-no-post-import-category"_s,
            u"%1 queue: download client reports no post-import category, so untracked torrents "
            "stay in %1's category and may be rediscovered. Set one in %1 → Download Clients to "
            "make removals stick."_s.arg(m_serviceName));
    HttpRequest remove = request(baseURL, path, key, settingsTimeout);
    remove.method = "DELETE";
    const HttpResponse response = co_await platform::Http::send(std::move(remove));
    if (response.isSuccess() || response.status == 404)
        co_return true;
    throw IntegrationError(IntegrationError::Case::connectionFailed);
}

QCoro::Task<std::optional<bool>> ArrServiceBase::testDownloadClients(QString baseURL,
                                                                     QString apiKey)
{
    HttpRequest testAll;
    try {
        testAll = request(baseURL, u"/api/v3/downloadclient/testall"_s, apiKey, probeTimeout);
    } catch (const IntegrationError &) {
        co_return std::nullopt;
    }
    testAll.method = "POST";
    testAll.headers.set("Accept", "application/json");
    testAll.headers.set("Content-Type", "application/json");
    HttpResponse response;
    try {
        response = co_await platform::Http::send(std::move(testAll));
    } catch (const platform::HttpError &) {
        co_return std::nullopt;
    }
    // A 400 carries the same list: it is how the services report a failing client.
    if (!response.isSuccess() && response.status != 400)
        co_return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(response.body);
    if (!document.isArray() || !isListOfObjects(document.array()))
        co_return std::nullopt;
    for (const QJsonObject &client : objectsOf(document.array())) {
        const QJsonValue valid = client.value(u"isValid"_s);
        if (!valid.isBool() || valid.toBool())
            continue;
        const QJsonValue failures = client.value(u"validationFailures"_s);
        if (!isListOfObjects(failures))
            continue;
        for (const QJsonObject &failure : objectsOf(failures.toArray())) {
            if (failure.value(u"severity"_s).toString().toLower() == u"error"_s)
                co_return true;
        }
    }
    co_return false;
}

QCoro::Task<bool> ArrServiceBase::testConnection(QString baseURL, QString apiKey)
{
    return testSystemStatus(std::move(baseURL), std::move(apiKey), u"/api/v3/system/status"_s);
}

QCoro::Task<bool> ArrServiceBase::testSystemStatus(QString baseURL, QString apiKey, QString path)
{
    HttpRequest status = request(baseURL, path, apiKey, probeTimeout);
    status.headers.set("Accept", "application/json");
    const QString expected = m_serviceName;
    HttpResponse response;
    try {
        response = co_await platform::Http::send(std::move(status));
    } catch (const platform::HttpError &) {
        throw IntegrationError(IntegrationError::Case::connectionFailed);
    }
    if (response.status == 401)
        throw IntegrationError(IntegrationError::Case::authenticationFailed);
    if (!response.isSuccess())
        co_return false;
    co_return expected.isEmpty() || appNameMatches(response.body, expected);
}

QCoro::Task<QList<QJsonObject>> ArrServiceBase::getRecords(QString baseURL, QUuid connectionID,
                                                           QString path, QueryItems queryItems)
{
    const QString key = co_await apiKey(connectionID);
    HttpRequest read = request(baseURL, u"/"_s + path, key, probeTimeout);
    QUrlQuery query;
    for (const auto &[name, value] : queryItems)
        query.addQueryItem(name, value.value_or(QString()));
    if (!queryItems.isEmpty())
        read.url.setQuery(query);
    const HttpResponse response = co_await sendExpectingSuccess(std::move(read));
    const QJsonValue answer = json::parse(response.body).raw();
    if (isListOfObjects(answer))
        co_return objectsOf(answer.toArray());
    const QJsonValue records = answer.toObject().value(u"records"_s);
    if (answer.isObject() && isListOfObjects(records))
        co_return objectsOf(records.toArray());
    co_return QList<QJsonObject>();
}

QCoro::Task<QList<QualityProfile>> ArrServiceBase::qualityProfiles(QString baseURL,
                                                                   QUuid connectionID)
{
    const QString key = co_await apiKey(connectionID);
    HttpRequest read = request(baseURL, u"/api/v3/qualityprofile"_s, key, settingsTimeout);
    const HttpResponse response = co_await sendExpectingSuccess(std::move(read));
    co_return json::decode<QList<QualityProfile>>(response.body);
}

QCoro::Task<QList<RootFolder>> ArrServiceBase::rootFolders(QString baseURL, QUuid connectionID)
{
    const QString key = co_await apiKey(connectionID);
    HttpRequest read = request(baseURL, u"/api/v3/rootfolder"_s, key, settingsTimeout);
    const HttpResponse response = co_await sendExpectingSuccess(std::move(read));
    co_return json::decode<QList<RootFolder>>(response.body);
}

QCoro::Task<RootFolder> ArrServiceBase::addRootFolder(QString path, QString baseURL,
                                                      QUuid connectionID)
{
    const QList<RootFolder> folders = co_await rootFolders(baseURL, connectionID);
    for (const RootFolder &folder : folders) {
        if (withoutOneTrailingSlash(folder.path) == withoutOneTrailingSlash(path))
            co_return folder;
    }
    const QString key = co_await apiKey(connectionID);
    HttpRequest add = request(baseURL, u"/api/v3/rootfolder"_s, key, settingsTimeout);
    add.method = "POST";
    add.headers.set("Content-Type", "application/json");
    add.body = jsonBody(QJsonObject {{u"path"_s, path}});
    const HttpResponse response = co_await platform::Http::send(std::move(add));
    if (response.isSuccess())
        co_return json::decode<RootFolder>(response.body);
    const QJsonDocument document = QJsonDocument::fromJson(response.body);
    QStringList messages;
    if (document.isArray() && isListOfObjects(document.array())) {
        for (const QJsonObject &error : objectsOf(document.array())) {
            if (error.value(u"errorMessage"_s).isString())
                messages.append(error.value(u"errorMessage"_s).toString());
        }
    }
    if (!messages.isEmpty())
        throw IntegrationError::unknown(messages.join(u' '));
    throw IntegrationError(IntegrationError::Case::connectionFailed);
}

QCoro::Task<std::optional<qint64>> ArrServiceBase::tagID(QString label, QString baseURL,
                                                         QUuid connectionID)
{
    const QString key = co_await apiKey(connectionID);
    HttpRequest read = request(baseURL, u"/api/v3/tag"_s, key, settingsTimeout);
    const HttpResponse response = co_await sendExpectingSuccess(std::move(read));
    const QString wanted = label.toLower();
    for (const Tag &tag : json::decode<QList<Tag>>(response.body)) {
        if (tag.label.toLower() == wanted)
            co_return tag.id;
    }
    co_return std::nullopt;
}

QCoro::Task<qint64> ArrServiceBase::createTag(QString label, QString baseURL, QUuid connectionID)
{
    const std::optional<qint64> existing = co_await tagID(label, baseURL, connectionID);
    if (existing)
        co_return *existing;
    const QString key = co_await apiKey(connectionID);
    HttpRequest create = request(baseURL, u"/api/v3/tag"_s, key, settingsTimeout);
    create.method = "POST";
    create.headers.set("Content-Type", "application/json");
    create.body = jsonBody(QJsonObject {{u"label"_s, label}});
    const HttpResponse response = co_await sendExpectingSuccess(std::move(create));
    co_return json::decode<Tag>(response.body).id;
}

} // namespace kivora
