#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace kivora {

// Where a title's folder lives, so that the download stack and the renamer agree on one place per
// title. Paths are plain text in the file system's form; folder names are compared exactly.

// `path` without trailing slashes; a lone "/" stays as it is.
QString trimmingTrailingSlashes(const QString &path);

// The first of `roots` (in order) that holds a folder called `name`, as that folder's path. An
// empty name, a name with a "/" and the names "." and ".." find nothing: the name comes from a
// title, and must never lead outside the roots.
std::optional<QString> firstExistingDirectory(const QString &name, const QStringList &roots);

// Whether `root` is the library folder of the other kind of title (anime against other series).
// Without the other kind's folder a root whose last component contains "anime" counts as the
// anime folder, which only a series must avoid.
bool isOtherKindRoot(const QString &root, const std::optional<QString> &otherKindFolder,
                     bool isAnime);

// `root` itself when it is not the other kind's; otherwise the first of `knownRoots` (as listed)
// that is not, or nothing when every one is.
std::optional<QString> rootFolderAvoidingOtherKind(const QString &root, bool isAnime,
                                                   const std::optional<QString> &otherKindFolder,
                                                   const QStringList &knownRoots);

struct TitleFolderLocation
{
    // The service's root folder, spelled as the service lists it.
    QString rootFolderPath;
    // The title's folder under it.
    QString titleFolderPath;

    bool operator==(const TitleFolderLocation &) const = default;
};

// The service root folder and title folder that match the renamer's destination for this kind
// of title. `rootPath` is that destination; `filesIntoTitleFolders` says whether the renamer
// moves this kind into a folder of its own (otherwise nothing is located); `alternateRoot` is the
// other kind's destination, used when the title's folder already exists there and not under
// `rootPath`.
std::optional<TitleFolderLocation>
locateExistingTitleFolder(const QString &title, const std::optional<QString> &rootPath,
                          bool filesIntoTitleFolders, const QStringList &knownRoots,
                          const std::optional<QString> &alternateRoot);

} // namespace kivora
