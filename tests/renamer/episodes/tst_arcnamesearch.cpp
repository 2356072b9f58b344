#include "renamer/episodes/ArcNameSearch.h"
#include "support/LogWatch.h"

#include <QTest>

using namespace kivora;
using namespace Qt::Literals::StringLiterals;

namespace {

using Seasons = QList<std::pair<qint64, QString>>;

TMDB::TMDBTVDetails series(const QString &name, const Seasons &seasons)
{
    TMDB::TMDBTVDetails details;
    details.name = name;
    details.seasons.emplace();
    for (const auto &[number, seasonName] : seasons) {
        TMDB::TMDBTVDetails::Season season;
        if (number >= 0)
            season.seasonNumber = number;
        season.name = seasonName;
        details.seasons->append(season);
    }
    return details;
}

QString found(const QString &kind, const QString &name, qint64 season)
{
    return u"[INFO] Arc Name Search: Found best match (%1). Season '%2' corresponds to Season %3."_s
        .arg(kind, name, QString::number(season));
}

} // namespace

class TestArcNameSearch : public QObject
{
    Q_OBJECT

private slots:
    void search_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("parsedTitle");
        QTest::addColumn<Seasons>("seasons");
        QTest::addColumn<std::optional<qint64>>("season");
        QTest::addColumn<QStringList>("lines");

        const Seasons numbered {{1, u"Season 1"_s}, {12, u"Season 12"_s}};
        QTest::newRow("longest contained name wins")
            << u"Sky Pirates Season 12 - 03.mkv"_s << u"Sky Pirates"_s << numbered
            << std::optional<qint64>(12) << QStringList {found(u"full"_s, u"Season 12"_s, 12)};
        QTest::newRow("name found in the parsed title")
            << u"sp.e03.mkv"_s << u"Sky Pirates Skypiea"_s
            << Seasons {{1, u"East Blue"_s}, {2, u"Skypiea"_s}} << std::optional<qint64>(2)
            << QStringList {found(u"full"_s, u"Skypiea"_s, 2)};
        QTest::newRow("specials, unnumbered and series-named seasons never answer")
            << u"Sky Pirates Specials Extras 03.mkv"_s << QString()
            << Seasons {{0, u"Specials"_s}, {-1, u"Extras"_s}, {1, u"Sky Pirates"_s}}
            << std::optional<qint64>() << QStringList();
        QTest::newRow("acronym of a season name")
            << u"Sky.Pirates.AHC.03.mkv"_s << QString()
            << Seasons {{1, u"East Blue"_s}, {4, u"Attack of the Humanoid Cyborgs"_s}}
            << std::optional<qint64>(4)
            << QStringList {found(u"acronym"_s, u"Attack of the Humanoid Cyborgs"_s, 4)};
        QTest::newRow("acronym joined by underscores is no token")
            << u"Sky_Pirates_AHC_03.mkv"_s << QString()
            << Seasons {{4, u"Attack of the Humanoid Cyborgs"_s}} << std::optional<qint64>()
            << QStringList();
        QTest::newRow("release tags are never acronyms")
            << u"Sky Pirates WEB BD 03.mkv"_s << QString()
            << Seasons {{2, u"World of Endless Battles"_s}, {3, u"Blue Dawn"_s}}
            << std::optional<qint64>() << QStringList();
        QTest::newRow("other letter case falls to shared words")
            << u"Sky Pirates enies lobby 03.mkv"_s << QString()
            << Seasons {{1, u"East Blue"_s}, {7, u"Enies Lobby"_s}} << std::optional<qint64>(7)
            << QStringList {found(u"partial"_s, u"Enies Lobby"_s, 7)};
        QTest::newRow("a variant of the series name pulls nowhere")
            << u"Sky Piratess 03.mkv"_s << QString()
            << Seasons {{1, u"East Blue"_s}, {7, u"Piratess Cove"_s}} << std::optional<qint64>()
            << QStringList();
    }

    void search()
    {
        QFETCH(QString, fileName);
        QFETCH(QString, parsedTitle);
        QFETCH(Seasons, seasons);
        QFETCH(std::optional<qint64>, season);
        QFETCH(QStringList, lines);
        const test::LogWatch log;
        QCOMPARE(arcNameSearch(fileName, parsedTitle, series(u"Sky Pirates"_s, seasons)), season);
        QCOMPARE(log.lines(), lines);
    }

    void noSeasonListAnswersNothing()
    {
        TMDB::TMDBTVDetails details;
        details.name = u"Sky Pirates"_s;
        QCOMPARE(arcNameSearch(u"Sky Pirates Skypiea 03.mkv"_s, QString(), details),
                 std::optional<qint64>());
    }
};

QTEST_GUILESS_MAIN(TestArcNameSearch)
#include "tst_arcnamesearch.moc"
