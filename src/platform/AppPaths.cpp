#include "platform/AppPaths.h"

#include <QDir>
#include <QStandardPaths>

using namespace Qt::Literals::StringLiterals;

namespace kivora::platform::AppPaths {

namespace {

// The application name is fixed here rather than read from QCoreApplication so that paths do not
// depend on which executable (the app, a test, a tool) asks.
const QString kAppFolder = u"Kivora"_s;

QString ensured(const QString &path)
{
    QDir().mkpath(path);
    return path;
}

QString under(QStandardPaths::StandardLocation base)
{
    return ensured(QStandardPaths::writableLocation(base) + u'/' + kAppFolder);
}

} // namespace

QString applicationSupport()
{
    return under(QStandardPaths::GenericDataLocation);
}

QString caches()
{
    return under(QStandardPaths::GenericCacheLocation);
}

QString config()
{
    return under(QStandardPaths::GenericConfigLocation);
}

QString applicationSupportSubfolder(const QString &name)
{
    return ensured(applicationSupport() + u'/' + name);
}

} // namespace kivora::platform::AppPaths
