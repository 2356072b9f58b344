#include "core/models/ErrorNotice.h"

#include "core/text/VisibleText.h"

#include <QRegularExpression>

#include <algorithm>
#include <array>

using namespace Qt::Literals::StringLiterals;

namespace kivora {
namespace {

constexpr qsizetype maximumBodyLength = 136;

struct SentenceRow
{
    std::array<QStringView, 2> needles; // all non-empty ones must occur
    QStringView sentence;
};

constexpr std::array<SentenceRow, 6> sentenceRows {{
    {{u"this has not aired yet, so nothing was searched.", {}},
     u"is not out yet. Kivora will pick it up when it airs."},
    {{u"no usable audio", u"could not be requested"}, u"a release had no sound and was removed."},
    {{u"no usable audio", {}}, u"a release had no sound. Kivora is finding another."},
    {{u"deleted before it could be organized", {}},
     u"a release was deleted before it reached your library. Request it again."},
    {{u"destination folder was removed", {}},
     u"a release arrived but its folder was missing. Kivora will try again."},
    {{u"rename failed", {}}, u"a release could not be added to your library."},
}};

} // namespace

QString errorNoticeSubject(const std::optional<QString> &title, const QString &message)
{
    if (title && !title->isEmpty()) {
        static const QRegularExpression yearSuffix(u"\\s+\\(\\d{4}\\)$"_s,
                                                   QRegularExpression::UseUnicodePropertiesOption);
        const QRegularExpressionMatch match = yearSuffix.match(*title);
        return match.hasMatch() ? title->left(match.capturedStart()) : *title;
    }
    const qsizetype colon = message.indexOf(u": "_s);
    const QString part = text::trimmedSpacesAndTabs(colon < 0 ? message : message.left(colon));
    static const QRegularExpression episodeSuffix(u"\\s+S\\d{2}(E\\d{2,})?\\s*$"_s,
                                                  QRegularExpression::UseUnicodePropertiesOption);
    if (const QRegularExpressionMatch match = episodeSuffix.match(part); match.hasMatch())
        return part.left(match.capturedStart());
    if (!part.isEmpty() && text::graphemeCount(part) < text::graphemeCount(message))
        return part;
    return u"Your request"_s;
}

QString errorNoticeSentence(const QString &message)
{
    const QString lower = message.toLower();
    for (const SentenceRow &row : sentenceRows) {
        const bool matches =
            std::all_of(row.needles.begin(), row.needles.end(), [&](QStringView needle) {
                return needle.isEmpty() || lower.contains(needle);
            });
        if (matches)
            return row.sentence.toString();
    }
    return u"no release is available yet. Kivora will keep looking."_s;
}

QString errorNoticeBody(const QString &subject, const QString &sentence)
{
    const QString separator = sentence.startsWith(u"is "_s) ? u" "_s : u": "_s;
    const qsizetype budget =
        maximumBodyLength - text::graphemeCount(separator) - text::graphemeCount(sentence);
    QString shown = subject;
    if (text::graphemeCount(subject) > budget) {
        shown = text::trimmedSpacesAndTabs(
                    text::graphemePrefix(subject, std::max<qsizetype>(1, budget - 1)))
            + u'\u2026';
    }
    return shown + separator + sentence;
}

} // namespace kivora
