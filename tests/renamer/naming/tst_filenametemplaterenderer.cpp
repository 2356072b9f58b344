#include "../episodes/EngineOnFakeTMDB.h"
#include "core/models/ParsedInfo.h"
#include "core/models/TMDBSearchResult.h"
#include "renamer/naming/FilenameTemplateRenderer.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace kivora {

using Values = FilenameTemplateRenderer::Values;

namespace {

const QString movieDefault = u"{Title} ({Year}) {TMDB ID}"_s;
const QString seriesDefault = u"{Series Title} - S{s}E{e} {Episode Title}"_s;
const QString animeDefault = u"{Series Title} - S{s}E{e} - {Episode Title}"_s;

Values film()
{
    Values values;
    values.title = u"Harbor Lights"_s;
    values.year = u"2019"_s;
    values.tmdbId = 4521;
    return values;
}

Values episode(std::optional<int> season, std::optional<int> number,
               std::optional<QString> episodeTitle = std::nullopt)
{
    Values values;
    values.title = u"Night Shift"_s;
    values.season = season;
    values.episode = number;
    values.episodeTitle = std::move(episodeTitle);
    return values;
}

} // namespace

class TestFilenameTemplateRenderer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { m_settings.start(); }

    void rendersTemplates_data();
    void rendersTemplates();
    void ensuresTheTitleToken_data();
    void ensuresTheTitleToken();
    void shortensNamesOverTheByteLimit_data();
    void shortensNamesOverTheByteLimit();
    void newFileNameFollowsSettingsAndReleaseNames();

private:
    test::SettingsStoreFixture m_settings;
};

void TestFilenameTemplateRenderer::rendersTemplates_data()
{
    QTest::addColumn<QString>("templateText");
    QTest::addColumn<MediaType>("kind");
    QTest::addColumn<Values>("values");
    QTest::addColumn<QString>("expected");

    const auto row = [](const char *name, const QString &templateText, MediaType kind,
                        const Values &values, const QString &expected) {
        QTest::newRow(name) << templateText << kind << values << expected;
    };

    Values noYear = film();
    noYear.year.reset();
    Values idZero = film();
    idZero.tmdbId = 0;
    Values colonAndSlash = film();
    colonAndSlash.title = u"Harbor: Lights / Part One"_s;
    Values hidden = episode(1, 1, u"Rebirth"_s);
    hidden.title = u".hack//Sign"_s;
    Values range = episode(2, 3);
    range.endEpisode = 4;
    Values sameEnd = episode(2, 3);
    sameEnd.endEpisode = 3;
    Values dated = episode(std::nullopt, std::nullopt, u"Guest"_s);
    dated.airDate = u"2024-03-15"_s;
    Values noSeasonRange = episode(std::nullopt, 12);
    noSeasonRange.endEpisode = 13;
    Values onlyResolution = film();
    onlyResolution.tags.resolution = u"1080p"_s;
    Values allTags = film();
    allTags.tags.resolution = u"1080p"_s;
    allTags.tags.source = u"BluRay"_s;
    allTags.tags.videoCodec = u"x264"_s;
    allTags.tags.audioCodec = u"DTS-HD MA"_s;
    Values custom = film();
    custom.customTokens = {QString(), u"MyLib"_s, u"Resolution"_s, u"Title"_s};
    custom.tags.resolution = u"1080p"_s;
    Values emptyTitle = film();
    emptyTitle.title = QString();

    row("film default", movieDefault, MediaType::movie, film(),
        u"Harbor Lights (2019) {tmdb-4521}"_s);
    row("film without year", movieDefault, MediaType::movie, noYear,
        u"Harbor Lights {tmdb-4521}"_s);
    row("film with id 0", movieDefault, MediaType::movie, idZero, u"Harbor Lights (2019)"_s);
    row("colon removed, slashes become a hyphen", u"{Title}"_s, MediaType::movie, colonAndSlash,
        u"Harbor Lights - Part One"_s);
    row("leading dot of a title dropped", seriesDefault, MediaType::series, hidden,
        u"hack-Sign - S01E01 Rebirth"_s);
    row("only dots left gives a name", u"{Title}"_s, MediaType::movie, emptyTitle, u"Untitled"_s);
    row("series default", seriesDefault, MediaType::series, episode(1, 1, u"Pilot"_s),
        u"Night Shift - S01E01 Pilot"_s);
    row("anime default without episode title", animeDefault, MediaType::anime, episode(1, 1),
        u"Night Shift - S01E01"_s);
    row("episode range", seriesDefault, MediaType::series, range, u"Night Shift - S02E03-04"_s);
    row("range ending on its start", seriesDefault, MediaType::series, sameEnd,
        u"Night Shift - S02E03"_s);
    row("three digit episode", seriesDefault, MediaType::series, episode(1, 105),
        u"Night Shift - S01E105"_s);
    row("four digit episode", seriesDefault, MediaType::series, episode(1, 1000),
        u"Night Shift - S01E1000"_s);
    row("air date", seriesDefault, MediaType::series, dated, u"Night Shift - 2024-03-15 Guest"_s);
    row("air date leaves other season tokens", u"{Series Title} - {s}x{e}"_s, MediaType::series,
        dated, u"Night Shift - {s}x{e}"_s);
    row("no season: season one, no range", seriesDefault, MediaType::series, noSeasonRange,
        u"Night Shift - S01E12"_s);
    row("season without episode", animeDefault, MediaType::anime, episode(1, std::nullopt),
        u"Night Shift - S01"_s);
    row("nothing but the title keeps the hyphen", animeDefault, MediaType::anime,
        episode(std::nullopt, std::nullopt), u"Night Shift -"_s);
    row("empty brackets removed", u"{Title} ({Year}) [{Resolution} {Source}] - {Video Codec}"_s,
        MediaType::movie, onlyResolution, u"Harbor Lights (2019) [1080p]"_s);
    row("absent tag in brackets", u"{Title} [{Resolution}]"_s, MediaType::movie, film(),
        u"Harbor Lights"_s);
    row("tag removed with its hyphen", u"{Title} {Resolution}-{Release Group}"_s, MediaType::movie,
        film(), u"Harbor Lights"_s);
    row("every tag", u"{Title} ({Year}) {Quality} {Video Codec} {Audio Codec} {TMDB ID}"_s,
        MediaType::movie, allTags,
        u"Harbor Lights (2019) BluRay 1080p x264 DTS-HD MA {tmdb-4521}"_s);
    row("custom tokens before tags, never the title", u"{Title} {MyLib} {Resolution} {Foo}"_s,
        MediaType::movie, custom, u"Harbor Lights MyLib Resolution {Foo}"_s);
}

void TestFilenameTemplateRenderer::rendersTemplates()
{
    QFETCH(QString, templateText);
    QFETCH(MediaType, kind);
    QFETCH(Values, values);
    QTEST(FilenameTemplateRenderer::render(templateText, kind, values), "expected");
}

void TestFilenameTemplateRenderer::ensuresTheTitleToken_data()
{
    QTest::addColumn<QString>("templateText");
    QTest::addColumn<MediaType>("kind");
    QTest::addColumn<QString>("expected");

    QTest::newRow("parenthesis gets a blank")
        << u"({Year})"_s << MediaType::movie << u"{Title} ({Year})"_s;
    QTest::newRow("other text gets a hyphen")
        << u"[{Resolution}]"_s << MediaType::movie << u"{Title} - [{Resolution}]"_s;
    QTest::newRow("blank template") << u"  "_s << MediaType::series << u"{Series Title}"_s;
    QTest::newRow("series needs its own token")
        << u"{Title} - S{s}E{e}"_s << MediaType::anime << u"{Series Title} - {Title} - S{s}E{e}"_s;
    QTest::newRow("holding the token: untouched")
        << u" {Title}\t"_s << MediaType::movie << u" {Title}\t"_s;
}

void TestFilenameTemplateRenderer::ensuresTheTitleToken()
{
    QFETCH(QString, templateText);
    QFETCH(MediaType, kind);
    QTEST(FilenameTemplateRenderer::ensuringTitleToken(templateText, kind), "expected");
}

void TestFilenameTemplateRenderer::shortensNamesOverTheByteLimit_data()
{
    QTest::addColumn<QString>("templateText");
    QTest::addColumn<Values>("values");
    QTest::addColumn<MediaType>("kind");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");

    // 100 three-byte characters: 300 bytes.
    const QString longText = QString(100, QChar(0x6F22));
    Values longTitle = film();
    longTitle.title = longText;
    QTest::newRow("film title of multi-byte characters")
        << movieDefault << longTitle << MediaType::movie << longText.left(1)
        << u"\u6F22 (2019) {tmdb-4521}.mkv"_s;

    Values longEpisodeTitle = episode(1, 2, longText);
    QTest::newRow("episode title goes first")
        << seriesDefault << longEpisodeTitle << MediaType::series
        << u"Night Shift - S01E02 \u6F22"_s << u"\u6F22.mkv"_s;

    // A letter and its combining mark are one character to the reader: never split them.
    Values combining = episode(1, 2, QString(u"e\u0301"_s).repeated(200));
    QTest::newRow("combining marks stay with their letter")
        << seriesDefault << combining << MediaType::series << u"Night Shift - S01E02 e"_s
        << u"e\u0301.mkv"_s;

    Values both = episode(1, 2, longText);
    both.title = longText;
    QTest::newRow("title shortened once the episode title is gone")
        << seriesDefault << both << MediaType::series << longText.left(1)
        << u"\u6F22 - S01E02.mkv"_s;
}

void TestFilenameTemplateRenderer::shortensNamesOverTheByteLimit()
{
    QFETCH(QString, templateText);
    QFETCH(Values, values);
    QFETCH(MediaType, kind);
    QFETCH(QString, start);
    QFETCH(QString, end);

    const QString name =
        FilenameTemplateRenderer::renderWithinNameLimit(templateText, kind, values, u"mkv"_s);
    const qsizetype bytes = name.toUtf8().size();
    QVERIFY2(bytes <= 255 && bytes > 245, qPrintable(name)); // shortened, no more than needed
    QVERIFY2(name.startsWith(start), qPrintable(name));
    QVERIFY2(name.endsWith(end), qPrintable(name));
}

void TestFilenameTemplateRenderer::newFileNameFollowsSettingsAndReleaseNames()
{
    test::EngineOnFakeTMDB fixture(*m_settings.store);
    KivoSettingsStore &settings = *m_settings.store;
    settings.setSeriesFilenameTemplate(u"{Series Title} S{s}E{e} {Resolution} {Source} {Mine}"_s);
    CustomFilenameToken mine;
    mine.text = u"Mine"_s;
    settings.setCustomFilenameTokens({mine});

    TMDBSearchResult match;
    match.id = 1399;
    match.title = u"Night Shift"_s;
    match.kind = TMDBMediaKind::series;
    ParsedInfo parsed;
    parsed.mediaType = MediaType::series;
    parsed.season = 1;
    parsed.episode = 2;

    QCOMPARE(
        renderNewFileName(fixture.engine, match, parsed, u"mkv"_s,
                          {u"Night.Shift.S01E02.720p.mkv"_s, u"Night.Shift.S01.1080p.BluRay"_s}),
        u"Night Shift S01E02 720p BluRay Mine.mkv"_s);

    match.year = u"2019"_s;
    parsed.mediaType = MediaType::movie;
    QCOMPARE(renderNewFileName(fixture.engine, match, parsed, QString(), {}),
             u"Night Shift (2019) {tmdb-1399}."_s);
}

} // namespace kivora

QTEST_GUILESS_MAIN(kivora::TestFilenameTemplateRenderer)
#include "tst_filenametemplaterenderer.moc"
