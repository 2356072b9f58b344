#include "core/settings/SkipKeywords.h"

#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>

using namespace Qt::Literals::StringLiterals;

namespace kivora {

QStringList requiredSkipKeywords()
{
    return {u"sample"_s, u"ncop"_s, u"nced"_s, u"trailer"_s};
}

std::optional<QString> matchingSkipKeyword(const QStringList &keywords, const QString &filePath)
{
    // Keyed by pattern, never emptied: edits of the list only add entries, and the list is short.
    static QHash<QString, QRegularExpression> compiled;

    const QString name = QFileInfo(filePath).completeBaseName().toLower();
    for (const QString &keyword : keywords) {
        const QString pattern =
            u"\\b"_s + QRegularExpression::escape(keyword.toLower()) + u"\\d*\\b"_s;
        auto found = compiled.constFind(pattern);
        if (found == compiled.constEnd()) {
            found = compiled.insert(
                pattern,
                QRegularExpression(pattern, QRegularExpression::UseUnicodePropertiesOption));
        }
        if (!found->isValid())
            continue;
        if (found->match(name).hasMatch())
            return keyword;
    }
    return std::nullopt;
}

} // namespace kivora
