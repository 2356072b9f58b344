#include "renamer/files/MediaFileKinds.h"
#include "support/TempFolder.h"

#include <QDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace kivora {

using MediaFileKinds::SidecarMoveResult;
using MediaFileKinds::TrackSummary;
using Track = MatroskaTrackParser::TrackInfo;

namespace {

QStringList namesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

Track track(qint64 type, std::optional<qint64> width = {}, const QString &language = u"en"_s)
{
    Track info;
    info.trackType = type;
    info.pixelWidth = width;
    info.language = language;
    return info;
}

} // namespace

class TestMediaFileKinds : public QObject
{
    Q_OBJECT

private slots:
    void sidecarsFollowTheVideo()
    {
        test::TempFolder folder;
        for (const QString &name :
             {u"Movie.2019.mkv"_s, u"Movie.2019.en.srt"_s, u"Movie.2019.forced.en.SRT"_s,
              u"Movie.2019.idx"_s, u"Movie.2019.sub"_s, u"Movie.2019.Part2.en.srt"_s,
              u"Movie.2019.nfo"_s, u"Movie.2019-sample.srt"_s, u"movie.2019.en.srt"_s,
              u"Movie.2019srt"_s, u"Movie.20190.srt"_s, u"Subs/Movie.2019.en.srt"_s})
            folder.write(u"Downloads/"_s + name, name.toUtf8());
        folder.mkdir(u"Films/Movie (2019)"_s);
        const QString from = folder.filePath(u"Downloads/Movie.2019.mkv"_s);
        const QString to = folder.filePath(u"Films/Movie (2019)/Movie (2019).mkv"_s);

        SidecarMoveResult result = MediaFileKinds::moveSidecars(from, to);

        const QStringList expected {u"Movie (2019).Part2.en.srt"_s, u"Movie (2019).en.srt"_s,
                                    u"Movie (2019).forced.en.SRT"_s, u"Movie (2019).idx"_s,
                                    u"Movie (2019).sub"_s};
        result.moved.sort();
        QCOMPARE(result.moved, expected);
        QVERIFY(result.failures.isEmpty());
        QCOMPARE(namesIn(folder.filePath(u"Films/Movie (2019)"_s)), expected);
        QCOMPARE(namesIn(folder.filePath(u"Downloads"_s)),
                 (QStringList {u"Movie.2019-sample.srt"_s, u"Movie.2019.mkv"_s, u"Movie.2019.nfo"_s,
                               u"Movie.20190.srt"_s, u"Movie.2019srt"_s, u"movie.2019.en.srt"_s}));
    }

    void sidecarsThatCannotGoStay_data()
    {
        QTest::addColumn<QString>("to");
        QTest::addColumn<QStringList>("moved");
        QTest::addColumn<bool>("failed");
        QTest::newRow("name taken")
            << u"Films/Movie.mkv"_s << QStringList {u"Movie.fr.srt"_s} << false;
        QTest::newRow("same name") << u"Downloads/Movie.mkv"_s << QStringList() << false;
        QTest::newRow("folder missing") << u"Gone/Movie.mkv"_s << QStringList() << true;
    }
    void sidecarsThatCannotGoStay()
    {
        QFETCH(QString, to);
        QFETCH(QStringList, moved);
        QFETCH(bool, failed);
        test::TempFolder folder;
        folder.write(u"Downloads/Movie.en.srt"_s, "incoming");
        folder.write(u"Downloads/Movie.fr.srt"_s, "incoming");
        folder.write(u"Films/Movie.en.srt"_s, "already there");

        const SidecarMoveResult result = MediaFileKinds::moveSidecars(
            folder.filePath(u"Downloads/Movie.mkv"_s), folder.filePath(to));

        QCOMPARE(result.moved, moved);
        QCOMPARE(result.failures.size(), failed ? 2 : 0);
        if (failed)
            QVERIFY(!result.failures.first().second.isEmpty());
        QCOMPARE(namesIn(folder.filePath(u"Downloads"_s)).contains(u"Movie.en.srt"_s), true);
        QFile existing(folder.filePath(u"Films/Movie.en.srt"_s));
        QVERIFY(existing.open(QIODevice::ReadOnly));
        QCOMPARE(existing.readAll(), "already there");
    }

    void trackSummary_data()
    {
        QTest::addColumn<QList<Track>>("tracks");
        QTest::addColumn<TrackSummary>("summary");
        QTest::newRow("no video track")
            << QList<Track> {track(2, {}, u"ger"_s)} << TrackSummary {{}, {u"ger"_s}};
        QTest::newRow("only the first video track counts")
            << QList<Track> {track(1), track(1, 1920)} << TrackSummary {{}, {}};
        QTest::newRow("audio languages in order, as carried")
            << QList<Track> {track(2, {}, u"jpn"_s), track(1, 3840), track(17),
                             track(2, {}, u"eng"_s), track(2, {}, u"jpn"_s)}
            << TrackSummary {3840, {u"jpn"_s, u"eng"_s, u"jpn"_s}};
    }
    void trackSummary()
    {
        QFETCH(QList<Track>, tracks);
        QFETCH(TrackSummary, summary);
        QCOMPARE(MediaFileKinds::trackSummary(tracks), summary);
    }
};

} // namespace kivora

QTEST_GUILESS_MAIN(kivora::TestMediaFileKinds)
#include "tst_mediafilekinds.moc"
