#include "media/AudioLanguageMatch.h"

#include "core/text/LanguageCodes.h"

using namespace Qt::Literals::StringLiterals;

namespace kivora {

std::optional<bool> audioHasLanguage(const QString &expectedCode,
                                     const std::optional<QStringList> &trackCodes)
{
    if (!trackCodes)
        return std::nullopt;
    bool anyKnown = false;
    for (const QString &code : *trackCodes) {
        const QString normalised = normalizedLanguageCode(code);
        if (normalised == u"und"_s)
            continue;
        if (normalised == expectedCode)
            return true;
        anyKnown = true;
    }
    if (!anyKnown)
        return std::nullopt;
    return false;
}

} // namespace kivora
