#include "renamer/choice/ChoiceMeasures.h"

#include "core/text/TitleText.h"
#include "core/text/VisibleText.h"
#include "renamer/parsing/RegexTools.h"

#include <QSet>

#include <cstdlib>

using namespace Qt::Literals::StringLiterals;

namespace kivora {

namespace {

// Alternative-title bonuses by how much of the searched title the matching title covers.
constexpr qint64 exactAlternativeBonus = 600000;
constexpr double wideCoverage = 0.75;
constexpr double halfCoverage = 0.5;
constexpr qint64 wideCoverageBonus = 600000;
constexpr qint64 halfCoverageBonus = 300000;
constexpr qint64 containedBonus = 100000;

// An overview that shares a tenth of its keywords with the file name proves nothing yet.
constexpr double overviewThreshold = 0.1;
constexpr double overviewWeight = 200000;
constexpr qsizetype overviewKeywordLength = 4;

// Special titles.
constexpr qint64 ovaEqual = 1000000;
constexpr qint64 ovaHoldsQuery = 500000;
constexpr qint64 ovaHeldByQuery = 400000;
constexpr qint64 ovaSeriesBonus = 100000;

constexpr double keptOverlap = 0.5;
constexpr qsizetype overlapWordLength = 3;

const QRegularExpression &notAsciiAlphanumeric()
{
    static const QRegularExpression pattern = safeRegex(u"[^a-z0-9\\s]"_s);
    return pattern;
}

const QRegularExpression &blankRuns()
{
    static const QRegularExpression pattern = safeRegex(u"\\s+"_s);
    return pattern;
}

QStringList spaceSeparated(const QString &text)
{
    return text.split(u' ', Qt::SkipEmptyParts);
}

QSet<QString> wordsOfAtLeast(const QString &text, qsizetype length)
{
    QSet<QString> words;
    for (const QString &word : spaceSeparated(text)) {
        if (text::graphemeCount(word) >= length)
            words.insert(word);
    }
    return words;
}

QString folded(const QString &text)
{
    return text::withoutNonSpacingMarks(text).normalized(QString::NormalizationForm_C);
}

// An empty text is held by nothing.
bool holds(const QString &text, const QString &part)
{
    return !part.isEmpty() && text.contains(part);
}

const QSet<QString> &overviewStopWords()
{
    static const QSet<QString> words {
        u"the"_s,   u"and"_s,   u"that"_s,   u"this"_s,  u"with"_s,  u"from"_s,
        u"have"_s,  u"been"_s,  u"their"_s,  u"they"_s,  u"when"_s,  u"what"_s,
        u"about"_s, u"after"_s, u"before"_s, u"while"_s, u"where"_s, u"which"_s,
        u"will"_s,  u"into"_s,  u"also"_s,   u"each"_s,  u"more"_s,  u"than"_s,
        u"them"_s,  u"then"_s,  u"some"_s,   u"could"_s, u"would"_s, u"should"_s,
        u"just"_s,  u"only"_s,  u"very"_s,   u"most"_s,  u"much"_s,  u"like"_s,
    };
    return words;
}

QString percent(double fraction)
{
    return QString::asprintf("%.0f", fraction * 100);
}

} // namespace

QString keptAsciiAlphanumerics(const QString &text)
{
    return QString(text).remove(notAsciiAlphanumeric());
}

QString alphanumericKey(const QString &title)
{
    QString key = keptAsciiAlphanumerics(title.toLower());
    key.replace(blankRuns(), u" "_s);
    return text::trimmedSpacesAndTabs(key);
}

qint64 applyAlternativeTitleBonus(ScoreSheet &sheet, const TMDB::TMDBAlternativeTitles &titles,
                                  const QString &queryKey, const QString &searchTitle)
{
    if (!titles.results)
        return 0;
    for (const TMDB::AlternativeTitle &alternative : *titles.results) {
        const QString title = alternative.title.value_or(QString());
        const QString key = alphanumericKey(title);
        if (key.isEmpty())
            continue;
        if (key != queryKey && !holds(key, queryKey) && !holds(queryKey, key))
            continue;
        const double coverage =
            double(spaceSeparated(key).size()) / double(spaceSeparated(queryKey).size());
        qint64 bonus = containedBonus;
        if (key == queryKey)
            bonus = exactAlternativeBonus;
        else if (coverage >= wideCoverage)
            bonus = wideCoverageBonus;
        else if (coverage >= halfCoverage)
            bonus = halfCoverageBonus;
        sheet.change(bonus,
                     u"    - BONUS: Alternative title '%1' matches query '%2' (coverage: "
                     u"%3%). Bonus: +%4"_s.arg(title, searchTitle, percent(coverage),
                                               QString::number(bonus)));
        return bonus;
    }
    return 0;
}

double overviewKeywordRelevance(const QString &overview, const QString &fileName)
{
    const QString text = keptAsciiAlphanumerics(overview.toLower());
    QSet<QString> keywords;
    for (const QString &word : spaceSeparated(text)) {
        if (text::graphemeCount(word) >= overviewKeywordLength
            && !overviewStopWords().contains(word))
            keywords.insert(word);
    }
    if (keywords.isEmpty())
        return 0;
    QString name = fileName.toLower();
    name.replace(u'.', u' ').replace(u'_', u' ').replace(u'-', u' ');
    qsizetype found = 0;
    for (const QString &keyword : std::as_const(keywords)) {
        if (name.contains(keyword))
            ++found;
    }
    return double(found) / double(keywords.size());
}

qint64 applyOverviewBonus(ScoreSheet &sheet, double relevance, const QString &title)
{
    if (!(relevance > overviewThreshold))
        return 0;
    const auto bonus = qint64(relevance * overviewWeight);
    sheet.change(bonus,
                 u"    - BONUS: Episode overview keywords match filename (%1% relevance) "
                 u"for '%2'. Bonus: +%3"_s.arg(percent(relevance), title, QString::number(bonus)));
    return bonus;
}

QString ovaForm(const QString &text)
{
    QString form = keptAsciiAlphanumerics(text.toLower());
    form.replace(blankRuns(), u" "_s);
    return form.trimmed();
}

qint64 ovaScore(const QString &queryForm, const TMDBSearchResult &candidate)
{
    const QString form = ovaForm(candidate.title);
    qint64 score = 0;
    if (form == queryForm)
        score = ovaEqual;
    else if (holds(form, queryForm))
        score = ovaHoldsQuery - text::graphemeCount(form);
    else if (holds(queryForm, form))
        score =
            ovaHeldByQuery - std::abs(text::graphemeCount(queryForm) - text::graphemeCount(form));
    if (candidate.kind == TMDBMediaKind::series)
        score += ovaSeriesBonus;
    return score;
}

bool resemblesSearchTitle(const QString &searchTitle, const QString &matchTitle, double &overlap)
{
    const QString match = folded(text::normalizedSearchTitle(matchTitle).toLower());
    const QString query = folded(searchTitle.toLower());
    const QSet<QString> queryWords = wordsOfAtLeast(query, overlapWordLength);
    const QSet<QString> matchWords = wordsOfAtLeast(match, overlapWordLength);
    qsizetype shared = 0;
    for (const QString &word : queryWords) {
        if (matchWords.contains(word))
            ++shared;
    }
    overlap = queryWords.isEmpty() ? 0.0 : double(shared) / double(queryWords.size());
    return holds(match, query) || holds(query, match) || overlap >= keptOverlap;
}

} // namespace kivora
