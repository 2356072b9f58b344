#pragma once

#include <QStringList>

#include <optional>

namespace kivora {

// Whether a file's audio includes `expectedCode` (already normalised by the caller), judged from
// the file's audio track codes. No answer when the codes are unknown or all undetermined, so a
// file with untagged audio never counts as lacking the language.
std::optional<bool> audioHasLanguage(const QString &expectedCode,
                                     const std::optional<QStringList> &trackCodes);

} // namespace kivora
