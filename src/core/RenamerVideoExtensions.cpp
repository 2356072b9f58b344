#include "core/RenamerVideoExtensions.h"

using namespace Qt::Literals::StringLiterals;

namespace kivora {

const QSet<QString> &renamerVideoExtensions()
{
    static const QSet<QString> extensions {
        u"mkv"_s, u"mp4"_s,  u"m4v"_s, u"ts"_s,   u"avi"_s,
        u"wmv"_s, u"m2ts"_s, u"mpg"_s, u"mpeg"_s, u"webm"_s,
    };
    return extensions;
}

const QSet<QString> &renamerExtendedVideoExtensions()
{
    static const QSet<QString> extensions = renamerVideoExtensions() + QSet<QString> {u"mov"_s};
    return extensions;
}

} // namespace kivora
