#include "arr/ReleaseFileMatching.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace kivora {

class ReleaseFileMatchingTest : public QObject
{
    Q_OBJECT

private slots:
    void matchesTitle_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<bool>("matches");

        QTest::newRow("dotted title equals the file name")
            << u"Film.Name.2010.1080p.BluRay.x264-GROUP"_s
            << u"film name 2010 1080p bluray x264-group.mkv"_s << true;
        QTest::newRow("short title inside a longer name")
            << u"It"_s << u"The Italian Job.mkv"_s << true;
        QTest::newRow("fallback: same words, resolution, group")
            << u"Film Name 2010 1080p WEB-DL-ABC"_s << u"Film Name (2010) 1080p BluRay-abc.mkv"_s
            << true;
        QTest::newRow("fallback: other group")
            << u"Film Name 2010 1080p WEB-DL-ABC"_s << u"Film Name (2010) 1080p BluRay-xyz.mkv"_s
            << false;
        QTest::newRow("fallback: file without group")
            << u"Film Name 2010 1080p WEB-DL-ABC"_s << u"Film Name (2010) 1080p BluRay.mkv"_s
            << true;
        QTest::newRow("fallback: dotted title loses its group with its last part")
            << u"Film.Name.2010.1080p.WEB-DL-ABC"_s << u"Film Name (2010) 1080p BluRay-xyz.mkv"_s
            << true;
        QTest::newRow("fallback: other resolution")
            << u"Film Name 2010 720p WEB-DL-ABC"_s << u"Film Name (2010) 1080p BluRay-abc.mkv"_s
            << false;
        QTest::newRow("fallback: other words before the year")
            << u"Film Names 2010 1080p WEB-DL-ABC"_s << u"Film Name (2010) 1080p BluRay-abc.mkv"_s
            << false;
        QTest::newRow("fallback: year first is the title")
            << u"1984 2010 1080p WEB-DL-ABC"_s << u"1984 (2010) 1080p BluRay-abc.mkv"_s << false;
        QTest::newRow("fallback: episode token s01e02")
            << u"Show Name 2010 S01E02 1080p WEB-DL-ABC"_s
            << u"Show Name (2010) s01e02 1080p BluRay-abc.mkv"_s << false;
        QTest::newRow("fallback: episode token 1x02")
            << u"Show Name 2010 1x02 1080p WEB-DL-ABC"_s
            << u"Show Name (2010) 1080p BluRay-abc.mkv"_s << false;
        QTest::newRow("fallback: no resolution")
            << u"Film Name 2010 WEB-DL-ABC"_s << u"Film Name (2010) BluRay-abc.mkv"_s << false;
        QTest::newRow("fallback: two-letter group is none")
            << u"Film Name 2010 1080p WEB-DL-AB"_s << u"Film Name (2010) 1080p BluRay-xy.mkv"_s
            << true;
        QTest::newRow("fallback: thirteen-letter group is none")
            << u"Film Name 2010 1080p WEB-DL-ABCDEFGHIJKLM"_s
            << u"Film Name (2010) 1080p BluRay-xyz.mkv"_s << true;
        QTest::newRow("empty title") << QString() << u"Film.mkv"_s << false;
        QTest::newRow("file name of punctuation only") << u"Film"_s << u"--.mkv"_s << false;
    }

    void matchesTitle()
    {
        QFETCH(QString, title);
        QFETCH(QString, fileName);
        QFETCH(bool, matches);
        const std::optional<QString> maybeTitle =
            title.isNull() ? std::nullopt : std::optional<QString>(title);
        QCOMPARE(releaseFileMatchesTitle(maybeTitle, fileName), matches);
    }

    void placementIdsKeepMatchingCandidatesInUpperCase()
    {
        const QList<ReleaseGrab> records {
            {u"Film.Name.2010.1080p.BluRay.x264-GROUP"_s, u"abc123"_s},
            {u"Other.Film.2011.720p.WEB-XYZ"_s, u"DEF456"_s},
            {u"Film.Name.2010.1080p.BluRay.x264-GROUP"_s, std::nullopt},
            {u"Third.Film.2012.2160p.WEB-QQQ"_s, u"GHI789"_s},
        };
        const QStringList placed {u"Film.Name.2010.1080p.BluRay.x264-GROUP.mkv"_s,
                                  u"Third.Film.2012.2160p.WEB-QQQ.mkv"_s};

        QCOMPARE(placementDownloadIds(records, placed, {u"ABC123"_s, u"DEF456"_s}),
                 QSet<QString> {u"ABC123"_s});
        QCOMPARE(placementDownloadIds(records, placed, {}), QSet<QString>());
    }
};

} // namespace kivora

QTEST_GUILESS_MAIN(kivora::ReleaseFileMatchingTest)
#include "tst_releasefilematching.moc"
