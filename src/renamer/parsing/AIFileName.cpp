#include "renamer/parsing/AIFileName.h"

#include "core/AppLogger.h"
#include "core/text/VisibleText.h"
#include "renamer/parsing/RegexTools.h"

#include <QStringList>

using namespace Qt::Literals::StringLiterals;

namespace kivora {
namespace {

// The extension of the last path component: after its last full stop, empty without one.
QString pathExtension(const QString &path)
{
    const qsizetype stem = deletingPathExtension(path).size();
    return stem < path.size() ? path.mid(stem + 1) : QString();
}

// The last path component without its extension.
QString baseName(const QString &path)
{
    const QString stem = deletingPathExtension(path);
    return stem.mid(stem.lastIndexOf(u'/') + 1);
}

} // namespace

QString sanitizedFilenameForAI(const QString &fileName)
{
    static const QStringList videoExtensions {u"mkv"_s, u"mp4"_s,  u"avi"_s, u"mov"_s, u"wmv"_s,
                                              u"flv"_s, u"webm"_s, u"mpg"_s, u"mpeg"_s};

    QString cleaned = fileName;
    cleaned.remove(tmdbTokenPattern());
    const QString extension = pathExtension(cleaned);

    if (extension.isEmpty()) {
        const QString trimmed = cleaned.trimmed();
        if (text::graphemeCount(trimmed) <= maximumAIFileNameLength)
            return trimmed;
        AppLogger::shared().info(
            u"Sanitizing: Truncating extension-less filename due to length: '"_s + cleaned
            + u"'"_s);
        return text::graphemePrefix(trimmed, maximumAIFileNameLength);
    }

    QString base = baseName(cleaned).trimmed();
    // A download that was renamed twice, or a partial one, carries the video extension inside
    // the name; the AI reads it as part of the title.
    const QString lowered = base.toLower();
    for (const QString &video : videoExtensions) {
        if (lowered.endsWith(u'.' + video)) {
            base = baseName(base).trimmed();
            break;
        }
    }
    if (text::graphemeCount(base) <= maximumAIFileNameLength)
        return base + u'.' + extension;
    AppLogger::shared().info(
        u"Sanitizing: Truncating base name due to length for AI processing: '"_s + base + u"'"_s);
    return text::graphemePrefix(base, maximumAIFileNameLength) + u'.' + extension;
}

} // namespace kivora
