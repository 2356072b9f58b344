#include "renamer/history/UndoSettlement.h"

#include <QSet>

using namespace Qt::Literals::StringLiterals;

namespace kivora {

UndoError UndoError::fileNotFound(const QUrl &file)
{
    return {Kind::fileNotFound, file,
            u"Could not perform undo because the file at %1 no longer exists."_s.arg(
                file.toLocalFile())};
}

UndoError UndoError::couldNotCreateDirectory(const QUrl &folder)
{
    return {Kind::couldNotCreateDirectory, folder,
            u"Could not create the original directory at %1 to undo the move."_s.arg(
                folder.toLocalFile())};
}

UndoError UndoError::moveFailed(const QString &description)
{
    return {Kind::moveFailed, {}, description};
}

namespace UndoSettlement {

std::pair<QList<RenameRecord>, QList<RenameRecord>> split(const QList<RenameRecord> &batch,
                                                          const QList<RenameRecord> &succeeded)
{
    QSet<QUuid> ids;
    for (const RenameRecord &record : succeeded)
        ids.insert(record.id);
    std::pair<QList<RenameRecord>, QList<RenameRecord>> parts;
    for (const RenameRecord &record : batch)
        (ids.contains(record.id) ? parts.first : parts.second).append(record);
    return parts;
}

Summary summary(HistoryAction action, const QList<RenameRecord> &moved,
                const QList<UndoError> &failures)
{
    const QString label = action == HistoryAction::undo ? u"Undo"_s
        : action == HistoryAction::undoAll              ? u"Undo All"_s
                                                        : u"Redo"_s;
    const QString verb = action == HistoryAction::redo ? u"redone"_s : u"reverted"_s;
    const qsizetype n = moved.size();
    const qsizetype m = failures.size();
    if (m == 0)
        return {label + u" Complete"_s,
                u"Successfully %1 %2 file(s)."_s.arg(verb, QString::number(n)), false};
    if (n == 0)
        return {label + u" Failed"_s, failures.first().description, true};
    const QString capitalVerb = verb.left(1).toUpper() + verb.mid(1);
    return {label + u" Incomplete"_s,
            u"%1 %2 of %3 file(s). %4 could not be moved and are unchanged, so you can try again. "
            u"First reason: %5"_s.arg(capitalVerb, QString::number(n), QString::number(n + m),
                                      QString::number(m), failures.first().description),
            true};
}

} // namespace UndoSettlement

} // namespace kivora
