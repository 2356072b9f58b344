// Feeds arbitrary bytes to the Matroska reader the way the program uses it: the track list and
// the duration, then frames of each audio track from the three places the audio checks probe.
// Any crash, sanitizer report, hang or runaway allocation is a finding.

#include "media/MatroskaTrackParser.h"

#include <cstddef>
#include <cstdint>

using namespace kivora;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const qint64 end = bytes.size();

    const auto tracks = MatroskaTrackParser::tracks(EBMLReader::fromData(bytes));
    MatroskaTrackParser::duration(EBMLReader::fromData(bytes));

    QList<qint64> trackNumbers {1};
    if (tracks) {
        for (const auto &track : *tracks) {
            if (track.trackType == MatroskaTrackParser::audioTrackType && trackNumbers.size() < 4)
                trackNumbers.append(track.trackNumber);
        }
    }
    // A deadline that never comes keeps the reader's deadline counting in the walk.
    auto segment = MatroskaTrackParser::openSegment(
        EBMLReader::fromData(bytes, EBMLReader::Clock::now() + std::chrono::hours(1)));
    if (!segment)
        return 0;
    for (const qint64 trackNumber : std::as_const(trackNumbers)) {
        for (const qint64 offset : {end / 25, end / 12, qint64(0)}) {
            const auto frames = MatroskaTrackParser::audioFrames(
                *segment->reader, segment->dataStart, end, offset, trackNumber,
                MatroskaTrackParser::sampleByteBudget);
            if (frames) {
                qint64 total = 0;
                for (const qint64 frameSize : frames->frameSizes)
                    total += frameSize;
                if (total != frames->data.size() || frames->data.isEmpty())
                    __builtin_trap(); // the sizes must describe the data exactly
            }
        }
    }
    return 0;
}
