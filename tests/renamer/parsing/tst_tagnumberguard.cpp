#include "renamer/parsing/TagNumberGuard.h"

#include <QTest>

using namespace kivora;
using namespace Qt::Literals::StringLiterals;

class TestTagNumberGuard : public QObject
{
    Q_OBJECT

private slots:
    // Each name marks with "|" the spot just before the separator in front of the number.
    void guards_data()
    {
        QTest::addColumn<QString>("marked");
        QTest::addColumn<TagNumberGuard>("expected");

        QTest::newRow("H.264") << u"Show.H|.264.mkv"_s << TagNumberGuard::codec;
        QTest::newRow("x_265") << u"Show.x|_265.mkv"_s << TagNumberGuard::codec;
        QTest::newRow("MPEG-2") << u"Show.MPEG|-2.mkv"_s << TagNumberGuard::codec;
        QTest::newRow("vc-1") << u"show.vc|-1.mkv"_s << TagNumberGuard::codec;
        QTest::newRow("264 after a word") << u"Show|.264.mkv"_s << TagNumberGuard::none;
        QTest::newRow("MPEG-3 is no version") << u"Show.MPEG|-3.mkv"_s << TagNumberGuard::none;

        QTest::newRow("DD5.1") << u"Show.DD5|.1.mkv"_s << TagNumberGuard::audioLayout;
        QTest::newRow("7.1 of any size") << u"Show 7|.12.mkv"_s << TagNumberGuard::audioLayout;
        QTest::newRow("DD-2.0") << u"Show.DD|-2.0.mkv"_s << TagNumberGuard::audioLayout;
        QTest::newRow("AAC-2.0") << u"Show.AAC|-2.0.mkv"_s << TagNumberGuard::audioLayout;
        QTest::newRow("5.1 with no format before it") << u"Show|.5.1.mkv"_s << TagNumberGuard::none;

        QTest::newRow("DDP5 1") << u"Show DDP5| 1.mkv"_s << TagNumberGuard::spacedAudioLayout;
        QTest::newRow("TrueHD7 1") << u"Show TrueHD7| 1.mkv"_s << TagNumberGuard::spacedAudioLayout;
        QTest::newRow("DD5 1") << u"Show DD5| 1.mkv"_s << TagNumberGuard::spacedAudioLayout;
        QTest::newRow("no format near") << u"Show Part5| 1.mkv"_s << TagNumberGuard::none;
        QTest::newRow("more than 8") << u"Show DDP5| 9.mkv"_s << TagNumberGuard::none;
        QTest::newRow("format too far back")
            << u"AAC Some Long Show Title5| 1.mkv"_s << TagNumberGuard::none;
        QTest::newRow("dash number") << u"Show -| 05 [1080p].mkv"_s << TagNumberGuard::none;

        // Characters, not UTF-16 units: a digit outside the basic plane is one numeric
        // character, and emoji take one place each in the window.
        QTest::newRow("astral digit") << u"AAC𝟓| 1.mkv"_s << TagNumberGuard::spacedAudioLayout;
        QTest::newRow("emoji in the window")
            << u"DDP🎬🎬🎬🎬🎬🎬🎬🎬🎬🎬5| 1.mkv"_s << TagNumberGuard::spacedAudioLayout;
    }

    void guards()
    {
        QFETCH(QString, marked);
        QFETCH(TagNumberGuard, expected);
        const qsizetype separator = marked.indexOf(u'|');
        const QString name = QString(marked).remove(separator, 1);
        qsizetype end = separator + 1;
        while (end < name.size() && name.at(end).isDigit())
            ++end;
        const int number = name.mid(separator + 1, end - separator - 1).toInt();
        QCOMPARE(tagNumberGuard(name, separator, number), expected);
    }
};

QTEST_GUILESS_MAIN(TestTagNumberGuard)
#include "tst_tagnumberguard.moc"
