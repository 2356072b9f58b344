#include "renamer/parsing/TvdbIdHint.h"

#include "core/text/VisibleText.h"
#include "renamer/parsing/RegexTools.h"

using namespace Qt::Literals::StringLiterals;

namespace kivora {
namespace {

// `text` lower-cased, with every run of separators (anything not a letter or digit) as one
// blank, and a blank added at both ends so that a whole-word search is a substring search.
QString spacedWords(const QString &text)
{
    const QString lowered = text.toLower();
    QString words = u" "_s;
    for (qsizetype i = 0; i < lowered.size();) {
        qsizetype length = 1;
        const char32_t codePoint = codePointAt(lowered, i, &length);
        if (isAlphanumeric(codePoint))
            words += QStringView(lowered).mid(i, length);
        else if (!words.endsWith(u' '))
            words += u' ';
        i += length;
    }
    if (!words.endsWith(u' '))
        words += u' ';
    return words;
}

constexpr qsizetype minimumTitleLength = 3;

} // namespace

std::optional<int> tvdbIdHint(const QString &fileName,
                              const QHash<QString, WatchlistItem> &sourceTitleToWatchlistItem)
{
    const QString name = spacedWords(deletingPathExtension(fileName));
    qsizetype bestLength = 0;
    std::optional<int> bestId;
    bool conflict = false;
    for (const WatchlistItem &item : sourceTitleToWatchlistItem) {
        const QString title = spacedWords(item.title);
        const qsizetype length = text::graphemeCount(QStringView(title).mid(1, title.size() - 2));
        // Short titles ("Up", "It") are words of many other names.
        if (length < minimumTitleLength || length < bestLength || !name.contains(title))
            continue;
        if (length > bestLength) {
            bestLength = length;
            bestId = item.tvdbId;
            conflict = false;
        } else if (item.tvdbId != bestId) {
            conflict = true;
        }
    }
    return conflict ? std::nullopt : bestId;
}

} // namespace kivora
