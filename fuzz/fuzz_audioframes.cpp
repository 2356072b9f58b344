// Feeds arbitrary bytes to the audio decoding of the health check: the Matroska reader cuts the
// frames of each audio track, which go to the decoder with the track's settings. Any crash,
// sanitizer report, hang or runaway allocation is a finding.

#include "media/AudioDecoder.h"
#include "media/MatroskaTrackParser.h"

#include <cstddef>
#include <cstdint>

using namespace kivora;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const auto tracks = MatroskaTrackParser::tracks(EBMLReader::fromData(bytes));
    if (!tracks)
        return 0;
    auto segment = MatroskaTrackParser::openSegment(EBMLReader::fromData(bytes));
    if (!segment)
        return 0;
    int decoded = 0;
    for (const auto &track : *tracks) {
        // Two tracks are enough to reach a decoder reset; more only slow every run down.
        if (track.trackType != MatroskaTrackParser::audioTrackType || decoded == 2)
            continue;
        auto frames = MatroskaTrackParser::audioFrames(*segment->reader, segment->dataStart,
                                                       bytes.size(), 0, track.trackNumber,
                                                       MatroskaTrackParser::sampleByteBudget);
        if (!frames)
            continue;
        ++decoded;
        const AudioDecoder::Result result =
            AudioDecoder::decodeFrames(MatroskaTrackParser::audioSample(track, std::move(*frames)));
        // 16-bit samples, never beyond the cap.
        if (result.pcm.size() > AudioDecoder::maxPcmBytes || result.pcm.size() % 2 != 0)
            __builtin_trap();
    }
    return 0;
}
