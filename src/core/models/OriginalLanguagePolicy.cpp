#include "core/models/OriginalLanguagePolicy.h"

#include "core/models/WatchlistItem.h"
#include "core/text/LanguageCodes.h"

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace kivora::OriginalLanguagePolicy {
namespace {

bool isKnownLanguage(const QString &code)
{
    return !code.isEmpty() && code != u"und";
}

} // namespace

std::optional<QString> allowedOriginalLanguage(const std::optional<QString> &original,
                                               const QString &preferred, bool isAnime,
                                               bool animeAllowsOriginal, bool othersAllowOriginal)
{
    if (!original)
        return std::nullopt;
    const QString code = normalizedLanguageCode(*original);
    const bool allowed = isAnime ? animeAllowsOriginal : othersAllowOriginal;
    if (!isKnownLanguage(code) || code == normalizedLanguageCode(preferred) || !allowed)
        return std::nullopt;
    return code;
}

bool matches(const QString &language, const QString &code)
{
    const QString normalized = normalizedLanguageCode(language);
    return normalized == code || (code == u"cn" && (normalized == u"zh" || normalized == u"yue"));
}

bool usesSubtitleFallback(const QString &preferred, bool fallbackEnabled,
                          const std::optional<QString> &original, const WatchlistItem &item)
{
    if (item.mediaType == MediaType::anime || !original)
        return false;
    const QString code = normalizedLanguageCode(*original);
    if (!isKnownLanguage(code) || code == normalizedLanguageCode(preferred) || !fallbackEnabled)
        return false;
    static const QStringList eastAsian {u"ja"_s, u"ko"_s, u"zh"_s, u"cn"_s};
    const bool isAnimation =
        std::any_of(item.genres.begin(), item.genres.end(),
                    [](const QString &genre) { return genre.toLower() == u"animation"; });
    return !eastAsian.contains(code) || !isAnimation;
}

} // namespace kivora::OriginalLanguagePolicy
