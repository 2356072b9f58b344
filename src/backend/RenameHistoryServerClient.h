#pragma once

#include "backend/BackendDataClient.h"
#include "platform/Clock.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUrl>
#include <QUuid>
#include <qcoro/qcorotask.h>

#include <optional>

namespace kivora {

class CurrentHouseholdMember;

// One completed move as the backend keeps it.
struct RenameHistoryEntry
{
    QUuid id = QUuid::createUuid();
    QString originalFileName; // last path component before the move
    QString renamedFileName; // last path component after it
    QString sourcePath; // folder the file came from; never sent, empty when read back
    QString destinationPath; // folder it went to; never sent, empty when read back
    QString mediaType; // free text of the caller
    std::optional<int> tmdbId;
    std::optional<QUuid> watchlistItemId;
    QDateTime dateProcessed;
    std::optional<qint64> fileSize;
    bool success = true;
    std::optional<QString> errorMessage;

    bool operator==(const RenameHistoryEntry &) const = default;

    // The upload object, sent under `userId` and stamped "last_modified" `now`; no folder paths.
    [[nodiscard]] QJsonObject serverObject(const QString &userId, const QDateTime &now) const;
    // One row of a read answer; nothing when a required key is missing or of the wrong type.
    static std::optional<RenameHistoryEntry> fromServerObject(const QJsonObject &object);
};

// The backend's copy of the rename history ("v1/rename-history"): every batch of moves the
// rename history records is uploaded, and the current member's entries can be read back.
//
// Lives on the main thread. `member` and `clock` must outlive the client and every call it
// started.
class RenameHistoryServerClient
{
public:
    static constexpr int batchSize = 500;

    // A move as the rename history hands it over.
    struct Move
    {
        QUrl originalURL;
        QUrl newURL;
        QDateTime date;
        std::optional<int> tmdbId;
    };

    // The configured backend with this device's identity as the current member.
    static RenameHistoryServerClient &shared();

    RenameHistoryServerClient(BackendDataClient frame, const CurrentHouseholdMember &member,
                              platform::Clock &clock = platform::Clock::system());

    // Uploads one entry per move, with each moved file's size read off the main thread. Never
    // fails to the caller: a failed upload is logged once and not kept for another attempt.
    QCoro::Task<> saveRenames(QList<Move> moves, std::optional<int> tmdbId,
                              std::optional<QUuid> watchlistItemId, QString mediaType);
    // POSTs the entries in chunks of batchSize, one after another; the first failing chunk ends
    // the call with its error (chunks sent before it stay saved). Without a current member id
    // nothing is sent. Throws RenameHistoryServerError or the request runner's error.
    QCoro::Task<> postBatch(QList<RenameHistoryEntry> entries);
    // The current member's entries since `since`, at most `limit`, in the backend's order; an
    // answer of the wrong shape is an empty list. Throws like postBatch.
    QCoro::Task<QList<RenameHistoryEntry>> fetch(QDateTime since, int limit);

    // The entry of `move`: a fresh id, the move's own TMDB id before `tmdbId`.
    static RenameHistoryEntry makeEntry(const Move &move, std::optional<qint64> fileSize,
                                        const QString &mediaType, std::optional<int> tmdbId,
                                        std::optional<QUuid> watchlistItemId);
    // Nothing when the file cannot be read.
    static std::optional<qint64> readFileSize(const QUrl &file);
    // The rows of a read answer, bad rows left out; nothing at all when "entries" is missing or
    // holds anything but objects.
    static QList<RenameHistoryEntry> decodeEntries(const QByteArray &body);

private:
    BackendDataClient m_frame;
    const CurrentHouseholdMember &m_member;
    platform::Clock &m_clock;
};

class RenameHistoryServerError : public BackendDataError
{
public:
    // "Rename history server error (HTTP <status>)"
    static RenameHistoryServerError serverError(int statusCode);
    // "Rename history: failed to construct URL for <path>"
    static RenameHistoryServerError invalidURL(const QString &path);

private:
    using BackendDataError::BackendDataError;
};

} // namespace kivora
