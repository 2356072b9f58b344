#include "renamer/classify/AIResultCheck.h"

#include "core/AppLogger.h"
#include "core/text/TitleText.h"
#include "core/text/VisibleText.h"
#include "renamer/RenamerError.h"
#include "renamer/parsing/RegexTools.h"
#include "renamer/parsing/SpecialKeywords.h"

#include <QSet>

#include <array>

using namespace Qt::Literals::StringLiterals;

namespace kivora {
namespace {

struct CheckPatterns
{
    // S01E02, 1x05, E05 / Ep 05 / Episode 05 standing on their own.
    QRegularExpression episodeMarker = safeRegex(
        uR"re((?i)([se]\d{1,2}[ex]\d{1,4}|[-._ ]e(?:p(?:isode)?)?[-._ ]?\d{1,4}(?:[-._ ]|$)|[-._ ]\d{1,2}x\d{1,4}(?:[-._ ]|$)))re"_s);
    // " - 01 ", "_12v2_", "E05", "Ep12": the way anime releases number episodes.
    QRegularExpression bareEpisode =
        safeRegex(uR"re((?:[-_ ]\d{1,3}(?:v\d)?[-_ ]|[Ee][Pp]?\d{1,4}))re"_s);
    // A word of the name that ends its title part.
    std::array<QRegularExpression, 5> titleStops {
        safeRegex(uR"re(^(19|20)\d{2}$)re"_s),
        safeRegex(uR"re(^\d{3,4}p$)re"_s),
        safeRegex(uR"re(^s\d+e\d+)re"_s),
        safeRegex(uR"re(^(?:special|sp|ova|ep?|movie)\d+)re"_s),
        safeRegex(uR"re(^\d+$)re"_s),
    };
    QSet<QString> releaseTags {
        u"bluray"_s,   u"bdrip"_s,      u"brrip"_s,   u"webrip"_s,     u"web"_s,     u"webdl"_s,
        u"hdtv"_s,     u"dvdrip"_s,     u"dvd"_s,     u"hdrip"_s,      u"remux"_s,   u"proper"_s,
        u"repack"_s,   u"internal"_s,   u"limited"_s, u"remastered"_s, u"unrated"_s, u"directors"_s,
        u"extended"_s, u"theatrical"_s, u"imax"_s,    u"x264"_s,       u"x265"_s,    u"h264"_s,
        u"h265"_s,     u"hevc"_s,       u"avc"_s,     u"xvid"_s,       u"divx"_s,    u"aac"_s,
        u"ac3"_s,      u"dts"_s,        u"flac"_s,    u"mp3"_s,        u"truehd"_s,  u"atmos"_s,
        u"eac3"_s,     u"1080p"_s,      u"720p"_s,    u"2160p"_s,      u"480p"_s,    u"4k"_s,
        u"uhd"_s,      u"hdr"_s,        u"hdr10"_s,   u"ova"_s,        u"ncop"_s,    u"nced"_s,
        u"special"_s,  u"extras"_s,     u"mkv"_s,     u"mp4"_s,        u"avi"_s,
    };
};

const CheckPatterns &patterns()
{
    static const CheckPatterns instance;
    return instance;
}

bool endsTitle(const QString &word)
{
    const QString lower = word.toLower();
    if (patterns().releaseTags.contains(lower))
        return true;
    for (const QRegularExpression &stop : patterns().titleStops) {
        if (stop.match(lower).hasMatch())
            return true;
    }
    return false;
}

QStringList words(const QString &text)
{
    return text::normalizedSearchTitle(text).split(u' ', Qt::SkipEmptyParts);
}

// The lower-cased words of more than two characters: "of", "US" and the like say nothing about
// which work a title names.
QSet<QString> significantWords(const QStringList &words)
{
    QSet<QString> result;
    for (const QString &word : words) {
        if (text::graphemeCount(word) > 2)
            result.insert(word.toLower());
    }
    return result;
}

AICategory correctedCategory(AICategory category, const QString &fileName, const QString &aiName)
{
    AppLogger &log = AppLogger::shared();
    const bool episodeMarker = patterns().episodeMarker.match(fileName).hasMatch();
    const bool bareEpisode = patterns().bareEpisode.match(fileName).hasMatch();
    const bool movieWord = fileName.toLower().contains(u"movie"_s);
    // As tokens, as the local parse reads them: "Supernova" and "Casanova" are no OVAs.
    const bool specialKeyword = containsSpecialKeyword(fileName);

    if (episodeMarker && !movieWord
        && (category == AICategory::MOVIE || category == AICategory::ANIME_MOVIE)) {
        log.warning(u"AI classified '%1' as MOVIE, but filename has an episode number pattern and "
                    u"does not contain the word 'movie'. Overriding to SERIES."_s.arg(aiName));
        return category == AICategory::ANIME_MOVIE ? AICategory::ANIME_SERIES : AICategory::SERIES;
    }
    if (bareEpisode && !movieWord && category == AICategory::ANIME_MOVIE) {
        log.warning(u"AI classified '%1' as ANIME_MOVIE, but filename has bare episode pattern "
                    u"(e.g., ' - 01'). Overriding to ANIME_SERIES."_s.arg(aiName));
        return AICategory::ANIME_SERIES;
    }
    if (specialKeyword) {
        log.info(u"Detected special keyword (OVA/SPECIAL) in '%1'. Forcing SERIES classification "
                 u"for Season 0 handling."_s.arg(aiName));
        if (category == AICategory::MOVIE)
            return AICategory::SERIES;
        if (category != AICategory::UNKNOWN)
            return category;
    }
    if (category != AICategory::UNKNOWN)
        return category;
    if (!episodeMarker && !bareEpisode) {
        log.warning(
            u"AI classification was inconclusive for '%1'. Assuming it is a movie."_s.arg(aiName));
        return AICategory::MOVIE;
    }
    log.warning(u"AI classification was inconclusive for '%1' but filename has episode-like "
                u"patterns. Defaulting to ANIME_SERIES."_s.arg(aiName));
    return AICategory::ANIME_SERIES;
}

// The title to search with: the AI's, unless the name's own title words show it cut short or
// naming another work.
std::optional<QString> correctedTitle(const std::optional<QString> &aiTitle,
                                      const QString &fileName)
{
    if (!aiTitle)
        return std::nullopt;
    const QStringList nameWords = filenameTitleWords(deletingPathExtension(fileName));
    const QStringList aiWords = words(*aiTitle);
    const QString nameTitle = nameWords.join(u' ');
    std::optional<QString> title = aiTitle;

    if (nameWords.size() >= aiWords.size() + 2) {
        AppLogger::shared().info(
            u"AI title '%1' appears over-stripped vs filename (%2 vs %3 words). Using "
            u"filename-derived title: '%4'."_s.arg(*aiTitle, QString::number(aiWords.size()),
                                                   QString::number(nameWords.size()), nameTitle));
        title = nameTitle;
    }
    if (nameWords.size() >= 3) {
        // Measured against the AI's own words, also when they were just replaced above.
        const QSet<QString> fromName = significantWords(nameWords);
        const QSet<QString> fromAI = significantWords(aiWords);
        if (!fromName.isEmpty()) {
            const double overlap =
                double(QSet<QString>(fromName).intersect(fromAI).size()) / double(fromName.size());
            if (overlap < 0.5) {
                AppLogger::shared().warning(
                    u"AI title mismatch detected, using filename-derived title"_s, u"RE.2"_s);
                title = nameTitle;
            }
        }
    }
    return title;
}

} // namespace

QStringList filenameTitleWords(const QString &baseName)
{
    QStringList result;
    for (const QString &word : words(baseName)) {
        if (endsTitle(word))
            break;
        if (text::graphemeCount(word) >= 2)
            result.append(word);
    }
    return result;
}

AINormalizationResult checkedAIResult(const AINormalizationResult &answer, const QString &fileName,
                                      const QString &aiName)
{
    AINormalizationResult checked = answer;
    checked.category = correctedCategory(answer.category, fileName, aiName);
    checked.canonicalTitle = correctedTitle(answer.canonicalTitle, fileName);
    if (!checked.canonicalTitle || checked.canonicalTitle->isEmpty()) {
        AppLogger::shared().error(u"AI failed to extract a title from '%1'. This file cannot be "
                                  u"processed automatically."_s.arg(aiName));
        throw RenamerError::fileNotProcessable(
            u"AI could not determine the title for '%1'. Please use 'Re-Match' or 'Manual Match' "
            u"to specify the correct title."_s.arg(fileName));
    }
    return checked;
}

} // namespace kivora
