#pragma once

#include <QString>

#include <optional>

namespace kivora {

// Finding another copy (another release, quality or container) of the same episode or film in a
// library folder, and telling two names of one file on disk apart from two files.

// A key shared by every copy of one episode or one film: "1x5" for S01E05, "1x5B" for the part
// S01E05b, "1x1-2" for the double episode S01E01-E02 (or S01E01E02), "film:alien 1979" for
// "Alien (1979)". A double episode and its first half are different episodes, so their keys
// differ. Nothing when the name shows neither an episode tag nor a title and year.
std::optional<QString> copyKey(const QString &fileName);

// Another video file in `folder` whose name has the same key as `fileName`, the first in name
// order; never `fileName` itself, a hidden file, an empty file, `excluded` (the file being
// placed) or another name of the excluded file on disk (a hard link or a symbolic link to it).
std::optional<QString> findSiblingCopy(const QString &fileName, const QString &folder,
                                       const QString &excluded);

// Whether both paths name one file: the same device and the same inode, as for two hard links.
// False when either cannot be looked at. Symbolic links are followed.
bool isSameFileOnDisk(const QString &first, const QString &second);

} // namespace kivora
