#include "core/settings/SkipKeywords.h"

#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QRegularExpression>

using namespace Qt::Literals::StringLiterals;

namespace kivora {

QStringList requiredSkipKeywords()
{
    return {u"sample"_s, u"ncop"_s, u"nced"_s, u"trailer"_s};
}

namespace {

// The compiled pattern for `pattern`, from a cache shared by every thread that sorts files.
// Keyed by pattern, never emptied: edits of the list only add entries, and the list is short.
QRegularExpression compiledPattern(const QString &pattern)
{
    static QMutex mutex;
    static QHash<QString, QRegularExpression> compiled;

    const QMutexLocker lock(&mutex);
    auto found = compiled.constFind(pattern);
    if (found == compiled.constEnd()) {
        found = compiled.insert(
            pattern, QRegularExpression(pattern, QRegularExpression::UseUnicodePropertiesOption));
        // Compiled here, under the lock, so the copies handed out only ever read it.
        found->optimize();
    }
    return *found;
}

} // namespace

std::optional<QString> matchingSkipKeyword(const QStringList &keywords, const QString &filePath)
{
    const QString name = QFileInfo(filePath).completeBaseName().toLower();
    for (const QString &keyword : keywords) {
        const QRegularExpression expression = compiledPattern(
            u"\\b"_s + QRegularExpression::escape(keyword.toLower()) + u"\\d*\\b"_s);
        if (!expression.isValid())
            continue;
        if (expression.match(name).hasMatch())
            return keyword;
    }
    return std::nullopt;
}

} // namespace kivora
