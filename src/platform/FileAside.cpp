#include "platform/FileAside.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

using namespace Qt::Literals::StringLiterals;

namespace kivora::platform {

std::optional<QString> moveFileAside(const QString &path)
{
    const QString stamp = QDateTime::currentDateTimeUtc().toString(u"yyyyMMdd'T'HHmmss'Z'"_s);
    for (int attempt = 1; attempt <= 100; ++attempt) {
        QString target = path + u".corrupt-"_s + stamp;
        if (attempt > 1)
            target += u'-' + QString::number(attempt);
        if (QFileInfo::exists(target))
            continue;
        if (QFile::rename(path, target))
            return target;
        return std::nullopt;
    }
    return std::nullopt;
}

} // namespace kivora::platform
