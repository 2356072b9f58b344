#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <optional>

// Facts about how this process runs that the backend client core needs before the application
// shell exists: preview mode, the sample account of previews, and the kind of build. Each is
// worked out once, on first use, and kept for the life of the process.
namespace kivora::platform::AppEnvironment {

// True only in a test host (platform::isTestHost()) whose environment has KIVO_PREVIEW=1:
// previews seed sample state that real runs must never see.
bool isPreviewMode();

// The switches a test host reads from its environment. Outside preview mode every preview value
// is off or absent; a switch that must equal "1" (or "member") compares the exact text, so
// " 1", "true" and an empty value are all off.
struct EnvironmentSwitches
{
    bool previewMode = false;
    // KIVO_PREVIEW_OPEN: the route a view opens with, e.g. "Integrations/Radarr/NoKey".
    std::optional<QString> previewOpenTarget;
    // KIVO_PREVIEW_SCROLL as a decimal number clamped to 0...1; absent when it does not read.
    std::optional<double> previewScrollFraction;
    // KIVO_PREVIEW_MOVIES_FOLDER as a folder address.
    std::optional<QUrl> previewMoviesFolder;
    // KIVO_PREVIEW_MENU: the title of the picker that opens by itself.
    std::optional<QString> previewMenuTitle;
    bool previewAddsMember = false; // KIVO_PREVIEW_MEMBER=1
    bool previewRoleIsMember = false; // KIVO_PREVIEW_ROLE=member
    bool updateTestEnabled = false; // KIVO_UPDATE_TEST=1 in a test host
    bool previewReadsEnabled = false; // KIVO_PREVIEW_READS=1: backend reads pass the refusal

    bool operator==(const EnvironmentSwitches &) const = default;
};

EnvironmentSwitches readSwitches(const QProcessEnvironment &environment, bool testHost);

// This process's switches, read once on first use.
const EnvironmentSwitches &switches();

// The preview seeds of a test host's fresh defaults (theme, demo mode, household role, a pending
// Plex removal), as `environment` asks for them.
QVariantMap testHostDefaultSeeds(const QProcessEnvironment &environment);

// A preview that plays a signed-in account (KIVO_PREVIEW_ACCOUNT=signed-in).
bool previewAccountSignedIn();

// A preview that shows the "identity moved into an account" state
// (KIVO_PREVIEW_IDENTITY_RETIRED=1); token answers must not undo it.
bool previewIdentityRetired();

// Whether a folder dialog may open by itself: never in a test host or preview (it would block
// the run), unless KIVO_FOLDER_PICKER=1 asks for it. Read on every call.
bool folderPickerAllowed();

// "test" in a test host; "release" when the executable is installed under /usr/ or /opt/ (where
// packages put it); "debug" for every other build, such as one run from a build folder.
QString buildKind();

// What a release build is recognised by, exposed for tests: the cleaned absolute path of the
// executable starts with one of the install prefixes.
bool isInstalledPath(const QString &executablePath);

} // namespace kivora::platform::AppEnvironment
