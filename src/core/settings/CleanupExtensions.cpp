#include "core/settings/CleanupExtensions.h"

using namespace Qt::Literals::StringLiterals;

namespace kivora {

QStringList defaultCleanupExtensions()
{
    return {u"info"_s, u"nfo"_s,  u"txt"_s, u"srt"_s, u"sub"_s, u"idx"_s, u"smi"_s,
            u"jpg"_s,  u"jpeg"_s, u"png"_s, u"bmp"_s, u"nzb"_s, u"srr"_s, u"sfv"_s,
            u"url"_s,  u"html"_s, u"htm"_s, u"exe"_s, u"bat"_s, u"cmd"_s, u"scr"_s};
}

QSet<QString> activeCleanupExtensions(const QMap<QString, bool> &states,
                                      const QStringList &customExtensions)
{
    QSet<QString> active;
    for (const QString &extension : defaultCleanupExtensions()) {
        if (states.value(extension, true))
            active.insert(extension);
    }
    for (const QString &extension : customExtensions)
        active.insert(extension.toLower());
    return active;
}

} // namespace kivora
