#include "renamer/confirm/EpisodeTitleBackfill.h"

#include <QTest>

using namespace kivora;
using namespace Qt::Literals::StringLiterals;

class TestEpisodeTitleBackfill : public QObject
{
    Q_OBJECT

private slots:
    void readsNamesWithoutATitle_data();
    void readsNamesWithoutATitle();
    void keepsOnePerEpisodeUpToTheLimit();
    void tellsRealTitlesFromStandIns_data();
    void tellsRealTitlesFromStandIns();
};

void TestEpisodeTitleBackfill::readsNamesWithoutATitle_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("show"); // empty: no candidate
    QTest::addColumn<int>("season");
    QTest::addColumn<int>("episode");

    QTest::newRow("plain") << u"Night Shift - S01E02.mkv"_s << u"Night Shift"_s << 1 << 2;
    QTest::newRow("lower-case marker") << u"Night Shift - s01e02.mkv"_s << QString() << 0 << 0;
    QTest::newRow("title after the marker")
        << u"Night Shift - S01E02 - Pilot.mkv"_s << QString() << 0 << 0;
    QTest::newRow("title without a dash")
        << u"Night Shift - S01E02 Pilot.mkv"_s << QString() << 0 << 0;
    QTest::newRow("double episode") << u"Night Shift - S01E02E03.mkv"_s << QString() << 0 << 0;
    QTest::newRow("dash inside the show")
        << u"Night Shift - Part 2 - S01E05.mkv"_s << u"Night Shift - Part 2"_s << 1 << 5;
    QTest::newRow("blank show") << u"  - S01E02.mkv"_s << QString() << 0 << 0;
    QTest::newRow("four digits") << u"Night Shift - S0001E0012.mkv"_s << u"Night Shift"_s << 1
                                 << 12;
    QTest::newRow("five digits") << u"Night Shift - S01E00012.mkv"_s << QString() << 0 << 0;
}

void TestEpisodeTitleBackfill::readsNamesWithoutATitle()
{
    QFETCH(QString, name);
    QFETCH(QString, show);
    QFETCH(int, season);
    QFETCH(int, episode);

    const QUrl url = QUrl::fromLocalFile(u"/lib/TV/"_s + name);
    const std::optional<EpisodeTitleBackfill::Candidate> found =
        EpisodeTitleBackfill::candidate(url);
    if (show.isEmpty()) {
        QVERIFY(!found);
        return;
    }
    QVERIFY(found);
    QCOMPARE(*found, (EpisodeTitleBackfill::Candidate {url, show, season, episode}));
}

void TestEpisodeTitleBackfill::keepsOnePerEpisodeUpToTheLimit()
{
    const auto url = [](const QString &name) {
        return QUrl::fromLocalFile(u"/lib/TV/"_s + name);
    };
    const QList<QUrl> urls {url(u"Night Shift - S01E02.mkv"_s), url(u"notes.txt"_s),
                            url(u"night shift - S01E02.mp4"_s), url(u"Night Shift - S01E03.mkv"_s),
                            url(u"Night Shift - S01E04.mkv"_s)};

    const QList<EpisodeTitleBackfill::Candidate> all = EpisodeTitleBackfill::candidates(urls, 10);
    QCOMPARE(all.size(), 3);
    QCOMPARE(all.at(0).url, urls.at(0));
    QCOMPARE(all.at(1).episode, 3);

    const QList<EpisodeTitleBackfill::Candidate> two = EpisodeTitleBackfill::candidates(urls, 2);
    QCOMPARE(two.size(), 2);
    QCOMPARE(two.at(1).episode, 3);
}

void TestEpisodeTitleBackfill::tellsRealTitlesFromStandIns_data()
{
    QTest::addColumn<std::optional<QString>>("title");
    QTest::addColumn<bool>("real");

    QTest::newRow("no title") << std::optional<QString>() << false;
    QTest::newRow("empty") << std::optional(QString()) << false;
    QTest::newRow("spaces only") << std::optional(u"   "_s) << false;
    QTest::newRow("Episode 5") << std::optional(u"Episode 5"_s) << false;
    QTest::newRow("two blanks, lower case") << std::optional(u"episode  12"_s) << false;
    QTest::newRow("Roman numeral") << std::optional(u"episode xii"_s) << false;
    QTest::newRow("Episode TBA") << std::optional(u"Episode TBA"_s) << false;
    QTest::newRow("tbd") << std::optional(u"tbd"_s) << false;
    QTest::newRow("spaces around") << std::optional(u" Episode 3 \n"_s) << false;
    QTest::newRow("Pilot") << std::optional(u"Pilot"_s) << true;
    QTest::newRow("placeholder with more") << std::optional(u"Episode 5: The Return"_s) << true;
    QTest::newRow("The Episode") << std::optional(u"The Episode"_s) << true;
    QTest::newRow("TBA Special") << std::optional(u"TBA Special"_s) << true;
}

void TestEpisodeTitleBackfill::tellsRealTitlesFromStandIns()
{
    QFETCH(std::optional<QString>, title);
    QFETCH(bool, real);
    QCOMPARE(EpisodeTitleBackfill::isRealEpisodeTitle(title), real);
}

QTEST_GUILESS_MAIN(TestEpisodeTitleBackfill)
#include "tst_episodetitlebackfill.moc"
