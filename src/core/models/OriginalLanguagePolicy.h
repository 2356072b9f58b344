#pragma once

#include <QString>

#include <optional>

namespace kivora {

struct WatchlistItem;

// When a release in the title's original language may stand in for the user's preferred one.
namespace OriginalLanguagePolicy {

// The original language (normalised) when it differs from the preferred one and the switch for
// the title's kind allows original-language releases; none otherwise.
std::optional<QString> allowedOriginalLanguage(const std::optional<QString> &original,
                                               const QString &preferred, bool isAnime,
                                               bool animeAllowsOriginal, bool othersAllowOriginal);

// `language` names `code`; "cn" also covers Chinese written as "zh" or "yue".
bool matches(const QString &language, const QString &code);

// Whether an original-language release with subtitles may be taken for this live-action title
// when no dubbed or multi-language one exists. Never for anime, nor for East Asian animation.
bool usesSubtitleFallback(const QString &preferred, bool fallbackEnabled,
                          const std::optional<QString> &original, const WatchlistItem &item);

} // namespace OriginalLanguagePolicy
} // namespace kivora
