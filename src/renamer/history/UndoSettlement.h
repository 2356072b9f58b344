#pragma once

#include "renamer/history/RenameRecord.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <utility>

namespace kivora {

// Why one record of an undo or a redo was not moved; the record stays where it was.
struct UndoError
{
    enum class Kind {
        fileNotFound, // url(): the file that was to be moved is gone
        couldNotCreateDirectory, // url(): the folder it was to go into could not be made
        moveFailed, // the move itself failed (something already at the place, no space, ...)
    };

    Kind kind = Kind::fileNotFound;
    QUrl url;
    QString description; // the text shown to the user

    static UndoError fileNotFound(const QUrl &file);
    static UndoError couldNotCreateDirectory(const QUrl &folder);
    static UndoError moveFailed(const QString &description);

    bool operator==(const UndoError &) const = default;
};

// Which command an outcome belongs to.
enum class HistoryAction { undo, undoAll, redo };

// The pure bookkeeping of undo and redo: how a batch splits, and how an outcome is told.
namespace UndoSettlement {

// The records of `batch` that are among `succeeded` (by id) and the others, both in batch order.
std::pair<QList<RenameRecord>, QList<RenameRecord>> split(const QList<RenameRecord> &batch,
                                                          const QList<RenameRecord> &succeeded);

struct Summary
{
    QString title;
    QString message;
    bool hasFailures = false;

    bool operator==(const Summary &) const = default;
};

// The title and message the command's outcome is reported with.
Summary summary(HistoryAction action, const QList<RenameRecord> &moved,
                const QList<UndoError> &failures);

} // namespace UndoSettlement

} // namespace kivora
