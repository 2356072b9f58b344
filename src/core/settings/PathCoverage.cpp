#include "core/settings/PathCoverage.h"

#include <QDir>

namespace kivora {

bool isPath(const QString &path, const QUrl &folder)
{
    const QString folderPath =
        QDir::cleanPath(folder.toLocalFile()).normalized(QString::NormalizationForm_C);
    const QString candidate = path.normalized(QString::NormalizationForm_C);
    if (folderPath.isEmpty())
        return false;
    if (candidate == folderPath)
        return true;
    const QString prefix = folderPath.endsWith(u'/') ? folderPath : folderPath + u'/';
    return candidate.startsWith(prefix);
}

} // namespace kivora
