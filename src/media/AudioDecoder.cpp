#include "media/AudioDecoder.h"

#include <QFile>
#include <QFileInfo>

#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/error.h>
#include <libavutil/mem.h>
#include <libswresample/swresample.h>
}

using namespace Qt::Literals::StringLiterals;

namespace kivora::AudioDecoder {

namespace {

// The files we decode are samples of downloads: damaged streams are expected and judged by how
// much audio comes out, so FFmpeg's own complaints on stderr are of no use to anyone.
void silenceFfmpegLog()
{
    static std::once_flag once;
    std::call_once(once, [] { av_log_set_level(AV_LOG_QUIET); });
}

QString errorText(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return QString::fromUtf8(text);
}

struct FormatCloser
{
    void operator()(AVFormatContext *context) const { avformat_close_input(&context); }
};
struct CodecFreer
{
    void operator()(AVCodecContext *context) const { avcodec_free_context(&context); }
};
struct FrameFreer
{
    void operator()(AVFrame *frame) const { av_frame_free(&frame); }
};
struct PacketFreer
{
    void operator()(AVPacket *packet) const { av_packet_free(&packet); }
};
using FormatPtr = std::unique_ptr<AVFormatContext, FormatCloser>;
using CodecPtr = std::unique_ptr<AVCodecContext, CodecFreer>;
using FramePtr = std::unique_ptr<AVFrame, FrameFreer>;
using PacketPtr = std::unique_ptr<AVPacket, PacketFreer>;

// No recording is sampled slower or faster than this. A rate outside it is damage, and
// resampling it would multiply the data: a 2 Hz frame gives 8,000 samples of output per sample.
constexpr int kLowestInputRate = 1000;
constexpr int kHighestInputRate = 768000;
// Output samples a single conversion step makes at most, so that one long frame at a low rate
// is converted a piece at a time and only as far as the byte cap still needs.
constexpr int kChunkSamples = 8192;

// Resamples decoded frames to 16 kHz mono s16 and collects them up to the byte cap, optionally
// only those within [start, start + 30 s).
class PcmSink
{
public:
    explicit PcmSink(std::optional<double> start)
        : m_start(start)
    { }
    ~PcmSink()
    {
        swr_free(&m_swr);
        av_channel_layout_uninit(&m_inLayout);
    }
    PcmSink(const PcmSink &) = delete;
    PcmSink &operator=(const PcmSink &) = delete;

    bool full() const { return m_pcm.size() >= maxPcmBytes; }

    // Takes one decoded frame; false when no more audio is wanted.
    bool add(const AVFrame *frame, AVRational timeBase)
    {
        if (full())
            return false;
        if (frame->nb_samples <= 0 || frame->sample_rate < kLowestInputRate
            || frame->sample_rate > kHighestInputRate)
            return true;
        qint64 dropOutputSamples = 0;
        if (m_start && frame->best_effort_timestamp != AV_NOPTS_VALUE) {
            const double at = double(frame->best_effort_timestamp) * av_q2d(timeBase);
            const double length = double(frame->nb_samples) / frame->sample_rate;
            if (at >= *m_start + double(maxPcmBytes / bytesPerSecond))
                return false;
            if (at + length <= *m_start)
                return true;
            if (at < *m_start)
                dropOutputSamples = qint64((*m_start - at) * outputSampleRate);
        }
        if (!ensureResampler(frame))
            return false;
        // The frame goes in slices whose output fits one chunk; each plane of planar audio is
        // sliced alike.
        const auto format = AVSampleFormat(m_inFormat);
        const bool planar = av_sample_fmt_is_planar(format);
        const int channels = m_inLayout.nb_channels;
        const qsizetype stride =
            qsizetype(av_get_bytes_per_sample(format)) * (planar ? 1 : channels);
        const int sliceSamples =
            int(std::max<qint64>(1, qint64(kChunkSamples) * m_inRate / outputSampleRate));
        std::vector<const uint8_t *> slice(planar ? channels : 1);
        for (int done = 0; done < frame->nb_samples && !full(); done += sliceSamples) {
            for (std::size_t plane = 0; plane < slice.size(); ++plane)
                slice[plane] = frame->extended_data[plane] + done * stride;
            convert(slice.data(), std::min(sliceSamples, frame->nb_samples - done),
                    dropOutputSamples);
        }
        return !full();
    }

    // Drains what the resampler still holds.
    QByteArray finish()
    {
        if (m_swr && !full()) {
            qint64 nothingToDrop = 0;
            convert(nullptr, 0, nothingToDrop);
        }
        return std::move(m_pcm);
    }

private:
    // Converts `count` input samples (none with `in` null: the resampler's remainder) and keeps
    // what the cap still takes, after dropping the first `drop` output samples.
    void convert(const uint8_t **in, int count, qint64 &drop)
    {
        const int capacity = swr_get_out_samples(m_swr, count);
        if (capacity <= 0)
            return;
        m_chunk.resize(qsizetype(capacity) * 2);
        auto *out = reinterpret_cast<uint8_t *>(m_chunk.data());
        const int converted = swr_convert(m_swr, &out, capacity, in, count);
        if (converted <= 0)
            return;
        const qint64 dropped = std::min<qint64>(drop, converted);
        drop -= dropped;
        const qint64 kept = std::min((converted - dropped) * 2, maxPcmBytes - m_pcm.size());
        m_pcm.append(m_chunk.constData() + dropped * 2, qsizetype(kept));
    }

    bool ensureResampler(const AVFrame *frame)
    {
        AVChannelLayout layout {};
        if (frame->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC
            || !av_channel_layout_check(&frame->ch_layout))
            av_channel_layout_default(&layout, std::max(1, frame->ch_layout.nb_channels));
        else if (av_channel_layout_copy(&layout, &frame->ch_layout) < 0)
            return false;
        const bool same = m_swr && m_inRate == frame->sample_rate && m_inFormat == frame->format
            && av_channel_layout_compare(&m_inLayout, &layout) == 0;
        if (same) {
            av_channel_layout_uninit(&layout);
            return true;
        }
        // The input format changed mid-stream (it happens at splice points): start over.
        swr_free(&m_swr);
        av_channel_layout_uninit(&m_inLayout);
        m_inLayout = layout;
        m_inRate = frame->sample_rate;
        m_inFormat = frame->format;
        AVChannelLayout mono = AV_CHANNEL_LAYOUT_MONO;
        if (swr_alloc_set_opts2(&m_swr, &mono, AV_SAMPLE_FMT_S16, outputSampleRate, &m_inLayout,
                                AVSampleFormat(m_inFormat), m_inRate, 0, nullptr)
                < 0
            || swr_init(m_swr) < 0) {
            swr_free(&m_swr);
            return false;
        }
        return true;
    }

    std::optional<double> m_start;
    SwrContext *m_swr = nullptr;
    AVChannelLayout m_inLayout {};
    int m_inRate = 0;
    int m_inFormat = -1;
    QByteArray m_chunk; // one conversion step's output
    QByteArray m_pcm;
};

// Hands every frame the decoder has ready to the sink; false when the sink wants no more.
bool drainDecoder(AVCodecContext *codec, AVFrame *frame, PcmSink &sink, AVRational timeBase)
{
    for (;;) {
        const int result = avcodec_receive_frame(codec, frame);
        if (result < 0)
            return true; // needs more input, ended, or a damaged frame: carry on
        const bool more = sink.add(frame, timeBase);
        av_frame_unref(frame);
        if (!more)
            return false;
    }
}

// A damaged packet is passed over: how much audio comes out in the end is what the callers judge.
bool decodePacket(AVCodecContext *codec, const AVPacket *packet, AVFrame *frame, PcmSink &sink,
                  AVRational timeBase)
{
    if (avcodec_send_packet(codec, packet) == AVERROR(EAGAIN)) {
        if (!drainDecoder(codec, frame, sink, timeBase))
            return false;
        avcodec_send_packet(codec, packet);
    }
    return drainDecoder(codec, frame, sink, timeBase);
}

Result finishDecoding(AVCodecContext *codec, AVFrame *frame, PcmSink &sink, AVRational timeBase)
{
    if (!sink.full())
        decodePacket(codec, nullptr, frame, sink, timeBase);
    return {Status::decoded, sink.finish(), {}};
}

std::optional<AVCodecID> codecForMatroskaID(const QString &codecID)
{
    const QString id = codecID.toUpper();
    if (id.startsWith(u"A_AAC"_s))
        return AV_CODEC_ID_AAC;
    if (id == u"A_AC3"_s)
        return AV_CODEC_ID_AC3;
    if (id == u"A_EAC3"_s)
        return AV_CODEC_ID_EAC3;
    if (id == u"A_FLAC"_s)
        return AV_CODEC_ID_FLAC;
    if (id == u"A_OPUS"_s)
        return AV_CODEC_ID_OPUS;
    if (id.startsWith(u"A_VORBIS"_s))
        return AV_CODEC_ID_VORBIS;
    return std::nullopt;
}

// Would FFmpeg's Matroska demuxer make a stream of this TrackEntry? It leaves out entries of an
// unknown type, without a CodecID, or whose CodecID does not fit their type.
bool ffmpegKeepsTrack(const MatroskaTrackParser::TrackInfo &track)
{
    if (!track.codecID || track.codecID->isEmpty())
        return false;
    const QChar kind = track.codecID->at(0);
    switch (track.trackType) {
    case 1:
        return kind == u'V';
    case 2:
        return kind == u'A';
    case 17: // subtitles
    case 33: // metadata
        return kind == u'S' || kind == u'D';
    default:
        return false;
    }
}

struct StreamChoice
{
    bool known = false; // false: the stream cannot be told
    std::optional<int> index; // absent: no stream carries the number
};

// FFmpeg does not tell which Matroska track a stream came from (AVStream::id stays 0), but it
// makes its streams in TrackEntry order, so our own track list gives the stream's position.
// When the two readers disagree on the number of streams, neither is trusted.
StreamChoice matroskaStream(const QString &path, qint64 trackNumber, unsigned streamCount)
{
    const auto tracks = MatroskaTrackParser::tracks(path);
    if (!tracks)
        return {};
    unsigned position = 0;
    std::optional<int> found;
    for (const auto &track : *tracks) {
        if (!ffmpegKeepsTrack(track))
            continue;
        if (track.trackNumber == trackNumber && !found)
            found = int(position);
        ++position;
    }
    if (position != streamCount)
        return {};
    return {true, found};
}

// The local file at `path`, opened with a probed demuxer; null when FFmpeg cannot open it.
FormatPtr openLocalFile(const QString &path)
{
    silenceFfmpegLog();
    AVDictionary *options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    AVFormatContext *rawFormat = nullptr;
    // Named as a file URL so that no part of a file's name is read as another protocol.
    const QByteArray url = "file:" + QFile::encodeName(QFileInfo(path).absoluteFilePath());
    const int opened = avformat_open_input(&rawFormat, url.constData(), nullptr, &options);
    av_dict_free(&options);
    return FormatPtr(opened < 0 ? nullptr : rawFormat);
}

} // namespace

std::optional<double> declaredDuration(const QString &path)
{
    const FormatPtr format = openLocalFile(path);
    if (!format)
        return std::nullopt;
    // Containers without a length in their header (MPEG-TS, raw streams) need a look at the
    // streams before FFmpeg can estimate one.
    if (format->duration == AV_NOPTS_VALUE && avformat_find_stream_info(format.get(), nullptr) < 0)
        return std::nullopt;
    if (format->duration == AV_NOPTS_VALUE)
        return std::nullopt;
    return double(format->duration) / AV_TIME_BASE;
}

std::optional<StreamLanguages> streamLanguages(const QString &path)
{
    const FormatPtr format = openLocalFile(path);
    if (!format)
        return std::nullopt;
    if (avformat_find_stream_info(format.get(), nullptr) < 0)
        return std::nullopt;
    StreamLanguages languages;
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        const AVStream *stream = format->streams[i];
        std::optional<QString> language;
        if (const AVDictionaryEntry *tag = av_dict_get(stream->metadata, "language", nullptr, 0))
            language = QString::fromUtf8(tag->value);
        if (stream->codecpar->codec_type == AVMEDIA_TYPE_AUDIO)
            languages.audio.append(language);
        else if (stream->codecpar->codec_type == AVMEDIA_TYPE_SUBTITLE)
            languages.subtitles.append(language);
    }
    return languages;
}

Result decodeFile(const FileRequest &request)
{
    silenceFfmpegLog();
    AVDictionary *options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    if (!request.formatWhitelist.isEmpty())
        av_dict_set(&options, "format_whitelist", request.formatWhitelist.constData(), 0);
    const AVInputFormat *inputFormat = nullptr;
    if (!request.inputFormat.isEmpty()) {
        inputFormat = av_find_input_format(request.inputFormat.constData());
        if (!inputFormat)
            return {Status::openFailed, {}, u"unknown input format"_s};
    }
    AVFormatContext *rawFormat = nullptr;
    // Named as a file URL so that no part of a file's name is read as another protocol.
    const QByteArray url = "file:" + QFile::encodeName(QFileInfo(request.path).absoluteFilePath());
    const int opened = avformat_open_input(&rawFormat, url.constData(), inputFormat, &options);
    av_dict_free(&options);
    if (opened < 0)
        return {Status::openFailed, {}, errorText(opened)};
    const FormatPtr format(rawFormat);

    const auto isAudio = [](const AVStream *stream) {
        return stream->codecpar->codec_type == AVMEDIA_TYPE_AUDIO;
    };
    AVStream *stream = nullptr;
    if (request.trackNumber && std::strstr(format->iformat->name, "matroska")) {
        const StreamChoice choice =
            matroskaStream(request.path, *request.trackNumber, format->nb_streams);
        if (!choice.known)
            return {Status::openFailed, {}, u"cannot tell the file's tracks apart"_s};
        if (choice.index && isAudio(format->streams[*choice.index]))
            stream = format->streams[*choice.index];
    } else if (request.trackNumber) {
        // Other containers (MP4) number their streams with their own track IDs.
        for (unsigned i = 0; i < format->nb_streams && !stream; ++i) {
            if (isAudio(format->streams[i]) && format->streams[i]->id == *request.trackNumber)
                stream = format->streams[i];
        }
    }
    for (unsigned i = 0; i < format->nb_streams && !stream; ++i) {
        if (isAudio(format->streams[i]))
            stream = format->streams[i];
    }
    if (!stream)
        return {Status::openFailed, {}, u"no audio track"_s};
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        if (format->streams[i] != stream)
            format->streams[i]->discard = AVDISCARD_ALL;
    }

    const AVCodec *decoder = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!decoder)
        return {Status::openFailed, {}, u"no decoder for this codec"_s};
    const CodecPtr codec(avcodec_alloc_context3(decoder));
    if (!codec || avcodec_parameters_to_context(codec.get(), stream->codecpar) < 0)
        return {Status::startFailed, {}, u"cannot set up the decoder"_s};
    codec->pkt_timebase = stream->time_base;
    if (const int started = avcodec_open2(codec.get(), decoder, nullptr); started < 0)
        return {Status::startFailed, {}, errorText(started)};

    if (request.startSeconds) {
        // To the last key frame before the point; frames before it are dropped while decoding.
        const auto target = qint64(std::llround(*request.startSeconds * AV_TIME_BASE));
        avformat_seek_file(format.get(), -1, std::numeric_limits<qint64>::min(), target, target, 0);
    }

    PcmSink sink(request.startSeconds);
    const FramePtr frame(av_frame_alloc());
    const PacketPtr packet(av_packet_alloc());
    if (!frame || !packet)
        return {Status::startFailed, {}, u"out of memory"_s};
    while (av_read_frame(format.get(), packet.get()) >= 0) {
        const bool ours = packet->stream_index == stream->index;
        const bool more =
            !ours || decodePacket(codec.get(), packet.get(), frame.get(), sink, stream->time_base);
        av_packet_unref(packet.get());
        if (!more)
            break;
    }
    return finishDecoding(codec.get(), frame.get(), sink, stream->time_base);
}

Result decodeFrames(const MatroskaTrackParser::AudioSample &sample)
{
    silenceFfmpegLog();
    const auto codecID = codecForMatroskaID(sample.codecID);
    const AVCodec *decoder = codecID ? avcodec_find_decoder(*codecID) : nullptr;
    if (!decoder)
        return {Status::openFailed, {}, u"no decoder for codec '%1'"_s.arg(sample.codecID)};
    const CodecPtr codec(avcodec_alloc_context3(decoder));
    if (!codec)
        return {Status::startFailed, {}, u"out of memory"_s};
    if (std::isfinite(sample.sampleRate) && sample.sampleRate >= kLowestInputRate
        && sample.sampleRate <= kHighestInputRate)
        codec->sample_rate = int(sample.sampleRate);
    if (sample.channels >= 1 && sample.channels <= 64)
        av_channel_layout_default(&codec->ch_layout, int(sample.channels));
    if (sample.codecPrivate && !sample.codecPrivate->isEmpty()) {
        const auto size = sample.codecPrivate->size();
        codec->extradata =
            static_cast<uint8_t *>(av_mallocz(size_t(size) + AV_INPUT_BUFFER_PADDING_SIZE));
        if (!codec->extradata)
            return {Status::startFailed, {}, u"out of memory"_s};
        std::memcpy(codec->extradata, sample.codecPrivate->constData(), size_t(size));
        codec->extradata_size = int(size);
    }
    if (const int started = avcodec_open2(codec.get(), decoder, nullptr); started < 0)
        return {Status::startFailed, {}, errorText(started)};

    PcmSink sink(std::nullopt);
    const FramePtr frame(av_frame_alloc());
    const PacketPtr packet(av_packet_alloc());
    if (!frame || !packet)
        return {Status::startFailed, {}, u"out of memory"_s};
    const AVRational timeBase {1, 1};
    qint64 offset = 0;
    for (const qint64 size : sample.frameSizes) {
        if (size == 0)
            continue;
        if (size < 0 || size > sample.data.size() - offset
            || size > std::numeric_limits<int>::max())
            break;
        if (av_new_packet(packet.get(), int(size)) < 0)
            break;
        std::memcpy(packet->data, sample.data.constData() + offset, size_t(size));
        offset += size;
        const bool more = decodePacket(codec.get(), packet.get(), frame.get(), sink, timeBase);
        av_packet_unref(packet.get());
        if (!more)
            break;
    }
    return finishDecoding(codec.get(), frame.get(), sink, timeBase);
}

} // namespace kivora::AudioDecoder
