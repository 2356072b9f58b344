#pragma once

#include <QString>

#include <optional>

namespace kivora::platform {

// Renames a file that cannot be read to "<path>.corrupt-<UTC time>" (with "-2", "-3", ... when
// that name is taken), so the state written in its place never destroys what the user might
// still recover. Gives the new path, or nothing when the file could not be moved.
std::optional<QString> moveFileAside(const QString &path);

} // namespace kivora::platform
