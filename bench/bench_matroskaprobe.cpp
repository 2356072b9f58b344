// Reading the track list and the duration of a Matroska file, and cutting the audio health
// check's sample from it, must cost the same for a 10 MB episode and a 4 GB film: the reader
// looks at element headers near the start and at bounded windows, never at the whole file.
//
// The files are made from one short real file (ffmpeg + mkvmerge): its header and Clusters,
// copies of the Clusters where the health check probes (4 % and 8 % into the file), and Void
// elements in between whose data is a hole in a sparse file, so a 4 GB file costs no disk.

#include "media/AudioHealthCheck.h"
#include "media/EBMLReader.h"
#include "media/MatroskaTrackParser.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace kivora;
using namespace Qt::Literals::StringLiterals;

namespace {

constexpr quint32 kSegment = 0x18538067;
constexpr quint32 kCluster = 0x1F43B675;
constexpr quint32 kVoid = 0xEC;

bool run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    // mkvmerge exits with 1 when it only has warnings.
    const bool ok = process.waitForFinished(120000) && process.exitStatus() == QProcess::NormalExit
        && process.exitCode() <= (program == u"mkvmerge"_s ? 1 : 0);
    if (!ok)
        std::fprintf(stderr, "%s failed: %s\n", qPrintable(program),
                     process.readAllStandardError().constData());
    return ok;
}

// An element header with an eight-byte size field.
QByteArray header(quint32 id, qint64 size)
{
    QByteArray bytes;
    for (int shift = 24; shift >= 0; shift -= 8) {
        if ((id >> shift) || !bytes.isEmpty())
            bytes.append(char((id >> shift) & 0xFF));
    }
    bytes.append(char(0x01));
    for (int shift = 48; shift >= 0; shift -= 8)
        bytes.append(char((size >> shift) & 0xFF));
    return bytes;
}

struct Template
{
    QByteArray ebmlHeader; // everything before the Segment
    QByteArray segmentHead; // the Segment's children before the first Cluster
    QByteArray clusters; // the Clusters, end to end
};

// Cuts a real file into the parts the large files are built from.
std::optional<Template> cutTemplate(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    auto segment = MatroskaTrackParser::openSegment(EBMLReader::fromData(bytes));
    if (!segment)
        return std::nullopt;
    EBMLReader &reader = *segment->reader;
    std::optional<qint64> firstCluster;
    qint64 clustersEnd = 0;
    while (!reader.ioFailed()) {
        const qint64 start = reader.position();
        const auto id = reader.readElementID();
        const auto size = reader.readElementSize();
        if (!id || !size || *size == EBMLReader::unknownSize)
            break;
        if (*id == kCluster) {
            firstCluster = firstCluster.value_or(start);
            clustersEnd = reader.position() + *size;
        } else if (firstCluster) {
            break; // Cues and the like after the media data
        }
        reader.skip(*size);
    }
    if (!firstCluster)
        return std::nullopt;
    // The EBML header is the first element; the Segment's ID follows it.
    auto head = EBMLReader::fromData(bytes);
    head->readElementID();
    const auto ebmlSize = head->readElementSize();
    if (!ebmlSize)
        return std::nullopt;
    const qint64 segmentStart = head->position() + *ebmlSize;
    return Template {bytes.left(segmentStart),
                     bytes.mid(segment->dataStart, *firstCluster - segment->dataStart),
                     bytes.mid(*firstCluster, clustersEnd - *firstCluster)};
}

// Writes a file of `size` bytes: the template's head and Clusters, copies of the Clusters at 4 %
// and 8 % in, and sparse Void elements filling the rest.
bool writeLargeFile(const QString &path, const Template &parts, qint64 size)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const qint64 segmentData = size - parts.ebmlHeader.size() - 12;
    const QByteArray start = parts.ebmlHeader + header(kSegment, segmentData) + parts.segmentHead;
    qint64 position = 0;
    const auto write = [&](const QByteArray &bytes) {
        position += bytes.size();
        return file.write(bytes) == bytes.size();
    };
    // A Void from the current position up to `until`, leaving its data as a hole.
    const auto voidUntil = [&](qint64 until) {
        const qint64 dataSize = until - position - 9;
        if (!write(header(kVoid, dataSize)))
            return false;
        position = until;
        return file.seek(until);
    };
    const qint64 segmentStart = start.size() - parts.segmentHead.size();
    if (!write(start) || !write(parts.clusters))
        return false;
    for (const qint64 probe : {segmentStart + size / 25, segmentStart + size / 12}) {
        if (probe - position < parts.clusters.size() + 64)
            continue;
        if (!voidUntil(probe - 64) || !write(parts.clusters))
            return false;
    }
    return voidUntil(size) && file.resize(size);
}

double medianMilliseconds(const std::function<void()> &work, int rounds)
{
    std::vector<double> times;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTemporaryDir folder;
    const QDir dir(folder.path());
    const QString tone = dir.filePath(u"tone.m4a"_s);
    const QString picture = dir.filePath(u"picture.mkv"_s);
    const QString small = dir.filePath(u"small.mkv"_s);
    const QStringList quiet {u"-nostdin"_s, u"-hide_banner"_s, u"-loglevel"_s, u"error"_s, u"-y"_s};
    if (!run(u"ffmpeg"_s,
             quiet
                 + QStringList {u"-f"_s, u"lavfi"_s, u"-i"_s, u"sine=frequency=440"_s, u"-t"_s,
                                u"20"_s, u"-c:a"_s, u"aac"_s, u"-b:a"_s, u"96k"_s, tone})
        || !run(u"ffmpeg"_s,
                quiet
                    + QStringList {u"-f"_s, u"lavfi"_s, u"-i"_s, u"testsrc=size=64x48:rate=5"_s,
                                   u"-t"_s, u"20"_s, u"-c:v"_s, u"mpeg4"_s, picture})
        || !run(u"mkvmerge"_s, {u"-q"_s, u"-o"_s, small, picture, tone}))
        return 2;
    const auto parts = cutTemplate(small);
    if (!parts)
        return 2;

    constexpr int rounds = 100;
    const qint64 megabyte = 1000 * 1000;
    const QList<qint64> sizes {10 * megabyte, 100 * megabyte, 1000 * megabyte, 4000 * megabyte};
    std::printf("bench_matroskaprobe: median of %d runs per query, sparse files\n", rounds);
    std::printf("  %-8s %12s %12s %14s\n", "size", "tracks", "duration", "audio sample");
    QList<double> totals;
    for (const qint64 size : sizes) {
        const QString path = dir.filePath(u"large.mkv"_s);
        if (!writeLargeFile(path, *parts, size))
            return 2;
        const auto tracks = MatroskaTrackParser::tracks(path);
        if (!tracks || tracks->size() != 2 || !MatroskaTrackParser::duration(path))
            return 2;
        const MatroskaTrackParser::TrackInfo audio = tracks->at(1);
        bool sampled = true;
        const double tracksTime =
            medianMilliseconds([&] { MatroskaTrackParser::tracks(path); }, rounds);
        const double durationTime =
            medianMilliseconds([&] { MatroskaTrackParser::duration(path); }, rounds);
        const double sampleTime = medianMilliseconds(
            [&] {
                const auto deadline = EBMLReader::Clock::now() + std::chrono::seconds(90);
                sampled = sampled && AudioHealthCheck::extractSample(path, audio, deadline);
            },
            rounds / 10);
        if (!sampled)
            return 2;
        std::printf("  %5lld MB %9.3f ms %9.3f ms %11.3f ms\n", size / megabyte, tracksTime,
                    durationTime, sampleTime);
        totals.append(tracksTime + durationTime + sampleTime);
        QFile::remove(path);
    }
    // Allow for noise on a busy machine; a reader that scaled with the file would be hundreds of
    // times slower on the largest file.
    const double ratio = totals.last() / totals.first();
    const bool flat = ratio <= 3.0;
    std::printf("  4 GB against 10 MB: %.2fx  [target at most 3x: %s]\n", ratio,
                flat ? "met" : "MISSED");
    return flat ? 0 : 1;
}
