#include "renamer/scoring/CoreWordPenalty.h"

#include "core/text/StrictParsing.h"
#include "core/text/TitleText.h"

#include <QSet>

using namespace Qt::Literals::StringLiterals;

namespace kivora {

namespace {

struct CoreWordWeights
{
    qint64 missingNumber = 400'000;
    qint64 missingCoreWords = 300'000;
};
constexpr CoreWordWeights coreWordWeights;

// A single digit is too common in file names (episode, part, channel count) to say anything.
constexpr qsizetype shortestFileNumber = 2;

const QSet<QString> &coreWordStopWords()
{
    static const QSet<QString> words {u"the"_s,    u"a"_s,   u"an"_s,     u"and"_s,
                                      u"or"_s,     u"of"_s,  u"in"_s,     u"to"_s,
                                      u"gaiden"_s, u"ova"_s, u"special"_s};
    return words;
}

QString withoutDiacritics(const QString &word)
{
    return text::withoutNonSpacingMarks(word).normalized(QString::NormalizationForm_C);
}

QSet<QString> titleWords(const QString &title)
{
    QSet<QString> words;
    for (const QString &piece : title.split(u' ', Qt::SkipEmptyParts)) {
        const QString word = withoutDiacritics(piece.toLower());
        if (!coreWordStopWords().contains(word))
            words.insert(word);
    }
    return words;
}

QSet<QString> coreWords(const QSet<QString> &words)
{
    QSet<QString> core;
    for (const QString &word : words) {
        if (!text::parseInteger(word))
            core.insert(word);
    }
    return core;
}

QSet<QString> digitRuns(const QString &text)
{
    QSet<QString> runs;
    qsizetype start = -1;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        const bool digit = i < text.size() && text.at(i).isDigit();
        if (digit && start < 0)
            start = i;
        else if (!digit && start >= 0) {
            runs.insert(text.mid(start, i - start));
            start = -1;
        }
    }
    return runs;
}

} // namespace

qint64 coreWordPenalty(ScoreSheet &sheet, const QString &searchTitle, const QString &fileName,
                       const QString &candidateTitle)
{
    const QSet<QString> queryWords = titleWords(searchTitle);
    const QSet<QString> candidateWords = titleWords(candidateTitle);

    // Sorted so that the same file always reports the same number.
    QStringList fileNumbers = digitRuns(fileName).values();
    fileNumbers.sort();
    for (const QString &number : std::as_const(fileNumbers)) {
        if (number.size() >= shortestFileNumber && queryWords.contains(number)
            && !candidateWords.contains(number)) {
            sheet.note(
                u"    - PENALTY: Number '%1' from query/filename missing in candidate '%2'."_s.arg(
                    number, candidateTitle));
            return coreWordWeights.missingNumber;
        }
    }

    const QSet<QString> missing = coreWords(queryWords) - coreWords(candidateWords);
    if (missing.isEmpty())
        return 0;
    QStringList missingWords = missing.values();
    // Sorted only so that the line reads the same on every run.
    missingWords.sort();
    sheet.note(u"    - PENALTY: Core word(s) '%1' missing from candidate '%2'."_s.arg(
        missingWords.join(u", "_s), candidateTitle));
    return coreWordWeights.missingCoreWords;
}

} // namespace kivora
