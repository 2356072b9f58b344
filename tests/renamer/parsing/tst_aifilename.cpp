#include "renamer/parsing/AIFileName.h"
#include "support/LogWatch.h"

#include <QTest>

using namespace kivora;
using namespace Qt::Literals::StringLiterals;

class TestAIFileName : public QObject
{
    Q_OBJECT

private slots:
    void sanitized_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QStringList>("lines");

        const QString base200(200, u'a');
        const QString base201(201, u'a');
        QTest::newRow("plain name")
            << u"Show.S01E02.mkv"_s << u"Show.S01E02.mkv"_s << QStringList();
        QTest::newRow("TMDB token and its blank")
            << u"Film (2019) {tmdb-603}.mkv"_s << u"Film (2019).mkv"_s << QStringList();
        QTest::newRow("doubled extension") << u"Show.mkv.mkv"_s << u"Show.mkv"_s << QStringList();
        QTest::newRow("partial download keeps its suffix")
            << u"x.mkv.part"_s << u"x.part"_s << QStringList();
        QTest::newRow("upper-case inner extension")
            << u"Show.MP4.MKV"_s << u"Show.MKV"_s << QStringList();
        QTest::newRow("only one inner extension goes")
            << u"Show.avi.mkv.mkv"_s << u"Show.avi.mkv"_s << QStringList();
        QTest::newRow("blanks around the base")
            << u"  Show  .mkv"_s << u"Show.mkv"_s << QStringList();
        QTest::newRow("200-character base")
            << base200 + u".mkv"_s << base200 + u".mkv"_s << QStringList();
        QTest::newRow("201-character base is cut")
            << base201 + u".mkv"_s << base200 + u".mkv"_s
            << QStringList {
                   u"[INFO] Sanitizing: Truncating base name due to length for AI processing: '"_s
                   + base201 + u"'"_s};
        QTest::newRow("accented characters count once")
            << QString(200, u'e').replace(u'e', u"e\u0301"_s) + u".mkv"_s
            << QString(200, u'e').replace(u'e', u"e\u0301"_s) + u".mkv"_s << QStringList();
        QTest::newRow("long name without an extension")
            << u" "_s + base201 << base200
            << QStringList {
                   u"[INFO] Sanitizing: Truncating extension-less filename due to length: ' "_s
                   + base201 + u"'"_s};
    }

    void sanitized()
    {
        QFETCH(QString, name);
        QFETCH(QString, expected);
        QFETCH(QStringList, lines);

        const test::LogWatch log;
        QCOMPARE(sanitizedFilenameForAI(name), expected);
        QCOMPARE(log.lines(), lines);
    }
};

QTEST_GUILESS_MAIN(TestAIFileName)
#include "tst_aifilename.moc"
