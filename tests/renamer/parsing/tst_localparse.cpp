#include "backend/OpenAIError.h"
#include "renamer/RenamerError.h"
#include "renamer/parsing/FilenameParser.h"
#include "renamer/parsing/LocalParse.h"
#include "support/LogWatch.h"
#include "support/RunTask.h"
#include "support/StubOpenAIClient.h"

#include <QTest>

using namespace kivora;
using namespace Qt::Literals::StringLiterals;

Q_DECLARE_METATYPE(kivora::AINormalizationResult)
Q_DECLARE_METATYPE(kivora::ParsedInfo)
Q_DECLARE_METATYPE(std::optional<int>)
Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(kivora::AICategory)
Q_DECLARE_METATYPE(kivora::MediaType)
Q_DECLARE_METATYPE(kivora::LocalParseStep)

namespace {

AINormalizationResult ai(std::optional<int> season, std::optional<int> episode,
                         AICategory category = AICategory::SERIES,
                         std::optional<QString> title = u"Show"_s)
{
    AINormalizationResult result;
    result.category = category;
    result.canonicalTitle = title;
    result.year = u"2019"_s;
    result.season = season;
    result.episodeStart = episode;
    result.episodeEnd = episode ? std::optional(*episode + 1) : std::nullopt;
    result.episodeTitle = u"AI Title"_s;
    return result;
}

// The local result: numbers from the name, everything else from the AI.
ParsedInfo local(int season, int episode, bool fromSxxExx, MediaType type = MediaType::series,
                 std::optional<QString> episodeTitle = u"AI Title"_s, QString title = u"Show"_s)
{
    ParsedInfo info;
    info.title = title;
    info.year = u"2019"_s;
    info.season = season;
    info.episode = episode;
    info.episodeTitle = episodeTitle;
    info.mediaType = type;
    info.seasonExplicitInFilename = true;
    info.seasonFromSxxExxPattern = fromSxxExx;
    return info;
}

// The local result of a name that holds several episodes of one season.
ParsedInfo localRange(int season, int episode, int end, bool fromSxxExx = true)
{
    ParsedInfo info = local(season, episode, fromSxxExx);
    info.endEpisode = end;
    return info;
}

ParsedInfo dated(const QString &date, MediaType type = MediaType::series)
{
    ParsedInfo info;
    info.title = u"Show"_s;
    info.year = u"2019"_s;
    info.episodeTitle = u"AI Title"_s;
    info.mediaType = type;
    info.airDate = date;
    return info;
}

// `prefix`, then filler, then `suffix`, `length` UTF-16 units in all.
QString padded(const QString &prefix, const QString &suffix, qsizetype length)
{
    return prefix + QString(length - prefix.size() - suffix.size(), u'x') + suffix;
}

QString describe(const ParsedInfo &info)
{
    auto number = [](const std::optional<int> &n) {
        return n ? QString::number(*n) : u"-"_s;
    };
    return u"'%1' S%2E%3-%4 '%5' %6 date %7 explicit %8 sxxexx %9 group %10"_s.arg(
        info.title, number(info.season), number(info.episode), number(info.endEpisode),
        info.episodeTitle.value_or(u"-"_s), json::rawValue(info.mediaType),
        info.airDate.value_or(u"-"_s), QString::number(info.seasonExplicitInFilename),
        QString::number(info.seasonFromSxxExxPattern), info.releaseGroup.value_or(u"-"_s));
}

// The lines `work` writes, each as "[LEVEL] message".
template<typename Work>
QStringList linesWrittenBy(Work work)
{
    const test::LogWatch log;
    work();
    return log.lines();
}

// The lines the parse of `name` writes up to its first AI call.
QStringList parseLogLines(const QString &name, const AINormalizationResult &aiResult)
{
    return linesWrittenBy([&] {
        LocalParseState state(aiResult, name);
        runLocalParseStages(state);
    });
}

// Runs the parse of `state` up to the acronym stage, then the lines the stages after it write.
QStringList linesAfterTheAcronymStage(LocalParseState &state)
{
    runLocalParseStages(state);
    return linesWrittenBy([&] { runLocalParseStages(state, LocalParseStep::episodeRanges); });
}

// An AI client that only answers the acronym question, with `answer` or by failing.
class AcronymClient : public test::StubOpenAIClient
{
public:
    std::optional<QString> answer;
    QStringList requests;

    QCoro::Task<QString> expandAcronym(QString title, QString fileName,
                                       platform::CancellationToken) override
    {
        requests << title + u" | "_s + fileName;
        if (!answer)
            throw OpenAIError::jobFailed(u"model overloaded"_s);
        co_return *answer;
    }
};

} // namespace

class TestLocalParse : public QObject
{
    Q_OBJECT

private slots:
    // Names that state their season and episode, or a date, end the parse early.
    void earlyResults_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<AINormalizationResult>("aiResult");
        QTest::addColumn<ParsedInfo>("expected");

        QTest::newRow("SxxEyy agreeing with the AI")
            << u"Show.S02E05.1080p-GRP.mkv"_s << ai(2, 5) << local(2, 5, true);
        QTest::newRow("the name wins over the AI")
            << u"Show.S02E05.1080p.mkv"_s << ai(1, 5) << local(2, 5, true);
        QTest::newRow("no AI numbers")
            << u"show.s02e05.mkv"_s << ai(std::nullopt, std::nullopt) << local(2, 5, true);
        QTest::newRow("NxNN") << u"Show - 1x05 - Title.mkv"_s << ai(1, 5) << local(1, 5, true);
        QTest::newRow("NxNN with capital X") << u"Show.1X05.mkv"_s << ai(1, 5) << local(1, 5, true);
        // A second episode written right after the first is the end of the file's range; the
        // AI's own end (every row here has one) never counts.
        QTest::newRow("range with a second E")
            << u"Show.S01E01-E02.mkv"_s << ai(1, 1) << localRange(1, 1, 2);
        QTest::newRow("range with a bare end")
            << u"Show.s01e04-06.720p.mkv"_s << ai(1, 4) << localRange(1, 4, 6);
        QTest::newRow("NxNN range") << u"Show.1x05-06.mkv"_s << ai(1, 5) << localRange(1, 5, 6);
        QTest::newRow("season hint range")
            << u"Show S2 - 05-06 [720p].mkv"_s << ai(2, 5) << localRange(2, 5, 6);
        QTest::newRow("Season 0 special range")
            << u"Show.S00.03-04.mkv"_s << ai(0, 3) << localRange(0, 3, 4, false);
        QTest::newRow("an end before the episode is no range")
            << u"Show.S02E05-03.mkv"_s << ai(2, 5) << local(2, 5, true);
        QTest::newRow("an end as long as a resolution is no range")
            << u"Show.S01E05-1080p.mkv"_s << ai(1, 5) << local(1, 5, true);
        QTest::newRow("an end with a gap is no range")
            << u"Show.S01E05.E06.mkv"_s << ai(1, 5) << local(1, 5, true);
        QTest::newRow("layout after the episode is no fraction")
            << u"Show.S01E05.5.1.mkv"_s << ai(1, 5) << local(1, 5, true);
        QTest::newRow("longest name read")
            << padded(u"Show.S01E02."_s, u".mkv"_s, maximumParsedNameLength) << ai(1, 2)
            << local(1, 2, true);
        QTest::newRow("MOVIE category is still a series")
            << u"Show.S01E01.mkv"_s << ai(1, 1, AICategory::MOVIE) << local(1, 1, true);
        QTest::newRow("ANIME_MOVIE category is anime")
            << u"Show.S01E01.mkv"_s << ai(1, 1, AICategory::ANIME_MOVIE)
            << local(1, 1, true, MediaType::anime);
        QTest::newRow("no AI title is an empty title")
            << u"Show.S01E01.mkv"_s << ai(1, 1, AICategory::SERIES, std::nullopt)
            << local(1, 1, true, MediaType::series, u"AI Title"_s, QString());
        QTest::newRow("season hint")
            << u"Show S2 - 05v2 [720p].mkv"_s << ai(2, 5) << local(2, 5, true);
        QTest::newRow("season hint with season 0")
            << u"Show S00 - 03.mkv"_s << ai(0, 3) << local(0, 3, true);
        QTest::newRow("Season 0 special with dots")
            << u"Show.S00.03.mkv"_s << ai(0, 3) << local(0, 3, false);
        QTest::newRow("Season 0 special with SP")
            << u"Show.S00SP03.mkv"_s << ai(0, 3) << local(0, 3, false);
        QTest::newRow("ordinal season")
            << u"Show 2nd Season - 05 [1080p].mkv"_s << ai(1, 5) << local(2, 5, false);
        QTest::newRow("ordinal season with E")
            << u"Show Second Season E07.mkv"_s << ai(1, 5) << local(2, 7, false);
        QTest::newRow("ordinal season takes a year as episode")
            << u"Show 2nd Season - 2019.mkv"_s << ai(2, 1) << local(2, 2019, false);
        QTest::newRow("S00 title replaces the AI's")
            << u"Show.S00E03 (Bonus Clip).mkv"_s << ai(0, 3)
            << local(0, 3, true, MediaType::series, u"Bonus Clip"_s);
        QTest::newRow("S00 title of two characters")
            << u"Show.S00E05 (Hi).mkv"_s << ai(0, 5)
            << local(0, 5, true, MediaType::series, u"Hi"_s);
        QTest::newRow("S00 title too short")
            << u"Show.S00E05 (A).mkv"_s << ai(0, 5) << local(0, 5, true);
        QTest::newRow("S00 resolution tag")
            << u"Show.S00E05 (1080p).mkv"_s << ai(0, 5) << local(0, 5, true);
        QTest::newRow("S00 BD tag") << u"Show.S00E05 (BD).mkv"_s << ai(0, 5) << local(0, 5, true);
        QTest::newRow("S00 Dual Audio tag")
            << u"Show.S00E05 (Dual Audio).mkv"_s << ai(0, 5) << local(0, 5, true);
        QTest::newRow("S00 blank parenthesis")
            << u"Show.S00E05 (   ).mkv"_s << ai(0, 5) << local(0, 5, true);
        QTest::newRow("no S00 title for other seasons")
            << u"Show.S01E03 (Bonus Clip).mkv"_s << ai(1, 3) << local(1, 3, true);
        QTest::newRow("air date") << u"Show.2024.03.15.Episode.Title.mkv"_s
                                  << ai(std::nullopt, std::nullopt) << dated(u"2024-03-15"_s);
        QTest::newRow("air date drops the AI's numbers")
            << u"Show.2023.05.14.mkv"_s << ai(3, 7) << dated(u"2023-05-14"_s);
        QTest::newRow("air date, mixed separators")
            << u"Show 2024-03.15.mkv"_s << ai(1, 1) << dated(u"2024-03-15"_s);
        QTest::newRow("air date at the start")
            << u"2024_03 15 Show.mkv"_s << ai(1, 1) << dated(u"2024-03-15"_s);
        QTest::newRow("air date has no calendar check")
            << u"Show.2023.02.31.mkv"_s << ai(1, 1, AICategory::MOVIE) << dated(u"2023-02-31"_s);
        QTest::newRow("air date for anime")
            << u"Show.2023.02.01.mkv"_s << ai(1, 1, AICategory::ANIME_SERIES)
            << dated(u"2023-02-01"_s, MediaType::anime);
        QTest::newRow("season without a readable episode goes to the date")
            << u"Show.S01E０５.2024.03.15.mkv"_s << ai(1, 5) << dated(u"2024-03-15"_s);
    }

    void earlyResults()
    {
        QFETCH(QString, name);
        QFETCH(AINormalizationResult, aiResult);
        QFETCH(ParsedInfo, expected);

        LocalParseState state(aiResult, name);
        const LocalParseHandover handover = runLocalParseStages(state);
        const auto *result = std::get_if<ParsedInfo>(&handover);
        QVERIFY2(result, "the parse went on to the AI path");
        QCOMPARE(describe(*result), describe(expected));
        QCOMPARE(*result, expected);
    }

    // Names without a season-and-episode form or a date go on to the category stage, with the
    // special-keyword path filled in.
    void specialPath_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<std::optional<int>>("aiEpisode");
        QTest::addColumn<bool>("special");
        QTest::addColumn<std::optional<int>>("specialEpisode");
        QTest::addColumn<std::optional<QString>>("specialTitle");
        const std::optional<int> none;
        const std::optional<QString> noTitle;

        QTest::newRow("OVA with number")
            << u"Show OVA 2 [1080p].mkv"_s << none << true << std::optional(2) << noTitle;
        QTest::newRow("Special with number")
            << u"Show Special 01.mkv"_s << none << true << std::optional(1) << noTitle;
        QTest::newRow("two digits at most")
            << u"Show OVA 123.mkv"_s << none << true << std::optional(12) << noTitle;
        QTest::newRow("keyword without number")
            << u"Show NCOP.mkv"_s << none << true << none << noTitle;
        QTest::newRow("Casanova is no special")
            << u"Casanova 2005.mkv"_s << none << false << none << noTitle;
        QTest::newRow("Supernova is no special")
            << u"Supernova Rising [1080p].mkv"_s << none << false << none << noTitle;
        QTest::newRow("date without separators")
            << u"Show.20240315.mkv"_s << none << false << none << noTitle;
        // Longer names are not read at all: no real file has one.
        QTest::newRow("longer name is not read")
            << padded(u"Show OVA 2 S01E02 "_s, u".mkv"_s, maximumParsedNameLength + 1) << none
            << false << none << noTitle;
        // A decimal episode is a recap between two episodes: no local number comes of it.
        QTest::newRow("decimal SxxEyy")
            << u"Show.S01E10.5.mkv"_s << none << false << none << noTitle;
        QTest::newRow("decimal NxNN") << u"Show.1x10.5.mkv"_s << none << false << none << noTitle;
        QTest::newRow("decimal season hint")
            << u"Show S1 - 10.5 [720p].mkv"_s << none << false << none << noTitle;
        QTest::newRow("decimal with an ordinal season")
            << u"Show 2nd Season - 12.5.mkv"_s << none << false << none << noTitle;
        QTest::newRow("S00 title with an AI episode")
            << u"Show Name S00E05(The Beach Episode) NCED.mkv"_s << std::optional(5) << true << none
            << std::optional(u"The Beach Episode"_s);
        QTest::newRow("no S00 title without any episode")
            << u"Show Name S00E05(The Beach Episode) NCED.mkv"_s << none << true << none << noTitle;
        QTest::newRow("after-keyword title replaces the S00 title")
            << u"Show Name Special S00E05(The Beach Episode) [1080p].mkv"_s << std::optional(5)
            << true << none << std::optional(u"S00E05"_s);
        QTest::newRow("title after the keyword")
            << u"Show Name OVA The Lost Chapter [1080p].mkv"_s << none << true << none
            << std::optional(u"The Lost Chapter"_s);
        QTest::newRow("numbered OVA takes no title")
            << u"Show Name OVA 2 The Lost Chapter [1080p].mkv"_s << none << true << std::optional(2)
            << noTitle;
        QTest::newRow("title before the keyword")
            << u"Show Name - The Lost Chapter OVA [1080p].mkv"_s << none << true << none
            << std::optional(u"The Lost Chapter"_s);
        QTest::newRow("title before the keyword, en dash")
            << u"Show Name – The Lost Chapter OVA [1080p].mkv"_s << none << true << none
            << std::optional(u"The Lost Chapter"_s);
        QTest::newRow("before the keyword from the first dash")
            << u"[Group] Show - 01 - The Lost Chapter OVA.mkv"_s << none << true << none
            << std::optional(u"01 - The Lost Chapter"_s);
        QTest::newRow("only white space is trimmed")
            << u"Show Name OVA - The Lost Chapter.mkv"_s << none << true << none
            << std::optional(u"- The Lost Chapter"_s);
        QTest::newRow("bracketed candidate")
            << u"Show Name OVA (2019).mkv"_s << none << true << none << noTitle;
        QTest::newRow("release tag")
            << u"Show Name OVA WEBRip.mkv"_s << none << true << none << noTitle;
        QTest::newRow("Dual Audio passes the OVA filter")
            << u"Show Name OVA Dual Audio [1080p].mkv"_s << none << true << none
            << std::optional(u"Dual Audio"_s);
        QTest::newRow("two characters are too few")
            << u"Show Name OVA Ep.mkv"_s << none << true << none << noTitle;
        QTest::newRow("three characters")
            << u"Show Name OVA Epi.mkv"_s << none << true << none << std::optional(u"Epi"_s);
        QTest::newRow("dots around the keyword")
            << u"Show.Name.OVA.The.Lost.Chapter.mkv"_s << none << true << none << noTitle;
    }

    void specialPath()
    {
        QFETCH(QString, name);
        QFETCH(std::optional<int>, aiEpisode);
        QFETCH(bool, special);
        QFETCH(std::optional<int>, specialEpisode);
        QFETCH(std::optional<QString>, specialTitle);

        LocalParseState state(ai(std::nullopt, aiEpisode), name);
        const LocalParseHandover handover = runLocalParseStages(state);
        QVERIFY2(std::holds_alternative<LocalParseStep>(handover), "the parse ended early");
        QCOMPARE(std::get<LocalParseStep>(handover), LocalParseStep::acronymFallback);
        QCOMPARE(state.lowercasedName, name.toLower());
        QCOMPARE(state.hasSpecialKeyword, special);
        QCOMPARE(state.specialEpisode, specialEpisode);
        QCOMPARE(state.specialTitle, specialTitle);
        QVERIFY(!state.localSeason && !state.airDate);
    }

    void logLines_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<AINormalizationResult>("aiResult");
        QTest::addColumn<QStringList>("expected");

        QTest::newRow("agreeing numbers log nothing")
            << u"Show.S02E05.1080p.mkv"_s << ai(2, 5) << QStringList();
        QTest::newRow("a plain film logs nothing")
            << u"Some.Film.2019.1080p.mkv"_s << ai(std::nullopt, std::nullopt) << QStringList();
        QTest::newRow("contradiction")
            << u"Show.S02E05.1080p.mkv"_s << ai(1, 5)
            << QStringList {
                   u"[WARNING] Local S2E5 parse contradicts AI result (season: 1, episode: 5, category: SERIES). Prioritizing local parse for season/episode numbers."_s};
        QTest::newRow("missing AI numbers print -1")
            << u"Show.S01E05.mkv"_s << ai(std::nullopt, 5, AICategory::ANIME_SERIES)
            << QStringList {
                   u"[WARNING] Local S1E5 parse contradicts AI result (season: -1, episode: 5, category: ANIME_SERIES). Prioritizing local parse for season/episode numbers."_s};
        QTest::newRow("season hint")
            << u"Show S2 - 05v2 [720p].mkv"_s << ai(2, 5)
            << QStringList {u"[INFO] Local parse found season-hint pattern: S2 - 5"_s};
        QTest::newRow("Season 0 special")
            << u"Show.S00SP03.mkv"_s << ai(0, 3)
            << QStringList {u"[INFO] Local parse found Season 0 special: S0E3"_s};
        QTest::newRow("ordinal season")
            << u"Show 2nd Season - 05 [1080p].mkv"_s << ai(2, 5)
            << QStringList {
                   u"[INFO] Local parse found ordinal season + episode: 2 Season, Episode 5 from 'Show 2nd Season - 05 [1080p].mkv'"_s};
        QTest::newRow("S00 title")
            << u"Show.S00E03 (Bonus Clip).mkv"_s << ai(0, 3)
            << QStringList {
                   u"[INFO] Extracted S00 episode title from filename parenthetical: 'Bonus Clip'"_s};
        QTest::newRow("air date without AI episode")
            << u"Show.2024.03.15.Episode.Title.mkv"_s << ai(std::nullopt, std::nullopt)
            << QStringList {
                   u"[INFO] 📅 Date-based episode detected in AI path: 2024-03-15. Ignoring AI episode numbers (nil)."_s};
        QTest::newRow("air date with AI episode")
            << u"Show.2024.03.15.mkv"_s << ai(1, 7)
            << QStringList {
                   u"[INFO] 📅 Date-based episode detected in AI path: 2024-03-15. Ignoring AI episode numbers (7)."_s};
        QTest::newRow("numbered special")
            << u"Show OVA 2 [1080p].mkv"_s << ai(std::nullopt, std::nullopt)
            << QStringList {u"[INFO] Detected special keyword in filename. Forcing season to 0."_s,
                            u"[INFO] Extracted episode 2 from special pattern."_s};
        QTest::newRow("S00 title, then the title after the keyword")
            << u"Show Name Special S00E05(The Beach Episode) [1080p].mkv"_s << ai(std::nullopt, 5)
            << QStringList {
                   u"[INFO] Detected special keyword in filename. Forcing season to 0."_s,
                   u"[INFO] Extracted S00 episode title from filename parenthetical: 'The Beach Episode'"_s,
                   u"[INFO] Extracted OVA episode title (after keyword) from filename: 'S00E05'"_s};
        QTest::newRow("title before the keyword")
            << u"Show Name - The Lost Chapter OVA [1080p].mkv"_s << ai(std::nullopt, std::nullopt)
            << QStringList {
                   u"[INFO] Detected special keyword in filename. Forcing season to 0."_s,
                   u"[INFO] Extracted OVA episode title (before keyword) from filename: 'The Lost Chapter'"_s};
    }

    void logLines()
    {
        QFETCH(QString, name);
        QFETCH(AINormalizationResult, aiResult);
        QFETCH(QStringList, expected);
        QCOMPARE(parseLogLines(name, aiResult), expected);
    }

    // The AI's category becomes the media type; a special keyword in the name sends the file to
    // Season 0, and a name without one keeps the AI's season.
    void categoryMapping_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<AICategory>("category");
        QTest::addColumn<std::optional<int>>("aiEpisode");
        QTest::addColumn<MediaType>("mediaType");
        QTest::addColumn<std::optional<int>>("season");
        QTest::addColumn<std::optional<int>>("episode");
        QTest::addColumn<QStringList>("lines");

        const std::optional<int> none;
        const QString plain = u"Show.Name.1080p.mkv"_s;
        const QString ova = u"Show Name OVA [1080p].mkv"_s;
        const QString special = u"Show Name Special [1080p].mkv"_s;
        const QString detected =
            u"[INFO] Detected special keyword in filename. Forcing season to 0."_s;
        QTest::newRow("series") << plain << AICategory::SERIES << std::optional(5)
                                << MediaType::series << std::optional(3) << std::optional(5)
                                << QStringList();
        QTest::newRow("series with a keyword goes to Season 0")
            << special << AICategory::SERIES << std::optional(5) << MediaType::series
            << std::optional(0) << std::optional(5) << QStringList {detected};
        QTest::newRow("anime series") << plain << AICategory::ANIME_SERIES << std::optional(5)
                                      << MediaType::anime << std::optional(3)
                                      << std::optional(5) << QStringList();
        QTest::newRow("OVA without a keyword") << plain << AICategory::OVA << std::optional(5)
                                               << MediaType::anime << std::optional(0)
                                               << std::optional(5) << QStringList();
        QTest::newRow("SPECIAL with a keyword is a series special")
            << special << AICategory::SPECIAL << std::optional(5) << MediaType::series
            << std::optional(0) << std::optional(5) << QStringList {detected};
        QTest::newRow("SPECIAL without a keyword keeps the AI season")
            << plain << AICategory::SPECIAL << std::optional(5) << MediaType::anime
            << std::optional(3) << std::optional(5)
            << QStringList {
                   u"[WARNING] AI classified as SPECIAL but filename lacks OVA/special keyword. Treating as regular anime instead of Season 0."_s};
        QTest::newRow("UNKNOWN with an episode") << plain << AICategory::UNKNOWN
                                                 << std::optional(5) << MediaType::series
                                                 << std::optional(3) << std::optional(5)
                                                 << QStringList();
        QTest::newRow("UNKNOWN without an episode")
            << plain << AICategory::UNKNOWN << none << MediaType::movie << std::optional(3)
            << none << QStringList();
        QTest::newRow("anime movie is a movie") << plain << AICategory::ANIME_MOVIE << none
                                                << MediaType::movie << std::optional(3) << none
                                                << QStringList();
        QTest::newRow("movie with OVA") << ova << AICategory::MOVIE << none << MediaType::anime
                                        << std::optional(0) << none
                                        << QStringList {
                                               u"[INFO] Detected special keyword in filename. Forcing season to 0."_s,
                                               u"[INFO] OVA keyword detected but AI categorized as movie. Overriding to anime (Season 0)."_s};
        QTest::newRow("UNKNOWN film with Special")
            << special << AICategory::UNKNOWN << none << MediaType::series << std::optional(0)
            << none
            << QStringList {
                   u"[INFO] Detected special keyword in filename. Forcing season to 0."_s,
                   u"[INFO] Special keyword detected but AI categorized as movie. Overriding to series (Season 0)."_s};
        QTest::newRow("Casanova stays a film")
            << u"Casanova.2005.1080p.mkv"_s << AICategory::MOVIE << none << MediaType::movie
            << std::optional(3) << none << QStringList();
        QTest::newRow("the special's own number wins over the AI episode")
            << u"Show OVA 2 [1080p].mkv"_s << AICategory::ANIME_SERIES << std::optional(7)
            << MediaType::anime << std::optional(0) << std::optional(2)
            << QStringList {u"[INFO] Detected special keyword in filename. Forcing season to 0."_s,
                            u"[INFO] Extracted episode 2 from special pattern."_s};
    }

    void categoryMapping()
    {
        QFETCH(QString, name);
        QFETCH(AICategory, category);
        QFETCH(std::optional<int>, aiEpisode);
        QFETCH(MediaType, mediaType);
        QFETCH(std::optional<int>, season);
        QFETCH(std::optional<int>, episode);
        QFETCH(QStringList, lines);

        AINormalizationResult aiResult = ai(3, aiEpisode, category);
        QCOMPARE(parseLogLines(name, aiResult), lines);
        LocalParseState state(aiResult, name);
        QCOMPARE(std::get<LocalParseStep>(runLocalParseStages(state)),
                 LocalParseStep::acronymFallback);
        QCOMPARE(state.mediaType, mediaType);
        QCOMPARE(state.isSpecial, season == 0);
        QCOMPARE(state.season, season);
        QCOMPARE(state.episode, episode);
        QCOMPARE(state.endEpisode, aiResult.episodeEnd);
    }

    void missingTitleFailsTheParse_data()
    {
        QTest::addColumn<std::optional<QString>>("title");
        QTest::newRow("no title") << std::optional<QString>();
        QTest::newRow("empty title") << std::optional(QString());
    }

    void missingTitleFailsTheParse()
    {
        QFETCH(std::optional<QString>, title);
        LocalParseState state(ai(std::nullopt, 3, AICategory::SERIES, title), u"Show.03.mkv"_s);
        std::optional<RenamerError> failure;
        const QStringList lines = linesWrittenBy([&] {
            try {
                runLocalParseStages(state);
            } catch (const RenamerError &error) {
                failure = error;
            }
        });
        QVERIFY(failure);
        QCOMPARE(failure->errorCase(), RenamerError::Case::fileNotProcessable);
        QCOMPARE(
            failure->errorDescription(),
            u"File not processable: AI could not extract a title from this filename. Please use 'Re-Match' or 'Manual Match'."_s);
        QCOMPARE(
            lines,
            QStringList {
                u"[ERROR] AI normalization returned an empty title for 'Show.03.mkv'. This is a critical failure and should have been caught earlier."_s});
    }

    void titleOfBlanksPassesTheCheck()
    {
        LocalParseState state(ai(std::nullopt, 3, AICategory::SERIES, u" "_s), u"Show.03.mkv"_s);
        QCOMPARE(std::get<LocalParseStep>(runLocalParseStages(state)),
                 LocalParseStep::acronymFallback);
    }

    void looksLikeAcronym_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<bool>("hasEpisode");
        QTest::addColumn<bool>("acronym");

        const QString plain = u"Some Show 05.mkv"_s;
        QTest::newRow("all capitals") << u"NCIS"_s << plain << false << true;
        QTest::newRow("a country word is no acronym") << u"TV"_s << plain << false << false;
        QTest::newRow("seven capitals are a word") << u"ABCDEFG"_s << plain << false << false;
        QTest::newRow("capital word in a title") << u"Star Wars II"_s << plain << false << true;
        QTest::newRow("word with punctuation") << u"CSI: Miami"_s << plain << false << true;
        QTest::newRow("a number counts") << u"Movie 2049"_s << plain << false << true;
        QTest::newRow("VS is no acronym") << u"Alien VS Predator"_s << plain << false << false;
        QTest::newRow("ordinary title") << u"Breaking Bad"_s << plain << true << false;
        QTest::newRow("release tag and abbreviation")
            << u"Breaking Bad"_s << u"grp-bb.05.mkv"_s << false << true;
        QTest::newRow("release tag and a long word")
            << u"Breaking Bad"_s << u"grp-breakingbad.05.mkv"_s << false << false;
        QTest::newRow("lower-case word with an episode") << u"bleach"_s << plain << true << true;
        QTest::newRow("lower-case word without an episode")
            << u"bleach"_s << plain << false << false;
        QTest::newRow("fifteen lower-case letters")
            << u"abcdefghijklmno"_s << plain << true << false;
        QTest::newRow("capitalised word with an episode") << u"Bleach"_s << plain << true << false;
    }

    void looksLikeAcronym()
    {
        QFETCH(QString, title);
        QFETCH(QString, fileName);
        QFETCH(bool, hasEpisode);
        QFETCH(bool, acronym);
        QCOMPARE(kivora::looksLikeAcronym(title, fileName, hasEpisode), acronym);
    }

    void acronymFallback_data()
    {
        QTest::addColumn<AICategory>("category");
        QTest::addColumn<std::optional<int>>("aiEpisode");
        QTest::addColumn<std::optional<QString>>("answer");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("lines");

        const QString asked =
            u"[INFO] Title 'NCIS' still appears to be an acronym after combined AI call. Requesting dedicated expansion as fallback..."_s;
        QTest::newRow("expanded")
            << AICategory::SERIES << std::optional(5)
            << std::optional(u"Naval Criminal Investigative Service"_s)
            << u"Naval Criminal Investigative Service"_s
            << QStringList {
                   asked,
                   u"[INFO] Fallback acronym expansion: 'NCIS' \u2192 'Naval Criminal Investigative Service'"_s};
        QTest::newRow("confirmed")
            << AICategory::SERIES << std::optional(5) << std::optional(u"NCIS"_s) << u"NCIS"_s
            << QStringList {asked, u"[INFO] Fallback confirmed: 'NCIS' is already in full form."_s};
        QTest::newRow("failed request keeps the title")
            << AICategory::SERIES << std::optional(5) << std::optional<QString>() << u"NCIS"_s
            << QStringList {asked,
                            u"[WARNING] Fallback acronym expansion failed for 'NCIS': "_s
                                + OpenAIError::jobFailed(u"model overloaded"_s).errorDescription()
                                + u". Using title as-is."_s};
        QTest::newRow("a film is not asked")
            << AICategory::MOVIE << std::optional<int>() << std::optional(u"Other"_s) << u"NCIS"_s
            << QStringList();
        QTest::newRow("an UNKNOWN film is asked")
            << AICategory::UNKNOWN << std::optional<int>() << std::optional(u"Other"_s)
            << u"Other"_s
            << QStringList {asked, u"[INFO] Fallback acronym expansion: 'NCIS' \u2192 'Other'"_s};
    }

    void acronymFallback()
    {
        QFETCH(AICategory, category);
        QFETCH(std::optional<int>, aiEpisode);
        QFETCH(std::optional<QString>, answer);
        QFETCH(QString, title);
        QFETCH(QStringList, lines);

        AcronymClient client;
        client.answer = answer;
        ParsedInfo result;
        QCOMPARE(linesWrittenBy([&] {
                     result = test::runTask(parseLocally(ai(1, aiEpisode, category, u"NCIS"_s),
                                                         u"NCIS.Episode.mkv"_s, &client));
                 }),
                 lines);
        QCOMPARE(result.title, title);
        QCOMPARE(client.requests.size(), lines.isEmpty() ? 0 : 1);
    }

    // Two numbers joined by a hyphen are a range, or a season and episode when the first is a
    // small number well below the second.
    void episodeRanges_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<std::optional<int>>("aiEpisode");
        QTest::addColumn<std::optional<int>>("season");
        QTest::addColumn<std::optional<int>>("episode");
        QTest::addColumn<std::optional<int>>("endEpisode");
        QTest::addColumn<QStringList>("lines");

        const std::optional<int> none;
        auto range = [](int s, int w) {
            return QStringList {
                u"[INFO] Overriding AI episode range based on local filename parse: %1-%2"_s.arg(
                    QString::number(s), QString::number(w))};
        };
        QTest::newRow("2 - 05 is a range")
            << u"Show 2 - 05 [1080p].mkv"_s << none << std::optional(3) << std::optional(2)
            << std::optional(5) << range(2, 5);
        QTest::newRow("2 - 07 is season 2 episode 7")
            << u"Show 2 - 07 [1080p].mkv"_s << std::optional(1) << std::optional(2)
            << std::optional(7) << std::optional(2)
            << QStringList {
                   u"[INFO] Skipping episode range override: 2-7 looks like 'Season 2 - Episode 7', not a multi-episode range."_s,
                   u"[INFO] Range guard propagating Season 2, Episode 7 from 'Title N - Episode' pattern."_s};
        QTest::newRow("10-12 is a range")
            << u"Show.10-12.mkv"_s << none << std::optional(3) << std::optional(10)
            << std::optional(12) << range(10, 12);
        QTest::newRow("101-03 is widened")
            << u"Show.101-03.mkv"_s << none << std::optional(3) << std::optional(101)
            << std::optional(103) << range(101, 103);
        QTest::newRow("10-05 is widened")
            << u"Show.10-05.mkv"_s << none << std::optional(3) << std::optional(10)
            << std::optional(15) << range(10, 15);
        QTest::newRow("5-3 changes nothing, no episode")
            << u"Show.5-3.mkv"_s << none << std::optional(3) << none << none << QStringList();
        QTest::newRow("5-3 changes nothing, AI episode")
            << u"Show.5-3.mkv"_s << std::optional(4) << std::optional(3) << std::optional(4)
            << std::optional(5) << QStringList();
        QTest::newRow("no pair") << u"Show.Name.mkv"_s << std::optional(4) << std::optional(3)
                                 << std::optional(4) << std::optional(5) << QStringList();
        QTest::newRow("other scripts' digits are no numbers")
            << u"Show.\u0662-\u0667.mkv"_s << none << std::optional(3) << none << none
            << QStringList();
    }

    void episodeRanges()
    {
        QFETCH(QString, name);
        QFETCH(std::optional<int>, aiEpisode);
        QFETCH(std::optional<int>, season);
        QFETCH(std::optional<int>, episode);
        QFETCH(std::optional<int>, endEpisode);
        QFETCH(QStringList, lines);

        // A film without an episode passes the missing-episode stage in silence.
        LocalParseState state(ai(3, aiEpisode, episode ? AICategory::SERIES : AICategory::MOVIE),
                              name);
        QCOMPARE(linesAfterTheAcronymStage(state), lines);
        QCOMPARE(state.season, season);
        QCOMPARE(state.episode, episode);
        QCOMPARE(state.endEpisode, endEpisode);
    }

    // A series without an episode looks for a bare number in the name, lets codec and audio tags
    // go, and becomes a film when nothing is left.
    void missingEpisode_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<AICategory>("category");
        QTest::addColumn<std::optional<int>>("aiSeason");
        QTest::addColumn<std::optional<int>>("episode");
        QTest::addColumn<MediaType>("mediaType");
        QTest::addColumn<QStringList>("lines");

        const std::optional<int> none;
        auto attempt = [](const QString &name) {
            return u"[WARNING] AI did not return an episode number for '"_s + name
                + u"'. Attempting local regex fallback."_s;
        };
        auto found = [](int n) {
            return u"[INFO] Local regex fallback found episode: "_s + QString::number(n);
        };
        auto movie = [](const QString &type) {
            return u"[WARNING] AI classified as "_s + type
                + u" but no episode number found after all extraction attempts. Reclassifying as movie."_s;
        };
        // A found episode goes on to the season stages, which a known season keeps quiet.
        const auto series = AICategory::SERIES;
        QTest::newRow("bare number")
            << u"Show.Name.12.mkv"_s << series << std::optional(2) << std::optional(12)
            << MediaType::series << QStringList {attempt(u"Show.Name.12.mkv"_s), found(12)};
        QTest::newRow("720P is an episode")
            << u"Show.720P.mkv"_s << series << std::optional(2) << std::optional(720)
            << MediaType::series << QStringList {attempt(u"Show.720P.mkv"_s), found(720)};
        QTest::newRow("720p is a resolution")
            << u"Show.Name.720p.mkv"_s << AICategory::ANIME_SERIES << none << none
            << MediaType::movie
            << QStringList {attempt(u"Show.Name.720p.mkv"_s), movie(u"anime"_s)};
        QTest::newRow("resolution removed first")
            << u"Show 1920x1080 07.mkv"_s << series << std::optional(2) << std::optional(7)
            << MediaType::series << QStringList {attempt(u"Show 1920x1080 07.mkv"_s), found(7)};
        QTest::newRow("the last number wins")
            << u"Show 2 Name 13.mkv"_s << series << std::optional(2) << std::optional(13)
            << MediaType::series << QStringList {attempt(u"Show 2 Name 13.mkv"_s), found(13)};
        QTest::newRow("audio layout")
            << u"Show.DD5.1.mkv"_s << series << none << none << MediaType::movie
            << QStringList {
                   attempt(u"Show.DD5.1.mkv"_s),
                   u"[INFO] Local regex fallback rejected 1 \u2014 part of audio channel layout (e.g. 5.1)"_s,
                   movie(u"series"_s)};
        QTest::newRow("5.1 without an audio word gives 5")
            << u"Show.5.1.mkv"_s << series << std::optional(2) << std::optional(5)
            << MediaType::series << QStringList {attempt(u"Show.5.1.mkv"_s), found(5)};
        QTest::newRow("codec")
            << u"Show.H.264.mkv"_s << series << none << none << MediaType::movie
            << QStringList {
                   attempt(u"Show.H.264.mkv"_s),
                   u"[INFO] Local regex fallback rejected 264 \u2014 part of codec identifier (e.g. H.264)"_s,
                   movie(u"series"_s)};
        QTest::newRow("spaced audio layout")
            << u"Show DDP5 1.mkv"_s << series << none << none << MediaType::movie
            << QStringList {
                   attempt(u"Show DDP5 1.mkv"_s),
                   u"[INFO] Local regex fallback rejected 1 \u2014 part of spaced audio channel layout (e.g. DDP5 1)"_s,
                   movie(u"series"_s)};
        QTest::newRow("a season keeps the series")
            << u"Show.Name.mkv"_s << series << std::optional(2) << none << MediaType::series
            << QStringList {attempt(u"Show.Name.mkv"_s)};
        QTest::newRow("a film writes nothing") << u"Film.Name.12.mkv"_s << AICategory::MOVIE << none
                                               << none << MediaType::movie << QStringList();
    }

    void missingEpisode()
    {
        QFETCH(QString, name);
        QFETCH(AICategory, category);
        QFETCH(std::optional<int>, aiSeason);
        QFETCH(std::optional<int>, episode);
        QFETCH(MediaType, mediaType);
        QFETCH(QStringList, lines);

        LocalParseState state(ai(aiSeason, std::nullopt, category), name);
        QCOMPARE(linesAfterTheAcronymStage(state), lines);
        QCOMPARE(state.episode, episode);
        QCOMPARE(state.season, aiSeason);
        QCOMPARE(state.mediaType, mediaType);
    }

    // An episode that is really a year is cleared; a season comes from the name or the AI title,
    // else a low series episode defaults to Season 1.
    void yearAndSeason_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<AINormalizationResult>("aiResult");
        QTest::addColumn<std::optional<int>>("season");
        QTest::addColumn<std::optional<int>>("episode");
        QTest::addColumn<MediaType>("mediaType");
        QTest::addColumn<bool>("explicitSeason");
        QTest::addColumn<QStringList>("lines");

        const std::optional<int> none;
        auto aiWith = [](std::optional<int> season, int episode, std::optional<QString> year,
                         AICategory category = AICategory::SERIES, QString title = u"Show"_s) {
            AINormalizationResult result = ai(season, episode, category, title);
            result.year = year;
            return result;
        };
        auto yearRange = [](const QString &e) {
            return u"[WARNING] Episode number (%1) is in year range (1900-2099) with no season context and no explicit episode pattern. Treating as year, not episode."_s
                .arg(e);
        };
        const QString toMovie =
            u"[WARNING] AI classified as series but no episode number found after all extraction attempts. Reclassifying as movie."_s;

        QTest::newRow("episode equal to the AI year is cleared, even with a season")
            << u"Show.Name.mkv"_s << aiWith(1, 2019, u"2019"_s) << std::optional(1) << none
            << MediaType::series << false
            << QStringList {
                   u"[WARNING] Episode number (2019) matches year (2019). This is a year, not an episode. Clearing episode."_s};
        QTest::newRow("a year without season context is cleared")
            << u"Show.2019.mkv"_s << aiWith(none, 2019, std::nullopt) << none << none
            << MediaType::movie << false << QStringList {yearRange(u"2019"_s), toMovie};
        QTest::newRow("an AI year range is no year")
            << u"Show.2019.mkv"_s << aiWith(none, 2019, u"2019-2020"_s) << none << none
            << MediaType::movie << false << QStringList {yearRange(u"2019"_s), toMovie};
        QTest::newRow("Season 0 is no context")
            << u"Show.2019.mkv"_s << aiWith(0, 2019, std::nullopt) << std::optional(0) << none
            << MediaType::series << false << QStringList {yearRange(u"2019"_s)};
        QTest::newRow("a season is context")
            << u"Show.2019.mkv"_s << aiWith(2, 2019, std::nullopt) << std::optional(2)
            << std::optional(2019) << MediaType::series << false << QStringList();
        QTest::newRow("Show - 2019 keeps its episode")
            << u"Show - 2019.mkv"_s << aiWith(none, 2019, std::nullopt) << none
            << std::optional(2019) << MediaType::series << false
            << QStringList {
                   u"[INFO] High episode number (2019) with no season for 'Show - 2019.mkv'. Will resolve via TMDB Season Resolution."_s};
        QTest::newRow("Show E2100 is no year")
            << u"Show E2100.mkv"_s << aiWith(3, 2100, std::nullopt) << std::optional(3)
            << std::optional(2100) << MediaType::series << false << QStringList();
        QTest::newRow("episode 50 gets Season 1")
            << u"Show.Name.mkv"_s << aiWith(none, 50, std::nullopt) << std::optional(1)
            << std::optional(50) << MediaType::series << false
            << QStringList {
                   u"[WARNING] No season found for 'Show.Name.mkv'. Defaulting to Season 1."_s};
        QTest::newRow("episode 51 is left to TMDB")
            << u"Show.Name.mkv"_s << aiWith(none, 51, std::nullopt) << none << std::optional(51)
            << MediaType::series << false
            << QStringList {
                   u"[INFO] High episode number (51) with no season for 'Show.Name.mkv'. Will resolve via TMDB Season Resolution."_s};
        QTest::newRow("anime is left to TMDB")
            << u"Show.Name.mkv"_s << aiWith(none, 5, std::nullopt, AICategory::ANIME_SERIES) << none
            << std::optional(5) << MediaType::anime << false
            << QStringList {
                   u"[INFO] Anime with no season detected for 'Show.Name.mkv'. Will resolve via TMDB Season Resolution."_s};
        QTest::newRow("Roman numeral season")
            << u"Show.II.mkv"_s << aiWith(none, 5, std::nullopt) << std::optional(2)
            << std::optional(5) << MediaType::series << true
            << QStringList {
                   u"[INFO] Found Roman numeral season '2' in 'Show.II.mkv' or title. Overriding season (was nil)."_s};
        QTest::newRow("ordinal season after a Roman numeral")
            << u"Show II 3rd Season.mkv"_s << aiWith(1, 5, std::nullopt) << std::optional(3)
            << std::optional(5) << MediaType::series << true
            << QStringList {
                   u"[INFO] Found Roman numeral season '2' in 'Show II 3rd Season.mkv' or title. Overriding season (was 1)."_s,
                   u"[INFO] Found ordinal season '3' in 'Show II 3rd Season.mkv' or title. Overriding season (was 2)."_s};
        QTest::newRow("ordinal season from the AI title")
            << u"Show.Name.mkv"_s
            << aiWith(none, 5, std::nullopt, AICategory::SERIES, u"Show 2nd Season"_s)
            << std::optional(2) << std::optional(5) << MediaType::series << true
            << QStringList {
                   u"[INFO] Found ordinal season '2' in 'Show.Name.mkv' or title. Overriding season (was nil)."_s};
        QTest::newRow("a film is left alone")
            << u"Film.II.mkv"_s << aiWith(none, 5, std::nullopt, AICategory::MOVIE) << none
            << std::optional(5) << MediaType::movie << false << QStringList();
    }

    void yearAndSeason()
    {
        QFETCH(QString, name);
        QFETCH(AINormalizationResult, aiResult);
        QFETCH(std::optional<int>, season);
        QFETCH(std::optional<int>, episode);
        QFETCH(MediaType, mediaType);
        QFETCH(bool, explicitSeason);
        QFETCH(QStringList, lines);

        LocalParseState state(aiResult, name);
        QCOMPARE(linesAfterTheAcronymStage(state), lines);
        QCOMPARE(state.season, season);
        QCOMPARE(state.episode, episode);
        QCOMPARE(state.mediaType, mediaType);
        QCOMPARE(state.seasonExplicitInFilename, explicitSeason);
        if (!episode)
            QCOMPARE(state.endEpisode, std::nullopt);
    }

    // The AI's episode title wins, then a special's title from the name, then a title in
    // parentheses right after the episode.
    void episodeTitle_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<AICategory>("category");
        QTest::addColumn<std::optional<QString>>("aiTitle");
        QTest::addColumn<std::optional<QString>>("episodeTitle");
        QTest::addColumn<bool>("explicitSeason");
        QTest::addColumn<QStringList>("lines");

        const std::optional<QString> none;
        const auto series = AICategory::SERIES;
        auto extracted = [](const QString &title) {
            return QStringList {
                u"[INFO] Extracted episode title from parenthetical after SxxExx: '"_s + title
                + u"'"_s};
        };
        QTest::newRow("the AI title wins")
            << u"Show.S01E02(The Return).mkv"_s << series << std::optional(u"Pilot"_s)
            << std::optional(u"Pilot"_s) << false << QStringList();
        QTest::newRow("an empty AI title counts")
            << u"Show.S01E02(The Return).mkv"_s << series << std::optional(QString())
            << std::optional(QString()) << false << QStringList();
        QTest::newRow("parenthesis after the episode")
            << u"Show.S01E02(The Return).mkv"_s << series << none << std::optional(u"The Return"_s)
            << false << extracted(u"The Return"_s);
        QTest::newRow("lower case")
            << u"Show.s01e02(The Return).mkv"_s << series << none << std::optional(u"The Return"_s)
            << false << extracted(u"The Return"_s);
        QTest::newRow("a blank inside the episode tag")
            << u"Show.S01 E02(The Return).mkv"_s << series << none << none << false
            << QStringList();
        QTest::newRow("a release tag")
            << u"Show.S01E02(1080p).mkv"_s << series << none << none << false << QStringList();
        QTest::newRow("Dual Audio")
            << u"Show.S01E02(Dual Audio).mkv"_s << series << none << none << false << QStringList();
        QTest::newRow("a five-digit number is a title")
            << u"Show.S01E02(12345).mkv"_s << series << none << std::optional(u"12345"_s) << false
            << extracted(u"12345"_s);
        QTest::newRow("blanks only give an empty title")
            << u"Show.S01E02(   ).mkv"_s << series << none << std::optional(QString()) << false
            << extracted(QString());
        QTest::newRow("the special's title")
            << u"Show Name - The Lost Chapter OVA [1080p].mkv"_s << AICategory::ANIME_SERIES << none
            << std::optional(u"The Lost Chapter"_s) << true
            << QStringList {
                   u"[INFO] Detected special keyword in filename. Forcing season to 0."_s,
                   u"[INFO] Extracted OVA episode title (before keyword) from filename: 'The Lost Chapter'"_s};
        QTest::newRow("an OVA category without a keyword is not explicit")
            << u"Show.Name.mkv"_s << AICategory::OVA << none << none << false << QStringList();
    }

    void episodeTitle()
    {
        QFETCH(QString, name);
        QFETCH(AICategory, category);
        QFETCH(std::optional<QString>, aiTitle);
        QFETCH(std::optional<QString>, episodeTitle);
        QFETCH(bool, explicitSeason);
        QFETCH(QStringList, lines);

        AINormalizationResult aiResult = ai(1, 2, category);
        aiResult.episodeTitle = aiTitle;
        LocalParseHandover handover;
        QCOMPARE(linesWrittenBy([&] {
                     LocalParseState state(aiResult, name);
                     runLocalParseStages(state);
                     handover = runLocalParseStages(state, LocalParseStep::episodeRanges);
                 }),
                 lines);
        const auto *info = std::get_if<ParsedInfo>(&handover);
        QVERIFY(info);
        QCOMPARE(info->episodeTitle, episodeTitle);
        QCOMPARE(info->seasonExplicitInFilename, explicitSeason);
        QVERIFY(!info->airDate && !info->seasonFromSxxExxPattern);
    }

    void specialKeywordKeepsTheSeries()
    {
        LocalParseState state(ai(std::nullopt, std::nullopt, AICategory::MOVIE), u"Show OVA.mkv"_s);
        runLocalParseStages(state);
        state.season.reset(); // a special whose season was not forced to 0
        runLocalParseStages(state, LocalParseStep::episodeRanges);
        QCOMPARE(state.mediaType, MediaType::anime);
    }

    void parseLocallyEndsEarlyWithoutAskingTheAI()
    {
        AcronymClient client;
        client.answer = u"Expanded"_s;
        const ParsedInfo result = test::runTask(
            parseLocally(ai(1, 2, AICategory::SERIES, u"NCIS"_s), u"NCIS.S01E02.mkv"_s, &client));
        QCOMPARE(result.title, u"NCIS"_s);
        QVERIFY(result.seasonFromSxxExxPattern);
        QVERIFY(client.requests.isEmpty());
    }

    void parseLocallyFailsWithoutTitle()
    {
        AcronymClient client;
        QVERIFY_THROWS_EXCEPTION(
            RenamerError,
            test::runTask(
                parseLocally(ai(1, 2, AICategory::SERIES, std::nullopt), u"Show.mkv"_s, &client)));
        QVERIFY(client.requests.isEmpty());
    }

    void fullResultCarriesTheReleaseGroup()
    {
        LocalParseState state(ai(1, 4), u"[SubsPlease] Show - 04 (1080p).mkv"_s);
        QCOMPARE(std::get<LocalParseStep>(runLocalParseStages(state)),
                 LocalParseStep::acronymFallback);
        state.mediaType = MediaType::anime;
        state.season = 1;
        state.episode = 4;
        state.endEpisode = 5;
        state.episodeTitle = u"Title"_s;

        ParsedInfo expected;
        expected.title = u"Show"_s;
        expected.year = u"2019"_s;
        expected.season = 1;
        expected.episode = 4;
        expected.endEpisode = 5;
        expected.episodeTitle = u"Title"_s;
        expected.mediaType = MediaType::anime;
        expected.releaseGroup = u"SubsPlease"_s;
        QCOMPARE(fullResult(state), expected);
    }
};

QTEST_GUILESS_MAIN(TestLocalParse)
#include "tst_localparse.moc"
