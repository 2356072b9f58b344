#pragma once

#include "arr/ArrQueueRules.h"
#include "core/models/ArrApiModels.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <QUuid>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <exception>
#include <functional>
#include <optional>
#include <utility>

namespace kivora {

class ApiKeyCache;
struct ApiKeyItem;

namespace platform {
class SecretStore;
struct HttpRequest;
struct HttpResponse;
} // namespace platform

// What the Sonarr, Radarr and Prowlarr clients share: their API keys in the secret store (one
// item per connection, under the service's own name), the shape of a request (the key in
// "X-Api-Key", a time-out per kind of request), the connection and download-client tests and the
// small reads the setup views and polls share. Requests go to the address as stored plus the API
// path; the address is cleaned of trailing slashes when a connection is saved.
//
// Every failure is an IntegrationError, except transfer errors (platform::HttpError) and JSON
// errors of the data reads, which reach the caller unchanged.
class ArrServiceBase : public QObject
{
    Q_OBJECT

public:
    // Secret-store service names of the three kinds of connection.
    static const QString radarrKeyService;
    static const QString sonarrKeyService;
    static const QString prowlarrKeyService;

    // `serviceName` is "Radarr", "Sonarr" or "Prowlarr"; the store and the cache outlive this.
    ArrServiceBase(QString keyService, QString serviceName, platform::SecretStore &secrets,
                   ApiKeyCache &keys, QObject *parent = nullptr);

    const QString &serviceName() const { return m_serviceName; }
    const QString &keyService() const { return m_keyService; }

    // Writes the key over the stored one, or adds it; a failed write keeps the key that was
    // stored and throws IntegrationError unknown with the store's status.
    QCoro::Task<> saveAPIKey(QString key, QUuid connectionID);
    // The connection's key, from memory when it was read before; missingAPIKey when none.
    QCoro::Task<QString> apiKey(QUuid connectionID);
    // The key as the store holds it now, past the memory.
    QCoro::Task<QString> storedAPIKey(QUuid connectionID);
    // Never fails: a missing key is no error.
    QCoro::Task<> deleteAPIKey(QUuid connectionID);
    // Saves the key and reads it back; throws when what comes back differs.
    QCoro::Task<> verifyAPIKey(QString key, QUuid connectionID);

    // True when a download client fails its test, false when all pass, nothing without a
    // readable answer. Never throws.
    QCoro::Task<std::optional<bool>> testDownloadClients(QString baseURL, QString apiKey);
    // Whether the address answers as this service with this key: authenticationFailed on 401,
    // connectionFailed when no answer came, false for any other refusal or another application.
    virtual QCoro::Task<bool> testConnection(QString baseURL, QString apiKey);

    using QueryItems = QList<std::pair<QString, std::optional<QString>>>;
    // The objects of a list answer, or of the "records" list of a paged one.
    QCoro::Task<QList<QJsonObject>> getRecords(QString baseURL, QUuid connectionID, QString path,
                                               QueryItems queryItems);
    QCoro::Task<QList<QualityProfile>> qualityProfiles(QString baseURL, QUuid connectionID);
    QCoro::Task<QList<RootFolder>> rootFolders(QString baseURL, QUuid connectionID);
    // The folder of that path (one trailing "/" aside), added when the service has none.
    QCoro::Task<RootFolder> addRootFolder(QString path, QString baseURL, QUuid connectionID);
    // The id of the tag with this label, ignoring case.
    QCoro::Task<std::optional<qint64>> tagID(QString label, QString baseURL, QUuid connectionID);
    // The id of the tag with this label, created when the service has none.
    QCoro::Task<qint64> createTag(QString label, QString baseURL, QUuid connectionID);

    // How a queue removal treats a download that other rows may share: refuse it, do not
    // check, or allow it only when none of its rows holds data or is being imported, or only
    // when every one of its rows can never be imported.
    enum class SharedDownloadGuard { refuseShared, unchecked, allowIfNoData, allowIfUnimportable };

    // An answer body fit for one log line: whole up to 300 characters (as a user counts them),
    // else its first line cut to 300 characters with the full length noted.
    static std::optional<QString> truncatedForLog(const std::optional<QString> &text);

    // Passed as `since` to read only the newest page of a history.
    static QDateTime distantPast();

    // The user text of a failure, whichever layer threw it (the service's own wording, the
    // transport's, or the bare message).
    static QString describeFailure(const std::exception &failure);
    static QString describeFailure(const std::exception_ptr &failure);

protected:
    ApiKeyItem keyItem(const QUuid &connectionID) const;
    // A request to the address joined with `path`; invalidURL when that is no URL.
    platform::HttpRequest request(const QString &baseURL, const QString &path,
                                  const QString &apiKey, std::chrono::milliseconds timeout) const;
    // The connection test against the system status at `path`, as testConnection() describes.
    QCoro::Task<bool> testSystemStatus(QString baseURL, QString apiKey, QString path);
    // The answer of a data request; connectionFailed outside 200-299.
    static QCoro::Task<platform::HttpResponse> sendExpectingSuccess(platform::HttpRequest request);

    // What the paging of a history needs to know of one page.
    struct HistoryPage
    {
        qsizetype recordCount = 0;
        qint64 totalRecords = 0;
        // The date of the page's last (oldest) record.
        std::optional<QString> lastDate;
    };
    template<typename Record>
    static HistoryPage historyPageOf(const ArrHistoryResponse<Record> &page)
    {
        return HistoryPage {page.records.size(), page.totalRecords,
                            page.records.isEmpty()
                                ? std::nullopt
                                : std::optional<QString>(page.records.last().date)};
    }
    // Reads the history at "/api/v3/history", newest first, 100 records a page, with
    // `extraItems` after the sort items: without `since` (or with the distant past) one page;
    // with it, page after page until the oldest record read is no later than `since`, the
    // history ends or ten pages were read. `readPage` decodes a page's body, keeps its records
    // and throws when the body does not decode; a refused page throws connectionFailed.
    QCoro::Task<> readHistoryPages(QString baseURL, QString apiKey, QueryItems extraItems,
                                   std::optional<QDateTime> since,
                                   std::function<HistoryPage(const QByteArray &)> readPage);
    // The record at `path`, whole, for a write-back that keeps the members this program does
    // not model; connectionFailed when refused or when the answer is no JSON object.
    QCoro::Task<QJsonObject> readRecord(QString baseURL, QString apiKey, QString path);
    // PUTs the record to `path`; connectionFailed when refused.
    QCoro::Task<> writeRecord(QString baseURL, QString apiKey, QString path, QJsonObject record);
    // Sends an add and judges the answer as checkDuplicateAdd() does; the new item's id, when
    // the answer names one.
    QCoro::Task<std::optional<qint64>> sendAdd(platform::HttpRequest add);
    // Judges the answer to the DELETE of `item` ("Sonarr series 12"): 404 and the 500 of a
    // row already gone count as removed; any other refusal is logged and throws deleteFailed.
    void acceptDeleteAnswer(const platform::HttpResponse &response, const QString &item) const;
    // Logs a refused grab, its answer shortened for the line, and throws grabFailed with the
    // whole answer. `context` follows the status in the line (", movieId: 5").
    [[noreturn]] void failGrab(const platform::HttpResponse &response,
                               const QString &context) const;

    // What marking a grab failed through the history came to.
    struct HistoryMark
    {
        enum class Outcome { marked, nothingToMark, refused };
        Outcome outcome = Outcome::refused;
        // The record marked, or the one that could not be (0 when it has no id).
        qint64 recordId = 0;
    };
    // Reads the history at `path` with `queryItems`, takes its newest record (by "date") that
    // is a grab or a folder import and that `matches` accepts, and asks the service to mark it
    // failed, which blocklists its release. `nothingToMark` when there is no such record or it
    // has no id; `refused` for a bad address, a refused request or an answer that is no list of
    // records. A missing key and a failed transfer throw.
    QCoro::Task<HistoryMark> markNewestGrabFailed(QString baseURL, QUuid connectionID, QString path,
                                                  QueryItems queryItems,
                                                  std::function<bool(const QJsonObject &)> matches);

    // What the queue paging needs to know of one page.
    struct QueuePage
    {
        qsizetype recordCount = 0;
        qint64 totalRecords = 0;
    };
    // Reads "/api/v3/queue" in pages of 200, at most 25 of them, with `includeItems` after the
    // paging items; `readPage` decodes a page's body and keeps its rows. Answers whether every
    // row was read; when not, warns once per change of the counts.
    QCoro::Task<bool> readQueuePages(QString baseURL, QString apiKey, QueryItems includeItems,
                                     std::function<QueuePage(const QByteArray &)> readPage);

    // A queue row as the guarded removal reads it.
    struct RemovableQueueRow
    {
        qint64 id = 0;
        queuerules::RowView rules;
        std::optional<QString> outputPath;
        bool hasPostImportCategory = false;
        // The executable the download holds instead of a video, when it does.
        std::optional<QString> executable;
    };
    // Looks into the row's download for an executable.
    template<ArrQueueRow Row>
    static RemovableQueueRow removableRow(const Row &row)
    {
        return inspectedRow(RemovableQueueRow {row.id, queuerules::view(row), row.outputPath,
                                               row.downloadClientHasPostImportCategory.value_or(
                                                   false),
                                               std::nullopt});
    }
    // True, after a warning, when removing the row would interrupt its import. A download
    // that holds an executable is never worth waiting for.
    bool refusesImporting(const RemovableQueueRow &row) const;
    // True, after a warning, when `guard` refuses to untrack a download that other rows may
    // share; `others` names what those rows stand for ("films", "episodes").
    bool refusesSharedDownload(const RemovableQueueRow &row, const QList<queuerules::RowView> &rows,
                               bool queueComplete, SharedDownloadGuard guard,
                               const QString &others) const;
    // Sends the removal, dropping the download from the client too when it never received
    // data or holds an executable. True when removed or already gone; connectionFailed else.
    QCoro::Task<bool> sendQueueRemoval(QString baseURL, QUuid connectionID, RemovableQueueRow row,
                                       bool blocklist, bool skipRedownload);

private:
    static RemovableQueueRow inspectedRow(RemovableQueueRow row);
    QString rowLabel(const RemovableQueueRow &row) const;
    void keyedWarning(const QString &key, const QString &message) const;

    QString m_keyService;
    QString m_serviceName;
    platform::SecretStore &m_secrets;
    ApiKeyCache &m_keys;
};

} // namespace kivora
