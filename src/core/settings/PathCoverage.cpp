#include "core/settings/PathCoverage.h"

#include <QDir>

namespace kivora {

bool isPath(const QString &path, const QUrl &folder)
{
    const QString folderPath =
        QDir::cleanPath(folder.toLocalFile()).normalized(QString::NormalizationForm_C);
    // The path may come from outside: "/media/movies/../../etc/passwd" must be judged by where
    // it leads, and a relative path leads nowhere we can tell.
    const QString candidate = QDir::cleanPath(path).normalized(QString::NormalizationForm_C);
    if (folderPath.isEmpty() || QDir::isRelativePath(folderPath) || QDir::isRelativePath(candidate))
        return false;
    if (candidate == folderPath)
        return true;
    const QString prefix = folderPath.endsWith(u'/') ? folderPath : folderPath + u'/';
    return candidate.startsWith(prefix);
}

} // namespace kivora
