#include "platform/AppEnvironment.h"

#include "platform/TestHost.h"

#include <QCoreApplication>
#include <QDir>
#include <QtGlobal>

using namespace Qt::Literals::StringLiterals;

namespace kivora::platform::AppEnvironment {

bool isPreviewMode()
{
    static const bool preview =
        platform::isTestHost() && qEnvironmentVariable("KIVO_PREVIEW") == u"1"_s;
    return preview;
}

bool previewAccountSignedIn()
{
    static const bool signedIn =
        isPreviewMode() && qEnvironmentVariable("KIVO_PREVIEW_ACCOUNT") == u"signed-in"_s;
    return signedIn;
}

bool previewIdentityRetired()
{
    static const bool retired =
        isPreviewMode() && qEnvironmentVariable("KIVO_PREVIEW_IDENTITY_RETIRED") == u"1"_s;
    return retired;
}

bool folderPickerAllowed()
{
    return !platform::isTestHost() || qEnvironmentVariable("KIVO_FOLDER_PICKER") == u"1"_s;
}

bool isInstalledPath(const QString &executablePath)
{
    const QString path = QDir::cleanPath(executablePath);
    return path.startsWith(u"/usr/"_s) || path.startsWith(u"/opt/"_s);
}

QString buildKind()
{
    static const QString kind = [] {
        if (platform::isTestHost())
            return u"test"_s;
        if (isInstalledPath(QCoreApplication::applicationFilePath()))
            return u"release"_s;
        return u"debug"_s;
    }();
    return kind;
}

} // namespace kivora::platform::AppEnvironment
