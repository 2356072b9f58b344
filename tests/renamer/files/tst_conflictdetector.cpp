#include "renamer/files/ConflictDetector.h"
#include "support/TempFolder.h"

#include <QTest>

#include <utime.h>

using namespace Qt::Literals::StringLiterals;

namespace kivora {

namespace {

RenamerResult renamed(const QString &original, const QString &newPath)
{
    RenamerResult result;
    result.originalURL = QUrl::fromLocalFile(original);
    result.newURL = QUrl::fromLocalFile(newPath);
    return result;
}

ConflictingFile withMetadata(FileMetadata metadata)
{
    return {QUuid::createUuid(), {}, {}, std::move(metadata)};
}

FileMetadata sized(qint64 size)
{
    FileMetadata metadata;
    metadata.size = size;
    metadata.sizeKnown = true;
    return metadata;
}

FileMetadata created(const QDateTime &date)
{
    FileMetadata metadata;
    metadata.creationDate = date;
    return metadata;
}

} // namespace

class TestConflictDetector : public QObject
{
    Q_OBJECT

private slots:
    void groupsByNewNameWithoutExtension()
    {
        test::TempFolder folder;
        const QString a = folder.write(u"a/Show.S01E02.1080p.WEB-DL.mkv"_s, QByteArray(1000, 'a'));
        const QString b = folder.write(u"b/show.s01e02.720p.hdtv.mp4"_s, QByteArray(2000, 'b'));
        QList<RenamerResult> results {
            renamed(a, u"/lib/One/Show - S01E02 - Title.mkv"_s),
            renamed(b, u"/lib/Two/Show - S01E02 - Title.mp4"_s),
            renamed(folder.write(u"c.mkv"_s), u"/lib/Show - S01E03.mkv"_s),
            renamed(folder.write(u"d.mkv"_s), u"/lib/show - s01e03.mkv"_s),
        };
        for (int i = 0; i < 6; ++i)
            results.append(renamed(folder.write(u"six%1.mkv"_s.arg(i)), u"/lib/Six.mkv"_s));
        for (int i = 0; i < 11; ++i)
            results.append(renamed(folder.write(u"many%1.mkv"_s.arg(i)), u"/lib/Many.mkv"_s));
        ConflictDetector detector;

        detector.detectConflicts(results);

        QCOMPARE(detector.conflicts().size(), 3);
        QCOMPARE(detector.totalConflictingFiles(), 2 + 6 + 11);
        QCOMPARE(detector.conflicts().at(0).targetName, u"Many"_s);
        QCOMPARE(detector.conflicts().at(1).targetName, u"Six"_s);
        const ConflictGroup &pair = detector.conflicts().at(2);
        QCOMPARE(pair.targetName, u"Show - S01E02 - Title"_s);
        QCOMPARE(pair.files.at(0).url, QUrl::fromLocalFile(a));
        QCOMPARE(pair.files.at(1).metadata.size, 2000);
        QCOMPARE(pair.differences,
                 (QList<DifferenceType> {DifferenceType::quality, DifferenceType::fileSize,
                                         DifferenceType::source}));

        detector.clear();
        QVERIFY(!detector.hasConflicts());
        QCOMPARE(detector.totalConflictingFiles(), 0);
    }

    void differences_data()
    {
        QTest::addColumn<FileMetadata>("first");
        QTest::addColumn<FileMetadata>("second");
        QTest::addColumn<QList<DifferenceType>>("differences");
        const QDateTime day(QDate(2024, 3, 1), QTime(12, 0), Qt::UTC);
        QTest::newRow("sizes 10% apart") << sized(1000) << sized(1100) << QList<DifferenceType>();
        QTest::newRow("sizes over 10% apart")
            << sized(1000) << sized(1101) << QList<DifferenceType> {DifferenceType::fileSize};
        QTest::newRow("an empty file") << sized(0) << sized(5000) << QList<DifferenceType>();
        QTest::newRow("created 47 hours apart")
            << created(day) << created(day.addSecs(47 * 3600)) << QList<DifferenceType>();
        QTest::newRow("created 49 hours apart")
            << created(day) << created(day.addSecs(49 * 3600))
            << QList<DifferenceType> {DifferenceType::creationDate};
        QTest::newRow("one creation date unknown")
            << created(day) << FileMetadata()
            << QList<DifferenceType> {DifferenceType::creationDate};
        FileMetadata tagged;
        tagged.quality = VideoQuality::hd1080;
        tagged.resolution = u"1920x1080"_s;
        QTest::newRow("one quality tag missing")
            << tagged << FileMetadata()
            << QList<DifferenceType> {DifferenceType::quality, DifferenceType::resolution};
    }
    void differences()
    {
        QFETCH(FileMetadata, first);
        QFETCH(FileMetadata, second);
        QFETCH(QList<DifferenceType>, differences);
        QCOMPARE(ConflictGroup::differencesOf({withMetadata(first), withMetadata(second)}),
                 differences);
    }

    void detectors_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<std::optional<VideoQuality>>("quality");
        QTest::addColumn<std::optional<VideoSource>>("source");
        QTest::addColumn<std::optional<VideoCodec>>("codec");
        QTest::addColumn<std::optional<QString>>("resolution");
        const std::optional<QString> noSize;
        QTest::newRow("all tags") << u"movie.2019.2160p.webrip.x265.mkv"_s
                                  << std::optional(VideoQuality::uhd2160)
                                  << std::optional(VideoSource::webrip)
                                  << std::optional(VideoCodec::h265) << noSize;
        QTest::newRow("frame size") << u"movie.1920x1080.mkv"_s << std::optional<VideoQuality>()
                                    << std::optional<VideoSource>() << std::optional<VideoCodec>()
                                    << std::optional(u"1920x1080"_s);
        QTest::newRow("ts container after a source")
            << u"show.s01e02.hdtv.ts"_s << std::optional<VideoQuality>()
            << std::optional(VideoSource::hdtv) << std::optional<VideoCodec>() << noSize;
        QTest::newRow("ts container alone")
            << u"show.s01e02.ts"_s << std::optional<VideoQuality>() << std::optional<VideoSource>()
            << std::optional<VideoCodec>() << noSize;
        QTest::newRow("hdts") << u"show.s01e02.hdts.mkv"_s << std::optional<VideoQuality>()
                              << std::optional(VideoSource::telesync) << std::optional<VideoCodec>()
                              << noSize;
        QTest::newRow("quality before the year")
            << u"movie.1080p.2019.mkv"_s << std::optional<VideoQuality>()
            << std::optional<VideoSource>() << std::optional<VideoCodec>() << noSize;
        QTest::newRow("hyphenated source")
            << u"movie.blu-ray.mkv"_s << std::optional<VideoQuality>()
            << std::optional(VideoSource::bluray) << std::optional<VideoCodec>() << noSize;
        QTest::newRow("earlier family wins")
            << u"movie.web-dl.webrip.mkv"_s << std::optional<VideoQuality>()
            << std::optional(VideoSource::webdl) << std::optional<VideoCodec>() << noSize;
    }
    void detectors()
    {
        QFETCH(QString, name);
        QFETCH(std::optional<VideoQuality>, quality);
        QFETCH(std::optional<VideoSource>, source);
        QFETCH(std::optional<VideoCodec>, codec);
        QFETCH(std::optional<QString>, resolution);
        const FileMetadata metadata = FileMetadata::read(u"/nowhere/"_s + name);
        QVERIFY(!metadata.sizeKnown);
        QCOMPARE(metadata.quality, quality);
        QCOMPARE(metadata.source, source);
        QCOMPARE(metadata.codec, codec);
        QCOMPARE(metadata.resolution, resolution);
    }
};

} // namespace kivora

QTEST_GUILESS_MAIN(kivora::TestConflictDetector)
#include "tst_conflictdetector.moc"
