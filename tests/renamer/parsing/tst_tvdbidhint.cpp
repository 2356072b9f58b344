#include "renamer/parsing/TvdbIdHint.h"

#include <QTest>

using namespace kivora;
using namespace Qt::Literals::StringLiterals;

namespace {

struct Request
{
    QString title;
    std::optional<int> tvdbId;
};

} // namespace

Q_DECLARE_METATYPE(QList<Request>)
Q_DECLARE_METATYPE(std::optional<int>)

class TestTvdbIdHint : public QObject
{
    Q_OBJECT

private slots:
    void hint_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QList<Request>>("requests");
        QTest::addColumn<std::optional<int>>("expected");

        const std::optional<int> none;
        QTest::newRow("no requests") << u"Show.S01E01.mkv"_s << QList<Request> {} << none;
        QTest::newRow("full stops read as blanks")
            << u"Night.Shift.S01E01.mkv"_s << QList<Request> {{u"Night Shift"_s, 7}}
            << std::optional(7);
        QTest::newRow("letter case and punctuation")
            << u"night_shift-s01e01.mkv"_s << QList<Request> {{u"NIGHT SHIFT!"_s, 7}}
            << std::optional(7);
        QTest::newRow("whole words only")
            << u"Darkness.S01E01.mkv"_s << QList<Request> {{u"Dark"_s, 1}} << none;
        QTest::newRow("the longer title wins")
            << u"Dark.Matter.S01E01.mkv"_s
            << QList<Request> {{u"Dark"_s, 1}, {u"Dark Matter"_s, 2}, {u"Matter"_s, 3}}
            << std::optional(2);
        QTest::newRow("the longer title wins in any order")
            << u"Dark.Matter.S01E01.mkv"_s << QList<Request> {{u"Dark Matter"_s, 2}, {u"Dark"_s, 1}}
            << std::optional(2);
        QTest::newRow("two ids of equal length give no hint")
            << u"Alpha.Omega.S01E01.mkv"_s << QList<Request> {{u"Alpha"_s, 1}, {u"Omega"_s, 2}}
            << none;
        QTest::newRow("the same id twice is a hint")
            << u"Alpha.Omega.S01E01.mkv"_s << QList<Request> {{u"Alpha"_s, 1}, {u"Omega"_s, 1}}
            << std::optional(1);
        QTest::newRow("a two-character title never matches")
            << u"Up.2009.1080p.mkv"_s << QList<Request> {{u"Up"_s, 5}} << none;
        QTest::newRow("the longest match without an id gives none")
            << u"Dark.Matter.S01E01.mkv"_s
            << QList<Request> {{u"Dark"_s, 1}, {u"Dark Matter"_s, none}} << none;
        QTest::newRow("the extension is no word")
            << u"Show.mkv"_s << QList<Request> {{u"mkv"_s, 9}} << none;
    }

    void hint()
    {
        QFETCH(QString, fileName);
        QFETCH(QList<Request>, requests);
        QFETCH(std::optional<int>, expected);

        QHash<QString, WatchlistItem> map;
        for (const Request &request : requests) {
            WatchlistItem item;
            item.title = request.title;
            item.tvdbId = request.tvdbId;
            map.insert(u"Release of "_s + request.title, item);
        }
        QCOMPARE(tvdbIdHint(fileName, map), expected);
    }
};

QTEST_GUILESS_MAIN(TestTvdbIdHint)
#include "tst_tvdbidhint.moc"
