#pragma once

#include <QString>

// Facts about how this process runs that the backend client core needs before the application
// shell exists: preview mode, the sample account of previews, and the kind of build. Each is
// worked out once, on first use, and kept for the life of the process.
namespace kivora::platform::AppEnvironment {

// True only in a test host (platform::isTestHost()) whose environment has KIVO_PREVIEW=1:
// previews seed sample state that real runs must never see.
bool isPreviewMode();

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
