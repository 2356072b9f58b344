#include "renamer/naming/ReleaseNameTags.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace kivora {

class TestReleaseNameTags : public QObject
{
    Q_OBJECT

private slots:
    void readsTags_data();
    void readsTags();
    void tokensKeepOnlyWhatFollowsTheLastMarker_data();
    void tokensKeepOnlyWhatFollowsTheLastMarker();
    void fileNameTagsWinOverFolderTags();
    void readsTheTmdbTokenBackByKind_data();
    void readsTheTmdbTokenBackByKind();
    void stripsTheTmdbTokenWithItsBlanks();
};

using OptText = std::optional<QString>;

void TestReleaseNameTags::readsTags_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<OptText>("resolution");
    QTest::addColumn<OptText>("source");
    QTest::addColumn<OptText>("videoCodec");
    QTest::addColumn<OptText>("audioCodec");
    QTest::addColumn<OptText>("quality");

    const OptText none;
    QTest::newRow("earlier row beats earlier position, atmos suffix")
        << u"Extended.2160p.BluRay.Remux.TrueHD.Atmos.DV.HEVC-GRP"_s << OptText(u"2160p"_s)
        << OptText(u"Remux"_s) << OptText(u"x265"_s) << OptText(u"TrueHD Atmos"_s)
        << OptText(u"Remux 2160p"_s);
    QTest::newRow("dd+ reads as ddp, H.264 splits into no codec")
        << u"Movie.2020.WEB-DL.DD+5.1.H.264"_s << none << OptText(u"WEB-DL"_s) << none
        << OptText(u"DDP"_s) << OptText(u"WEB-DL"_s);
    QTest::newRow("ddp5 alias and hyphen parts")
        << u"1080p.WEB-DL.DDP5.1.HDR.x265-GRP"_s << OptText(u"1080p"_s) << OptText(u"WEB-DL"_s)
        << OptText(u"x265"_s) << OptText(u"DDP"_s) << OptText(u"WEB-DL 1080p"_s);
    QTest::newRow("dts-hd before plain dts")
        << u"Movie.2019.1080p.BluRay.x264.DTS-HD.MA.5.1"_s << OptText(u"1080p"_s)
        << OptText(u"BluRay"_s) << OptText(u"x264"_s) << OptText(u"DTS-HD MA"_s)
        << OptText(u"BluRay 1080p"_s);
    QTest::newRow("dd5 is AC3 after a 1x05 marker")
        << u"Some.Show.1x05.HDTV.DD5.1"_s << none << OptText(u"HDTV"_s) << none << OptText(u"AC3"_s)
        << OptText(u"HDTV"_s);
    QTest::newRow("atmos alone") << u"Film.2018.Atmos.mkv"_s << none << none << none
                                 << OptText(u"Atmos"_s) << none;
    QTest::newRow("alias inside a word is no tag")
        << u"Webster.2001.Ddrama.Hdtvx"_s << none << none << none << none << none;
}

void TestReleaseNameTags::readsTags()
{
    QFETCH(QString, name);
    const ReleaseNameTags tags(ReleaseNameTags::tokens(name));
    QTEST(tags.resolution, "resolution");
    QTEST(tags.source, "source");
    QTEST(tags.videoCodec, "videoCodec");
    QTEST(tags.audioCodec, "audioCodec");
    QTEST(tags.quality(), "quality");
}

void TestReleaseNameTags::tokensKeepOnlyWhatFollowsTheLastMarker_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("tokens");

    QTest::newRow("episode marker")
        << u"Night.Shift.S01E02.720p.WEB.x264-GRP.mkv"_s
        << QStringList {u"720p"_s, u"web"_s, u"x264-grp"_s, u"x264"_s, u"grp"_s, u"mkv"_s};
    QTest::newRow("last year wins")
        << u"Year.1999.Story.2021.720p.WEB"_s << QStringList {u"720p"_s, u"web"_s};
    QTest::newRow("marker last leaves nothing") << u"Show (2019)"_s << QStringList {};
    QTest::newRow("double episode is no marker")
        << u"Show.S01E01E02.1080p.WEB"_s
        << QStringList {u"show"_s, u"s01e01e02"_s, u"1080p"_s, u"web"_s};
    QTest::newRow("every separator splits, hyphen parts follow")
        << u"A_b[c](d){e}+f,g -h-"_s
        << QStringList {u"a"_s, u"b"_s, u"c"_s, u"d"_s, u"e"_s, u"f"_s, u"g"_s, u"-h-"_s, u"h"_s};
}

void TestReleaseNameTags::tokensKeepOnlyWhatFollowsTheLastMarker()
{
    QFETCH(QString, name);
    QTEST(ReleaseNameTags::tokens(name), "tokens");
}

void TestReleaseNameTags::fileNameTagsWinOverFolderTags()
{
    const ReleaseNameTags tags = ReleaseNameTags::fromNames(
        {u"Night.Shift.S01E02.720p.mkv"_s, u"Night.Shift.S01.1080p.BluRay.x265"_s});
    QCOMPARE(tags.resolution, u"720p"_s);
    QCOMPARE(tags.source, u"BluRay"_s);
    QCOMPARE(tags.videoCodec, u"x265"_s);
    QCOMPARE(tags.audioCodec, std::nullopt);
}

void TestReleaseNameTags::readsTheTmdbTokenBackByKind_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expectedTitle"); // empty: no item

    QTest::newRow("film") << u"Harbor Lights (2019) {tmdb-603}.mkv"_s << u"Film"_s;
    QTest::newRow("episode marker takes the series")
        << u"Night Shift - S01E01 {tmdb-603}.mkv"_s << u"Series"_s;
    QTest::newRow("empty id") << u"Harbor Lights {tmdb-}.mkv"_s << QString();
    QTest::newRow("upper case token") << u"Harbor Lights {TMDB-603}.mkv"_s << QString();
    QTest::newRow("id too long") << u"Harbor Lights {tmdb-99999999999999999999}.mkv"_s << QString();
}

void TestReleaseNameTags::readsTheTmdbTokenBackByKind()
{
    QFETCH(QString, text);
    QFETCH(QString, expectedTitle);
    WatchlistItem series;
    series.tmdbId = 603;
    series.title = u"Series"_s;
    series.mediaType = MediaType::series;
    WatchlistItem film = series;
    film.title = u"Film"_s;
    film.mediaType = MediaType::movie;

    const std::optional<WatchlistItem> found = watchlistItemForTmdbToken(text, {series, film});
    QCOMPARE(found ? found->title : QString(), expectedTitle);
}

void TestReleaseNameTags::stripsTheTmdbTokenWithItsBlanks()
{
    QCOMPARE(strippingTmdbToken(u"Harbor Lights (2019) {tmdb-603}"_s), u"Harbor Lights (2019)"_s);
    QCOMPARE(strippingTmdbToken(u"A  {tmdb-1}.mkv {tmdb-2}"_s), u"A.mkv"_s);
    QCOMPARE(tmdbToken(4521), u"{tmdb-4521}"_s);
}

} // namespace kivora

QTEST_GUILESS_MAIN(kivora::TestReleaseNameTags)
#include "tst_releasenametags.moc"
