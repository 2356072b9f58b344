#include "renamer/MatchingPredicates.h"

#include <QTest>

#include <algorithm>
#include <vector>

using namespace kivora;
using namespace Qt::Literals::StringLiterals;

namespace {

struct Candidate
{
    QString name;
    std::optional<QString> year;
    int voteCount = 0;
};

} // namespace

class TestMatchingPredicates : public QObject
{
    Q_OBJECT

private slots:
    void releaseGroupLists()
    {
        QCOMPARE(knownAnimeReleaseGroups().size(), 32);
        QCOMPARE(knownGeneralReleaseGroups().size(), 38);
        for (const QSet<QString> *list :
             {&knownAnimeReleaseGroups(), &knownGeneralReleaseGroups()}) {
            for (const QString &group : *list) {
                QCOMPARE(group, group.toLower());
                QVERIFY(!group.contains(u'-') && !group.contains(u'_') && !group.contains(u' '));
            }
        }
    }

    void classifyReleaseGroup_data()
    {
        QTest::addColumn<QString>("group");
        QTest::addColumn<ReleaseGroupKind>("expected");

        QTest::newRow("anime, separators dropped") << u"Erai-raws"_s << ReleaseGroupKind::anime;
        QTest::newRow("anime in capitals") << u"SUBS PLEASE"_s << ReleaseGroupKind::anime;
        QTest::newRow("general") << u"NTb"_s << ReleaseGroupKind::general;
        QTest::newRow("streaming tag") << u"AMZN"_s << ReleaseGroupKind::general;
        QTest::newRow("unknown") << u"SomeGroup"_s << ReleaseGroupKind::none;
        QTest::newRow("empty") << QString() << ReleaseGroupKind::none;
    }

    void classifyReleaseGroup()
    {
        QFETCH(QString, group);
        QFETCH(ReleaseGroupKind, expected);
        QCOMPARE(kivora::classifyReleaseGroup(group), expected);
    }

    void lettersOnly()
    {
        QCOMPARE(kivora::lettersOnly(u"Ōkami-2 (進撃), e\u0301!"_s), u"Ōkami進撃e\u0301"_s);
        QCOMPARE(kivora::lettersOnly(u"𝔄b"_s), u"𝔄b"_s); // a letter outside the BMP stays whole
        QCOMPARE(kivora::lettersOnly(QString()), QString());
    }

    void isNotAnInteger_data()
    {
        QTest::addColumn<QString>("word");
        QTest::addColumn<bool>("expected");

        QTest::newRow("digits") << u"2019"_s << false;
        QTest::newRow("plus sign") << u"+7"_s << false;
        QTest::newRow("minus sign") << u"-7"_s << false;
        QTest::newRow("64-bit maximum") << u"9223372036854775807"_s << false;
        QTest::newRow("64-bit minimum") << u"-9223372036854775808"_s << false;
        QTest::newRow("overflow") << u"9223372036854775808"_s << true;
        QTest::newRow("empty") << QString() << true;
        QTest::newRow("lone sign") << u"-"_s << true;
        QTest::newRow("blank around") << u" 7"_s << true;
        QTest::newRow("other script digits") << u"٣"_s << true;
        QTest::newRow("word") << u"part"_s << true;
    }

    void isNotAnInteger()
    {
        QFETCH(QString, word);
        QFETCH(bool, expected);
        QCOMPARE(kivora::isNotAnInteger(word), expected);
    }

    void franchiseMovieMatch_data()
    {
        QTest::addColumn<QString>("candidate");
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("full");
        QTest::addColumn<bool>("expected");

        QTest::newRow("other franchise before the keyword")
            << u"zephyr kestrel the movie"_s << u"kestrel"_s << u"kestrel movie 2"_s << false;
        QTest::newRow("query word and stop word")
            << u"kestrel storm the movie"_s << u"kestrel"_s << u"kestrel storm movie"_s << true;
        QTest::newRow("no keyword: plain containment")
            << u"zephyr kestrel returns"_s << u"kestrel"_s << u"kestrel movie 2"_s << true;
        QTest::newRow("no keyword, not contained")
            << u"zephyr returns"_s << u"kestrel"_s << u"kestrel movie 2"_s << false;
        QTest::newRow("extra word only after the keyword")
            << u"kestrel movie the final wing"_s << u"kestrel"_s << u"kestrel movie 2"_s << true;
        QTest::newRow("extra word is a fragment of the query")
            << u"kest kestrel movie"_s << u"kestrel"_s << u"kestrel movie 2"_s << true;
        QTest::newRow("no extra words")
            << u"kestrel the movie"_s << u"kestrel"_s << u"kestrel movie"_s << true;
    }

    void franchiseMovieMatch()
    {
        QFETCH(QString, candidate);
        QFETCH(QString, base);
        QFETCH(QString, full);
        QFETCH(bool, expected);
        QCOMPARE(kivora::franchiseMovieMatch(candidate, base, full), expected);
    }

    void yearProximityOrder()
    {
        std::vector<Candidate> candidates {
            {u"no year"_s, std::nullopt, 900},      {u"far"_s, u"1990"_s, 10},
            {u"bad year"_s, u"19x0"_s, 800},        {u"near, few votes"_s, u"2011"_s, 5},
            {u"near, many votes"_s, u"2009"_s, 50}, {u"huge year"_s, u"-9223372036854775808"_s, 1},
        };
        std::stable_sort(candidates.begin(), candidates.end(), [](const auto &a, const auto &b) {
            return kivora::yearProximityOrder(a, b, 2010);
        });
        QStringList order;
        for (const Candidate &c : candidates)
            order << c.name;
        QCOMPARE(order,
                 (QStringList {u"near, many votes"_s, u"near, few votes"_s, u"far"_s, u"no year"_s,
                               u"bad year"_s, u"huge year"_s}));
    }
};

QTEST_GUILESS_MAIN(TestMatchingPredicates)
#include "tst_matchingpredicates.moc"
