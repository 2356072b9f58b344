#include "support/TempFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace kivora::test {

TempFolder::TempFolder() = default;

QString TempFolder::filePath(const QString &relative) const
{
    return m_dir.filePath(relative);
}

QString TempFolder::write(const QString &relative, const QByteArray &contents)
{
    const QString target = filePath(relative);
    QDir().mkpath(QFileInfo(target).absolutePath());
    QFile file(target);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(contents);
    return target;
}

QString TempFolder::mkdir(const QString &relative)
{
    const QString target = filePath(relative);
    QDir().mkpath(target);
    return target;
}

} // namespace kivora::test
