#pragma once

#include "core/models/ArrApiModels.h"

#include <QList>
#include <QString>

#include <concepts>
#include <optional>

// Rules that read a row of Radarr's or Sonarr's download queue the same way for both services:
// whether the service is importing it, whether its import has failed for good, and whether its
// download is shared with other rows. One download can carry several films or episodes, and
// removing one row untracks the download for all of them, so the shared-download rules answer
// "unsafe" whenever the queue was only partly read.
namespace kivora {

template<typename Row>
concept ArrQueueRow = requires(const Row &row)
{
    {
        row.title
        } -> std::convertible_to<std::optional<QString>>;
    {
        row.status
        } -> std::convertible_to<std::optional<QString>>;
    {
        row.size
        } -> std::convertible_to<std::optional<double>>;
    {
        row.sizeleft
        } -> std::convertible_to<std::optional<double>>;
    {
        row.downloadId
        } -> std::convertible_to<std::optional<QString>>;
    {
        row.trackedDownloadState
        } -> std::convertible_to<std::optional<QString>>;
    {
        row.statusMessages
        } -> std::convertible_to<std::optional<QList<ArrStatusMessage>>>;
    {
        row.errorMessage
        } -> std::convertible_to<std::optional<QString>>;
};

namespace queuerules {

// The fields the rules read, taken out of either row record.
struct RowView
{
    std::optional<QString> title;
    std::optional<QString> status;
    std::optional<double> size;
    std::optional<double> sizeleft;
    std::optional<QString> downloadId;
    std::optional<QString> trackedDownloadState;
    std::optional<QList<ArrStatusMessage>> statusMessages;
    std::optional<QString> errorMessage;
};

template<ArrQueueRow Row>
RowView view(const Row &row)
{
    return {row.title,          row.status,      row.size,
            row.sizeleft,       row.downloadId,  row.trackedDownloadState,
            row.statusMessages, row.errorMessage};
}

template<ArrQueueRow Row>
QList<RowView> views(const QList<Row> &rows)
{
    QList<RowView> out;
    out.reserve(rows.size());
    for (const Row &row : rows)
        out.append(view(row));
    return out;
}

bool isBeingImported(const RowView &row);
bool hasNoProgress(const RowView &row);
bool hasUnimportableMessage(const RowView &row);
bool reportsMissingFiles(const RowView &row);
bool downloadIdIsInfoHash(const RowView &row);
bool mayShareDownload(const RowView &row, const QList<RowView> &rows, bool queueComplete);
bool sharedDownloadIsIdle(const RowView &row, const QList<RowView> &rows, bool queueComplete);
bool sharedDownloadIsUnimportable(const RowView &row, const QList<RowView> &rows,
                                  bool queueComplete);

} // namespace queuerules

// The service is importing the row's download now.
template<ArrQueueRow Row>
bool isBeingImported(const Row &row)
{
    return queuerules::isBeingImported(queuerules::view(row));
}

// The row's download is still downloading and has received no data yet.
template<ArrQueueRow Row>
bool hasNoProgress(const Row &row)
{
    return queuerules::hasNoProgress(queuerules::view(row));
}

// The service reported that the download holds nothing it can import.
template<ArrQueueRow Row>
bool hasUnimportableMessage(const Row &row)
{
    return queuerules::hasUnimportableMessage(queuerules::view(row));
}

// One of the row's texts says files are missing.
template<ArrQueueRow Row>
bool reportsMissingFiles(const Row &row)
{
    return queuerules::reportsMissingFiles(queuerules::view(row));
}

// The download id is a torrent's info hash: exactly 40 hexadecimal digits.
template<ArrQueueRow Row>
bool downloadIdIsInfoHash(const Row &row)
{
    return queuerules::downloadIdIsInfoHash(queuerules::view(row));
}

// Other rows may belong to the row's download (always, when the queue was only partly read).
template<ArrQueueRow Row>
bool mayShareDownload(const Row &row, const QList<Row> &rows, bool queueComplete)
{
    return queuerules::mayShareDownload(queuerules::view(row), queuerules::views(rows),
                                        queueComplete);
}

// No row of the download holds data or is being imported.
template<ArrQueueRow Row>
bool sharedDownloadIsIdle(const Row &row, const QList<Row> &rows, bool queueComplete)
{
    return queuerules::sharedDownloadIsIdle(queuerules::view(row), queuerules::views(rows),
                                            queueComplete);
}

// Every row of the download has failed its import for good.
template<ArrQueueRow Row>
bool sharedDownloadIsUnimportable(const Row &row, const QList<Row> &rows, bool queueComplete)
{
    return queuerules::sharedDownloadIsUnimportable(queuerules::view(row), queuerules::views(rows),
                                                    queueComplete);
}

} // namespace kivora
