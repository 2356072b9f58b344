#include "arr/SonarrTitles.h"

#include "core/AppLogger.h"
#include "core/models/TMDBError.h"

#include <QSet>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace kivora::sonarrtitles {
namespace {

QSet<QString> significantWords(const QStringList &words)
{
    static const QSet<QString> stopWords {u"the"_s, u"and"_s, u"for"_s, u"of"_s, u"a"_s, u"an"_s};
    QSet<QString> result;
    for (const QString &word : words) {
        if (word.toUcs4().size() > 2 && !stopWords.contains(word))
            result.insert(word);
    }
    return result;
}

// Single-character insertions, deletions and substitutions, counted on code points.
qsizetype levenshteinDistance(const QList<uint> &a, const QList<uint> &b)
{
    QList<qsizetype> previous(b.size() + 1);
    QList<qsizetype> current(b.size() + 1);
    for (qsizetype j = 0; j <= b.size(); ++j)
        previous[j] = j;
    for (qsizetype i = 1; i <= a.size(); ++i) {
        current[0] = i;
        for (qsizetype j = 1; j <= b.size(); ++j) {
            const qsizetype substitution = previous[j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1);
            current[j] = std::min({previous[j] + 1, current[j - 1] + 1, substitution});
        }
        std::swap(previous, current);
    }
    return previous[b.size()];
}

// Whether `run` occurs as consecutive words of `words`.
bool containsRun(const QStringList &words, const QStringList &run)
{
    if (run.isEmpty() || run.size() > words.size())
        return false;
    for (qsizetype start = 0; start + run.size() <= words.size(); ++start) {
        if (std::equal(run.begin(), run.end(), words.begin() + start))
            return true;
    }
    return false;
}

} // namespace

QString normalizedTitle(const QString &title)
{
    QString text = title.toLower();
    text.remove(u':');
    text.replace(u'-', u' ');
    text.remove(u'\'');
    text.remove(u'"');
    text.replace(u'.', u' ');
    // One pass over non-overlapping pairs: three spaces become two.
    text.replace(u"  "_s, u" "_s);
    return text.trimmed();
}

bool titleMatches(const QString &expected, const QString &candidate)
{
    const QString a = normalizedTitle(expected);
    const QString b = normalizedTitle(candidate);
    if (a.isEmpty() || b.isEmpty())
        return false;
    if (a == b)
        return true;
    const QList<uint> aPoints = a.toUcs4();
    const QList<uint> bPoints = b.toUcs4();
    const QStringList aWords = a.split(u' ', Qt::SkipEmptyParts);
    const QStringList bWords = b.split(u' ', Qt::SkipEmptyParts);
    const bool aIsShorter = aPoints.size() <= bPoints.size();
    const QStringList &shorterWords = aIsShorter ? aWords : bWords;
    const QStringList &longerWords = aIsShorter ? bWords : aWords;
    const qsizetype shorterLength = std::min(aPoints.size(), bPoints.size());
    const qsizetype longerLength = std::max(aPoints.size(), bPoints.size());

    if (containsRun(longerWords, shorterWords)) {
        if (2 * shorterLength >= longerLength || significantWords(shorterWords).size() >= 2)
            return true;
    }

    const QSet<QString> aSignificant = significantWords(aWords);
    const QSet<QString> bSignificant = significantWords(bWords);
    const qsizetype shared = QSet<QString>(aSignificant).intersect(bSignificant).size();
    const qsizetype larger = std::max(aSignificant.size(), bSignificant.size());
    if (shared >= 2 && double(shared) / double(larger) >= 0.5)
        return true;

    return double(levenshteinDistance(bPoints, aPoints)) / double(longerLength) <= 0.25;
}

bool lookupMatches(const QString &expectedTitle, qint64 tmdbId, const SonarrSeriesLookup &candidate)
{
    if (tmdbId > 0 && candidate.tmdbId == tmdbId)
        return true;
    if (titleMatches(expectedTitle, candidate.title))
        return true;
    for (const SonarrAlternateTitle &alternate :
         candidate.alternateTitles.value_or(QList<SonarrAlternateTitle>())) {
        if (titleMatches(expectedTitle, alternate.title))
            return true;
    }
    return false;
}

QCoro::Task<bool> isAnimeSeries(qint64 tmdbId, TVDetailsReader readDetails)
{
    if (tmdbId <= 0)
        co_return false;
    std::optional<TMDB::TMDBTVDetails> details;
    QString failure;
    try {
        details = co_await readDetails(tmdbId, u"en-US"_s);
    } catch (const TMDB::TMDBError &error) {
        failure = error.errorDescription();
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
    }
    if (!details) {
        AppLogger::shared().warning(
            u"Anime detection failed for TMDb ID %1: %2"_s.arg(QString::number(tmdbId), failure));
        co_return false;
    }
    if (!details->isAnime())
        co_return false;
    AppLogger::shared().debug(u"Media type classified"_s, u"SN.1"_s);
    co_return true;
}

} // namespace kivora::sonarrtitles
