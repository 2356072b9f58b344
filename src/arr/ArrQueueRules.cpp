#include "arr/ArrQueueRules.h"

using namespace Qt::Literals::StringLiterals;

namespace kivora::queuerules {
namespace {

QString lowered(const std::optional<QString> &text)
{
    return text ? text->toLower() : QString();
}

// errorMessage first, then every line of every status message, in order.
QStringList rowTexts(const RowView &row)
{
    QStringList texts;
    if (row.errorMessage)
        texts.append(*row.errorMessage);
    for (const ArrStatusMessage &message : row.statusMessages.value_or(QList<ArrStatusMessage>())) {
        if (message.messages)
            texts.append(*message.messages);
    }
    return texts;
}

bool hasDownloadId(const RowView &row)
{
    return row.downloadId && !row.downloadId->isEmpty();
}

// The rows of the row's download; the row alone when it names no download.
QList<RowView> downloadGroup(const RowView &row, const QList<RowView> &rows)
{
    if (!hasDownloadId(row))
        return {row};
    QList<RowView> group;
    for (const RowView &other : rows) {
        if (other.downloadId == row.downloadId)
            group.append(other);
    }
    return group;
}

bool isDownloadingState(const RowView &row)
{
    if (row.trackedDownloadState)
        return lowered(row.trackedDownloadState) == u"downloading"_s;
    return lowered(row.status) != u"completed"_s;
}

bool titleNamesDownloadId(const RowView &row)
{
    if (!row.title || !hasDownloadId(row))
        return false;
    const QString title = row.title->trimmed();
    return !title.isEmpty() && title.compare(*row.downloadId, Qt::CaseInsensitive) == 0;
}

bool showsNoProgress(const RowView &row)
{
    if (row.size && *row.size > 0)
        return row.sizeleft && *row.sizeleft >= *row.size;
    return titleNamesDownloadId(row) || downloadIdIsInfoHash(row);
}

bool showsUnderOnePercent(const RowView &row)
{
    return row.size && *row.size > 0 && row.sizeleft
        && (*row.size - *row.sizeleft) / *row.size < 0.01;
}

bool isEmptyAndIdle(const RowView &row)
{
    return isDownloadingState(row) && !reportsMissingFiles(row)
        && (showsNoProgress(row) || showsUnderOnePercent(row)) && !isBeingImported(row);
}

} // namespace

bool hasNoProgress(const RowView &row)
{
    return isDownloadingState(row) && !reportsMissingFiles(row) && showsNoProgress(row);
}

bool isBeingImported(const RowView &row)
{
    if (row.trackedDownloadState) {
        const QString state = lowered(row.trackedDownloadState);
        if (state == u"importing"_s)
            return true;
        if (state == u"importpending"_s)
            return !hasUnimportableMessage(row);
        static const QStringList settled {u"imported"_s, u"failed"_s,        u"failedpending"_s,
                                          u"ignored"_s,  u"importblocked"_s, u"downloading"_s};
        if (settled.contains(state))
            return false;
    }
    return lowered(row.status) == u"completed"_s;
}

bool hasUnimportableMessage(const RowView &row)
{
    for (const QString &text : rowTexts(row)) {
        if (text.startsWith(u"No files found are eligible for import"_s)
            || text.startsWith(u"Invalid video file, unsupported extension"_s))
            return true;
    }
    return false;
}

bool reportsMissingFiles(const RowView &row)
{
    for (const QString &text : rowTexts(row)) {
        if (text.contains(u"missing files"_s, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

bool downloadIdIsInfoHash(const RowView &row)
{
    if (!row.downloadId || row.downloadId->size() != 40)
        return false;
    for (const QChar c : *row.downloadId) {
        const char16_t u = c.unicode();
        const bool hex =
            (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F');
        if (!hex)
            return false;
    }
    return true;
}

bool mayShareDownload(const RowView &row, const QList<RowView> &rows, bool queueComplete)
{
    if (!hasDownloadId(row))
        return false;
    if (!queueComplete)
        return true;
    qsizetype carriers = 0;
    for (const RowView &other : rows) {
        if (other.downloadId == row.downloadId)
            ++carriers;
    }
    return carriers >= 2;
}

bool sharedDownloadIsIdle(const RowView &row, const QList<RowView> &rows, bool queueComplete)
{
    if (!queueComplete)
        return false;
    for (const RowView &member : downloadGroup(row, rows)) {
        if (!isEmptyAndIdle(member))
            return false;
    }
    return true;
}

bool sharedDownloadIsUnimportable(const RowView &row, const QList<RowView> &rows,
                                  bool queueComplete)
{
    if (!queueComplete)
        return false;
    for (const RowView &member : downloadGroup(row, rows)) {
        if (!hasUnimportableMessage(member) || isBeingImported(member))
            return false;
    }
    return true;
}

} // namespace kivora::queuerules
