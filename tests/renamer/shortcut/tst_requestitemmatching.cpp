#include "renamer/shortcut/RequestItemMatching.h"

#include <QTest>

using namespace kivora;
using namespace Qt::Literals::StringLiterals;

namespace {

WatchlistItem requested(const QString &title, qint64 tmdbId, MediaType kind,
                        std::optional<int> arrId)
{
    WatchlistItem item;
    item.id = QUuid::createUuid();
    item.title = title;
    item.tmdbId = tmdbId;
    item.mediaType = kind;
    if (kind == MediaType::movie)
        item.radarrId = arrId;
    else
        item.sonarrId = arrId;
    return item;
}

// The request list every row looks in.
const QList<WatchlistItem> &requestList()
{
    static const QList<WatchlistItem> items {
        requested(u"Heat"_s, 949, MediaType::movie, 1),
        requested(u"Heat"_s, 949, MediaType::series, 2),
        requested(u"Show Name"_s, 100, MediaType::series, 3),
        requested(u"The Show (2019)"_s, 200, MediaType::series, 4),
        requested(u"The Show Returns"_s, 300, MediaType::series, 5),
        requested(u"Dune"_s, 438631, MediaType::movie, 6),
        requested(u"Fargo"_s, 60622, MediaType::series, std::nullopt),
        requested(u"Up"_s, 14160, MediaType::movie, 7),
        requested(u"Other Show Name"_s, 400, MediaType::series, 8),
    };
    return items;
}

const WatchlistItem &titled(const QString &title)
{
    for (const WatchlistItem &item : requestList()) {
        if (item.title == title)
            return item;
    }
    qFatal("no request titled %s", qPrintable(title));
}

} // namespace

class TestRequestItemMatching : public QObject
{
    Q_OBJECT

private slots:
    // `releases` are "grabbed title=request title" pairs of the release map; `expected` is the
    // request's title and kind, empty for no item.
    void itemForFileName_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QStringList>("releases");
        QTest::addColumn<QString>("expected");

        QTest::newRow("token of a film name takes the film")
            << u"Heat (1995) {tmdb-949}.mkv"_s << QStringList() << u"Heat movie"_s;
        QTest::newRow("token of an episode name takes the series")
            << u"Heat S01E02 {tmdb-949}.mkv"_s << QStringList() << u"Heat series"_s;
        QTest::newRow("token of no request falls through to the titles")
            << u"Dune {tmdb-5}.mkv"_s << QStringList() << u"Dune movie"_s;
        QTest::newRow("grabbed title equal")
            << u"Show.Name.S01E02.1080p.WEB-DL-GRP.mkv"_s
            << QStringList {u"show.name.s01e02.1080p.web-dl-grp=Show Name"_s}
            << u"Show Name series"_s;
        QTest::newRow("grabbed title fits loosely")
            << u"Show.Name.S01E02.1080p.WEB-DL-GRP (1).mkv"_s
            << QStringList {u"show.name.s01e02.1080p.web-dl-grp=Show Name"_s}
            << u"Show Name series"_s;
        QTest::newRow("grabbed title equal once simplified")
            << u"Show_Name_S01E02_1080p.mkv"_s
            << QStringList {u"show.name.s01e02.1080p=Show Name"_s} << u"Show Name series"_s;
        QTest::newRow("two items fit loosely: none, though a title begins the name")
            << u"The.Show.S02E03.720p.HDTV.x264-GRP.mkv"_s
            << QStringList {u"the.show.s02e03.720p.hdtv.x264-grp.repack=The Show Returns"_s,
                            u"the.show.s02e03.720p.hdtv.x264-grp-xyz=Other Show Name"_s}
            << QString();
        QTest::newRow("title that begins the name")
            << u"The.Show.S02E03.720p.mkv"_s << QStringList() << u"The Show (2019) series"_s;
        QTest::newRow("the longest title that begins the name")
            << u"The.Show.Returns.S01E01.mkv"_s << QStringList() << u"The Show Returns series"_s;
        QTest::newRow("a film of the same title, other year")
            << u"Dune.1984.mkv"_s << QStringList() << u"Dune movie"_s;
        QTest::newRow("title unknown to Sonarr and Radarr")
            << u"Fargo.S01E01.mkv"_s << QStringList() << QString();
        QTest::newRow("title under three characters")
            << u"Up.2009.mkv"_s << QStringList() << QString();
        QTest::newRow("title followed by more words")
            << u"Dune.Messiah.2027.mkv"_s << QStringList() << QString();
    }

    void itemForFileName()
    {
        QFETCH(QString, fileName);
        QFETCH(QStringList, releases);
        QFETCH(QString, expected);

        QHash<QString, WatchlistItem> releaseMap;
        for (const QString &release : std::as_const(releases))
            releaseMap.insert(release.section(u'=', 0, 0), titled(release.section(u'=', 1)));
        const std::optional<WatchlistItem> found =
            requestItemForFileName(fileName, releaseMap, requestList());
        const QString kind =
            found && found->mediaType == MediaType::movie ? u"movie"_s : u"series"_s;
        QCOMPARE(found ? found->title + u' ' + kind : QString(), expected);
    }

    void animeIndicators_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<bool>("expected");

        QTest::newRow("leading group") << u"[Group] Show - 05 [1080p].mkv"_s << true;
        QTest::newRow("leading year bracket") << u"[2023] Show - 05.mkv"_s << false;
        QTest::newRow("dual audio") << u"Show.S01E05.Dual-Audio.1080p.mkv"_s << true;
        QTest::newRow("multiple subtitles") << u"Show S01E05 Multi Subs.mkv"_s << true;
        QTest::newRow("plain release") << u"Show.S01E05.1080p.WEB-DL.mkv"_s << false;
    }

    void animeIndicators()
    {
        QFETCH(QString, fileName);
        QFETCH(bool, expected);
        QCOMPARE(hasAnimeIndicators(fileName), expected);
    }

    void episodeNumber_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<std::optional<int>>("expected");

        QTest::newRow("after E") << u"Show.S01E150.mkv"_s << std::optional(150);
        QTest::newRow("after x") << u"Show.1x07.mkv"_s << std::optional(7);
        QTest::newRow("after a lone hyphen") << u"[2023] Show - 05.mkv"_s << std::optional(5);
        QTest::newRow("resolution") << u"Show 1080p.mkv"_s << std::optional<int>();
        QTest::newRow("episode zero") << u"Show.S01E00.mkv"_s << std::optional<int>();
    }

    void episodeNumber()
    {
        QFETCH(QString, fileName);
        QFETCH(std::optional<int>, expected);
        QCOMPARE(fileEpisodeNumber(fileName), expected);
    }
};

QTEST_GUILESS_MAIN(TestRequestItemMatching)
#include "tst_requestitemmatching.moc"
