#include "backend/RenameHistoryServerClient.h"

#include "backend/AuthTokenManager.h"
#include "backend/ClientIDManager.h"
#include "backend/CurrentHouseholdMember.h"
#include "core/AppLogger.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>

#include <cmath>
#include <limits>

using namespace Qt::Literals::StringLiterals;

namespace kivora {

namespace {

const QString kBatchPath = u"v1/rename-history/batch"_s;
const QString kReadPath = u"v1/rename-history"_s;
const QString kLabel = u"rename-history"_s;

const BackendDataError::Texts &errorTexts()
{
    static const BackendDataError::Texts texts {u"Rename history server error (HTTP "_s,
                                                u"Rename history: failed to construct URL for "_s,
                                                {}};
    return texts;
}

// This device's identity, until the household manager answers for the member.
class DeviceMember final : public CurrentHouseholdMember
{
public:
    QString currentUserId() const override { return ClientIDManager::shared().userID(); }
};

double secondsSince1970(const QDateTime &instant)
{
    return double(instant.toMSecsSinceEpoch()) / 1000.0;
}

QString uuidText(const QUuid &id)
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

// Only the plain 8-4-4-4-12 form counts, in either case.
std::optional<QUuid> uuidFrom(const QJsonValue &value)
{
    if (!value.isString() || value.toString().size() != 36)
        return std::nullopt;
    const QUuid id = QUuid::fromString(value.toString());
    if (id.isNull() && value.toString() != u"00000000-0000-0000-0000-000000000000"_s)
        return std::nullopt;
    return id;
}

// A JSON number with no fraction that fits 64 bits.
std::optional<qint64> wholeNumber(const QJsonValue &value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    if (!std::isfinite(number) || std::trunc(number) != number)
        return std::nullopt;
    constexpr qint64 outOfRange = std::numeric_limits<qint64>::min();
    const qint64 whole = value.toInteger(outOfRange);
    if (whole == outOfRange && number != double(outOfRange))
        return std::nullopt;
    return whole;
}

QList<std::optional<qint64>> fileSizes(const QList<QUrl> &files)
{
    QList<std::optional<qint64>> sizes;
    for (const QUrl &file : files)
        sizes.append(RenameHistoryServerClient::readFileSize(file));
    return sizes;
}

void checkStatus(const platform::HttpResponse &response)
{
    if (!response.isSuccess())
        throw RenameHistoryServerError::serverError(response.status);
}

// Takes copies of what it needs: a caller that started an upload and went away leaves it running.
QCoro::Task<> postChunks(BackendDataClient frame, const CurrentHouseholdMember *member,
                         platform::Clock *clock, QList<RenameHistoryEntry> entries)
{
    if (entries.isEmpty())
        co_return;
    const QString userId = member->currentUserId();
    if (userId.isEmpty())
        co_return;
    for (qsizetype start = 0; start < entries.size();
         start += RenameHistoryServerClient::batchSize) {
        QJsonArray chunk;
        for (const RenameHistoryEntry &entry :
             entries.mid(start, RenameHistoryServerClient::batchSize))
            chunk.append(entry.serverObject(userId, clock->now()));
        platform::HttpRequest request = co_await frame.makeRequest(kBatchPath, "POST");
        request.body = QJsonDocument(chunk).toJson(QJsonDocument::Compact);
        const platform::HttpResponse response = co_await frame.send(request, kLabel, true);
        checkStatus(response);
    }
    AppLogger::shared().debug(u"Saved %1 rename history entr(ies) to server"_s.arg(entries.size()));
}

QString errorText(const std::exception &error)
{
    if (const auto *backend = dynamic_cast<const BackendError *>(&error))
        return backend->userMessage();
    if (const auto *http = dynamic_cast<const platform::HttpError *>(&error))
        return http->message();
    return QString::fromUtf8(error.what());
}

} // namespace

QJsonObject RenameHistoryEntry::serverObject(const QString &userId, const QDateTime &now) const
{
    QJsonObject object {
        {u"id"_s, uuidText(id)},
        {u"original_file_name"_s, originalFileName},
        {u"renamed_file_name"_s, renamedFileName},
        {u"media_type"_s, mediaType},
        {u"date_processed"_s, secondsSince1970(dateProcessed)},
        {u"success"_s, success},
        {u"added_by_user_id"_s, userId},
        {u"last_modified"_s, secondsSince1970(now)},
    };
    if (tmdbId)
        object.insert(u"tmdb_id"_s, *tmdbId);
    if (watchlistItemId)
        object.insert(u"watchlist_item_id"_s, uuidText(*watchlistItemId));
    if (fileSize)
        object.insert(u"file_size"_s, *fileSize);
    if (errorMessage)
        object.insert(u"error_message"_s, *errorMessage);
    return object;
}

std::optional<RenameHistoryEntry> RenameHistoryEntry::fromServerObject(const QJsonObject &object)
{
    const std::optional<QUuid> id = uuidFrom(object.value(u"id"_s));
    const QJsonValue original = object.value(u"original_file_name"_s);
    const QJsonValue renamed = object.value(u"renamed_file_name"_s);
    const QJsonValue mediaType = object.value(u"media_type"_s);
    const QJsonValue date = object.value(u"date_processed"_s);
    if (!id || !original.isString() || !renamed.isString() || !mediaType.isString()
        || !date.isDouble() || !std::isfinite(date.toDouble()))
        return std::nullopt;

    RenameHistoryEntry entry;
    entry.id = *id;
    entry.originalFileName = original.toString();
    entry.renamedFileName = renamed.toString();
    entry.mediaType = mediaType.toString();
    entry.dateProcessed =
        QDateTime::fromMSecsSinceEpoch(qint64(std::llround(date.toDouble() * 1000.0)), Qt::UTC);
    if (const std::optional<qint64> tmdbId = wholeNumber(object.value(u"tmdb_id"_s)); tmdbId
        && *tmdbId >= std::numeric_limits<int>::min() && *tmdbId <= std::numeric_limits<int>::max())
        entry.tmdbId = int(*tmdbId);
    entry.fileSize = wholeNumber(object.value(u"file_size"_s));
    // A number counts as true only when it is 1; a bool as itself; anything else as success.
    const QJsonValue success = object.value(u"success"_s);
    if (const std::optional<qint64> flag = wholeNumber(success))
        entry.success = *flag == 1;
    else if (success.isBool())
        entry.success = success.toBool();
    if (const QJsonValue message = object.value(u"error_message"_s); message.isString())
        entry.errorMessage = message.toString();
    entry.watchlistItemId = uuidFrom(object.value(u"watchlist_item_id"_s));
    return entry;
}

RenameHistoryServerClient &RenameHistoryServerClient::shared()
{
    static const DeviceMember member;
    static RenameHistoryServerClient client(BackendDataClient(), member);
    return client;
}

RenameHistoryServerClient::RenameHistoryServerClient(BackendDataClient frame,
                                                     const CurrentHouseholdMember &member,
                                                     platform::Clock &clock)
    : m_frame(std::move(frame))
    , m_member(member)
    , m_clock(clock)
{ }

QCoro::Task<> RenameHistoryServerClient::saveRenames(QList<Move> moves, std::optional<int> tmdbId,
                                                     std::optional<QUuid> watchlistItemId,
                                                     QString mediaType)
{
    if (moves.isEmpty())
        co_return;
    const BackendDataClient frame = m_frame;
    const CurrentHouseholdMember *member = &m_member;
    platform::Clock *clock = &m_clock;

    QList<QUrl> files;
    for (const Move &move : std::as_const(moves))
        files.append(move.newURL);
    // A large batch must not hold up the main thread on the file system.
    const QFuture<QList<std::optional<qint64>>> reading = QtConcurrent::run(fileSizes, files);
    const QList<std::optional<qint64>> sizes = co_await reading;

    QList<RenameHistoryEntry> entries;
    for (qsizetype i = 0; i < moves.size(); ++i)
        entries.append(makeEntry(moves.at(i), sizes.value(i), mediaType, tmdbId, watchlistItemId));
    try {
        co_await postChunks(frame, member, clock, entries);
    } catch (const std::exception &error) {
        AppLogger::shared().warning(u"Failed to save %1 rename history entr(ies): %2"_s.arg(
            QString::number(entries.size()), errorText(error)));
    }
}

QCoro::Task<> RenameHistoryServerClient::postBatch(QList<RenameHistoryEntry> entries)
{
    return postChunks(m_frame, &m_member, &m_clock, std::move(entries));
}

QCoro::Task<QList<RenameHistoryEntry>> RenameHistoryServerClient::fetch(QDateTime since, int limit)
{
    const QString userId = m_member.currentUserId();
    if (userId.isEmpty())
        co_return QList<RenameHistoryEntry>();
    const BackendDataClient frame = m_frame;
    const std::optional<QUrl> url =
        frame.makeURL(kReadPath,
                      {{u"user_ids"_s, userId},
                       {u"since"_s, AuthTokenManager::formatExpiry(since)},
                       {u"limit"_s, QString::number(limit)}});
    if (!url)
        throw RenameHistoryServerError::invalidURL(kReadPath);
    platform::HttpRequest request = co_await frame.makeQueryRequest(*url);
    request.headers.set("Content-Type", "application/json");
    const platform::HttpResponse response = co_await frame.send(request, kLabel, true);
    checkStatus(response);
    co_return decodeEntries(response.body);
}

RenameHistoryEntry RenameHistoryServerClient::makeEntry(const Move &move,
                                                        std::optional<qint64> fileSize,
                                                        const QString &mediaType,
                                                        std::optional<int> tmdbId,
                                                        std::optional<QUuid> watchlistItemId)
{
    const QFileInfo original(move.originalURL.toLocalFile());
    const QFileInfo renamed(move.newURL.toLocalFile());
    RenameHistoryEntry entry;
    entry.originalFileName = original.fileName();
    entry.renamedFileName = renamed.fileName();
    entry.sourcePath = original.path();
    entry.destinationPath = renamed.path();
    entry.mediaType = mediaType;
    entry.tmdbId = move.tmdbId ? move.tmdbId : tmdbId;
    entry.watchlistItemId = watchlistItemId;
    entry.dateProcessed = move.date;
    entry.fileSize = fileSize;
    return entry;
}

std::optional<qint64> RenameHistoryServerClient::readFileSize(const QUrl &file)
{
    const QFileInfo info(file.toLocalFile());
    if (!info.exists())
        return std::nullopt;
    return info.size();
}

QList<RenameHistoryEntry> RenameHistoryServerClient::decodeEntries(const QByteArray &body)
{
    const QJsonDocument document = QJsonDocument::fromJson(body);
    const QJsonValue rows = document.object().value(u"entries"_s);
    if (!document.isObject() || !rows.isArray())
        return {};
    const QJsonArray array = rows.toArray();
    if (!std::all_of(array.begin(), array.end(),
                     [](const QJsonValue &row) { return row.isObject(); }))
        return {};
    QList<RenameHistoryEntry> entries;
    for (const QJsonValue &row : array) {
        if (std::optional<RenameHistoryEntry> entry =
                RenameHistoryEntry::fromServerObject(row.toObject()))
            entries.append(std::move(*entry));
    }
    return entries;
}

RenameHistoryServerError RenameHistoryServerError::serverError(int statusCode)
{
    return RenameHistoryServerError(errorTexts(), Kind::serverError, statusCode, {});
}

RenameHistoryServerError RenameHistoryServerError::invalidURL(const QString &path)
{
    return RenameHistoryServerError(errorTexts(), Kind::invalidURL, 0, path);
}

} // namespace kivora
