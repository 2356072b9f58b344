#pragma once

#include "core/settings/SettingsValueTypes.h"
#include "renamer/RenamerResult.h"
#include "renamer/files/SafeFileMoves.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QUrl>

#include <optional>

namespace kivora {

class KivoSettingsStore;

namespace ApplyRename {

// Cleans each folder name of `path` (":" "?" and the like become "_", a name without a letter or
// digit becomes "Untitled"); "/" and an empty path stay as they are.
QString sanitizedPathComponents(const QString &path);
// The part of `path` that already exists: the scope root when the path lies inside it, else the
// deepest existing folder other than "/".
std::optional<QString> existingBasePath(const QString &path, const QString &scopeRoot);
// Cleans only the folders of `path` that still have to be created.
QString sanitizedDirectoryPath(const QString &path, const QString &scopeRoot);

// What the file work needs, copied so that it can run away from the main thread.
struct Placement
{
    QString targetFolder;
    QString destinationFolder;
    QString newFileName;
    QString source;
    QUrl grantUrl;
    bool isAutomatic = false;
    bool isReconciler = false;
    DuplicateFileHandlingPolicy policy = DuplicateFileHandlingPolicy::keepBoth;
    std::optional<QString> preferredAudioLanguage;
    std::optional<int> season;
    std::optional<int> episode;
};

// Puts the file where `placement` says, settling a clash by its policy. Returns where the file
// is afterwards. Throws RenamerError, FileOperationError or the Trash's error; neither copy of the
// file is ever deleted.
QString placeFile(const Placement &placement, FileOperations &files);

} // namespace ApplyRename

// Applies a renamer result: folder access, the no-op, folder cleaning, then the file work on the
// thread pool. `settings` may be null when no folder of the store needs to be opened.
QCoro::Task<QUrl> applyRename(RenamerResult result, DuplicateFileHandlingPolicy policy,
                              bool isAutomatic, std::optional<QString> preferredAudioLanguage,
                              bool isReconciler, KivoSettingsStore *settings,
                              std::shared_ptr<FileOperations> files);

} // namespace kivora
