#include "platform/AppEnvironment.h"

#include "platform/TestHost.h"

#include <QCoreApplication>
#include <QDir>
#include <QStringList>
#include <QtGlobal>

#include <algorithm>
#include <charconv>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace kivora::platform::AppEnvironment {

bool isPreviewMode()
{
    static const bool preview =
        platform::isTestHost() && qEnvironmentVariable("KIVO_PREVIEW") == u"1"_s;
    return preview;
}

EnvironmentSwitches readSwitches(const QProcessEnvironment &environment, bool testHost)
{
    EnvironmentSwitches s;
    const auto is = [&environment](const QString &name, const QString &wanted) {
        return environment.contains(name) && environment.value(name) == wanted;
    };
    const auto text = [&environment](const QString &name) -> std::optional<QString> {
        if (!environment.contains(name))
            return std::nullopt;
        return environment.value(name);
    };
    s.updateTestEnabled = testHost && is(u"KIVO_UPDATE_TEST"_s, u"1"_s);
    s.previewMode = testHost && is(u"KIVO_PREVIEW"_s, u"1"_s);
    if (!s.previewMode)
        return s;
    s.previewOpenTarget = text(u"KIVO_PREVIEW_OPEN"_s);
    s.previewMenuTitle = text(u"KIVO_PREVIEW_MENU"_s);
    if (const auto folder = text(u"KIVO_PREVIEW_MOVIES_FOLDER"_s)) {
        QUrl url = QUrl::fromLocalFile(*folder);
        if (!url.path().endsWith(u'/'))
            url.setPath(url.path() + u'/');
        s.previewMoviesFolder = url;
    }
    if (const auto scroll = text(u"KIVO_PREVIEW_SCROLL"_s)) {
        const QByteArray bytes = scroll->toLatin1();
        double value = 0;
        const auto [end, error] = std::from_chars(bytes.begin(), bytes.end(), value);
        if (error == std::errc() && end == bytes.end() && !std::isnan(value))
            s.previewScrollFraction = std::clamp(value, 0.0, 1.0);
    }
    s.previewAddsMember = is(u"KIVO_PREVIEW_MEMBER"_s, u"1"_s);
    s.previewRoleIsMember = is(u"KIVO_PREVIEW_ROLE"_s, u"member"_s);
    s.previewReadsEnabled = is(u"KIVO_PREVIEW_READS"_s, u"1"_s);
    return s;
}

const EnvironmentSwitches &switches()
{
    static const EnvironmentSwitches values =
        readSwitches(QProcessEnvironment::systemEnvironment(), platform::isTestHost());
    return values;
}

QVariantMap testHostDefaultSeeds(const QProcessEnvironment &environment)
{
    QVariantMap seeds;
    const QString theme = environment.value(u"KIVO_PREVIEW_THEME"_s);
    if (theme == u"Purple"_s || theme == u"Dark"_s || theme == u"Light"_s)
        seeds.insert(u"appTheme"_s, theme);
    const QString demo = environment.value(u"KIVO_PREVIEW_DEMO"_s);
    if (demo == u"1"_s || demo == u"0"_s) {
        seeds.insert(u"ios_isDemoMode"_s, demo == u"1"_s);
        seeds.insert(u"mac_isDemoMode"_s, demo == u"1"_s);
    }
    const QString role = environment.value(u"KIVO_PREVIEW_ROLE"_s);
    if (role == u"member"_s || role == u"owner"_s)
        seeds.insert(u"KivoHouseholdCloudRole"_s, role);
    const QString pendingRemoval = environment.value(u"KIVO_PREVIEW_PENDING_REMOVAL"_s);
    if (!pendingRemoval.isEmpty())
        seeds.insert(u"KivoPendingPlexRevocations"_s, QStringList {pendingRemoval});
    return seeds;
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
