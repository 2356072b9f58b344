#include "media/MatroskaTrackParser.h"

#include "media/MatroskaElementIds.h"

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace kivora::MatroskaTrackParser {

namespace {

using namespace kivora::MatroskaElementIds;

// Info and Tracks sit in front of the media data; looking further would mean reading the file.
constexpr qint64 kTopLevelWindow = 10 * 1024 * 1024;
constexpr qint64 kMaxCodecPrivate = 1023;
constexpr quint64 kDefaultTimecodeScale = 1000000;
// In the frame walks a size this large is as good as unknown (it covers the all-ones value).
constexpr qint64 kUnknownSizeThreshold = (qint64(1) << 62) - 1;
// Any single element this large ends a region scan: it cannot be audio of interest.
constexpr qint64 kElementLimit = 10 * 1024 * 1024;
constexpr qint64 kRegionWindow = 50 * 1024 * 1024;
constexpr qint64 kClusterSearchLimit = 4 * 1024 * 1024;

std::optional<qint64> checkedAdd(qint64 a, qint64 b)
{
    qint64 sum = 0;
    if (__builtin_add_overflow(a, b, &sum))
        return std::nullopt;
    return sum;
}

struct ElementHeader
{
    quint32 id = 0;
    qint64 size = 0;
};

// The ID and data size of the element at the reader's position. Nothing once the deadline has
// passed or a read has failed, so every walk stops there, nor for a header that cannot be read.
std::optional<ElementHeader> readElementHeader(EBMLReader &reader)
{
    if (reader.checkDeadline() || reader.ioFailed())
        return std::nullopt;
    const auto id = reader.readElementID();
    if (!id)
        return std::nullopt;
    const auto size = reader.readElementSize();
    if (!size)
        return std::nullopt;
    return ElementHeader {*id, *size};
}

// Walks the children of the element whose data starts at the reader's position and is `size`
// bytes long, handing each child that lies wholly inside it to `visit(id, childSize)`, which
// returns false to stop. An element of unknown size has no end to walk to, so no child is read.
template<typename Visit>
void walkChildren(EBMLReader &reader, qint64 size, Visit visit)
{
    if (size == EBMLReader::unknownSize)
        return;
    const auto end = checkedAdd(reader.position(), size);
    if (!end)
        return;
    while (reader.position() < *end) {
        const auto child = readElementHeader(reader);
        if (!child)
            return;
        const auto childEnd = checkedAdd(reader.position(), child->size);
        if (!childEnd || *childEnd > *end)
            return;
        if (!visit(child->id, child->size))
            return;
    }
}

std::optional<quint64> readUIntChild(EBMLReader &reader, qint64 size)
{
    if (size < 1 || size > 8) {
        reader.skip(size);
        return std::nullopt;
    }
    return reader.readUInt(size);
}

// The track fields are signed 64-bit; a value beyond that range (no valid file carries one)
// counts as one that could not be read.
std::optional<qint64> readSignedChild(EBMLReader &reader, qint64 size)
{
    const auto value = readUIntChild(reader, size);
    if (!value || *value > quint64(std::numeric_limits<qint64>::max()))
        return std::nullopt;
    return qint64(*value);
}

std::optional<double> readFloatChild(EBMLReader &reader, qint64 size)
{
    if (size != 4 && size != 8) {
        reader.skip(size);
        return std::nullopt;
    }
    return reader.readFloat(size);
}

std::optional<double> readDuration(EBMLReader &reader, qint64 size)
{
    quint64 timecodeScale = kDefaultTimecodeScale;
    std::optional<double> duration;
    walkChildren(reader, size, [&](quint32 id, qint64 childSize) {
        if (id == kDuration)
            duration = readFloatChild(reader, childSize);
        else if (id == kTimecodeScale)
            timecodeScale = readUIntChild(reader, childSize).value_or(kDefaultTimecodeScale);
        else
            reader.skip(childSize);
        return true;
    });
    if (!duration || !(*duration > 0))
        return std::nullopt;
    const double seconds = double(timecodeScale) * *duration / 1e9;
    if (seconds > 0 && std::isfinite(seconds))
        return seconds;
    return std::nullopt;
}

void readAudioSettings(EBMLReader &reader, qint64 size, TrackInfo &track)
{
    walkChildren(reader, size, [&](quint32 id, qint64 childSize) {
        if (id == kSamplingFrequency)
            track.sampleRate = readFloatChild(reader, childSize);
        else if (id == kChannels)
            track.channels = readSignedChild(reader, childSize).value_or(0);
        else if (id == kBitDepth)
            track.bitDepth = readSignedChild(reader, childSize);
        else
            reader.skip(childSize);
        return true;
    });
}

void readVideoSettings(EBMLReader &reader, qint64 size, TrackInfo &track)
{
    walkChildren(reader, size, [&](quint32 id, qint64 childSize) {
        if (id == kPixelWidth)
            track.pixelWidth = readSignedChild(reader, childSize).value_or(0);
        else
            reader.skip(childSize);
        return true;
    });
}

// Does the data go on up to `end`? Reads the byte before it and comes back.
bool dataReaches(EBMLReader &reader, qint64 end)
{
    const qint64 back = reader.position();
    const bool reaches = end <= 0 || (reader.seek(end - 1) && reader.readByte());
    reader.seek(back);
    return reaches;
}

std::optional<TrackInfo> readTrackEntry(EBMLReader &reader, qint64 size)
{
    const qint64 start = reader.position();
    TrackInfo track;
    // A BCP 47 tag is the more precise of the two language elements, whichever comes first.
    bool ietfSeen = false;
    walkChildren(reader, size, [&](quint32 id, qint64 childSize) {
        switch (id) {
        case kTrackNumber:
            track.trackNumber = readSignedChild(reader, childSize).value_or(0);
            break;
        case kTrackType:
            track.trackType = readSignedChild(reader, childSize).value_or(0);
            break;
        case kCodecID:
            track.codecID = reader.readString(childSize);
            break;
        case kLanguage:
            if (ietfSeen) {
                reader.skip(childSize);
            } else {
                const QString code = reader.readString(childSize).value_or(u"und"_s).toLower();
                track.language = languageCodes().value(code, code);
            }
            break;
        case kLanguageIETF:
            if (const auto tag = reader.readString(childSize)) {
                const qsizetype dash = tag->indexOf(u'-');
                track.language = dash < 0 ? *tag : tag->left(dash);
                ietfSeen = true;
            }
            break;
        case kCodecPrivate:
            if (childSize > kMaxCodecPrivate)
                reader.skip(childSize);
            else if (childSize > 0)
                track.codecPrivate = reader.readBytes(childSize);
            break;
        case kAudio:
            readAudioSettings(reader, childSize, track);
            break;
        case kVideo:
            readVideoSettings(reader, childSize, track);
            break;
        default:
            reader.skip(childSize);
            break;
        }
        return true;
    });
    if (track.trackType == 0)
        return std::nullopt;
    // An entry cut off by the end of the data (a download stopped halfway) would have its
    // missing fields filled with defaults: a German track cut before its Language would read
    // as English. Such an entry is dropped rather than reported wrong.
    const auto end = checkedAdd(start, size);
    if (!end || !dataReaches(reader, *end))
        return std::nullopt;
    return track;
}

QList<TrackInfo> readTrackEntries(EBMLReader &reader, qint64 size)
{
    QList<TrackInfo> entries;
    walkChildren(reader, size, [&](quint32 id, qint64 childSize) {
        // No skip after an entry: its walk ends at its end when it is well formed, and a damaged
        // entry is not worth guessing around.
        if (id == kTrackEntry) {
            if (auto entry = readTrackEntry(reader, childSize))
                entries.append(std::move(*entry));
        } else {
            reader.skip(childSize);
        }
        return true;
    });
    return entries;
}

// Looks for the first top-level child `wanted` starting within the scan window and hands it to
// `walk`; the first one found decides, whatever its walk yields.
template<typename Walk>
auto scanTopLevel(Segment &segment, quint32 wanted, Walk walk)
    -> std::optional<decltype(walk(*segment.reader, qint64()))>
{
    EBMLReader &reader = *segment.reader;
    const qint64 window = std::min(segment.size, kTopLevelWindow);
    while (reader.position() - segment.dataStart < window) {
        const auto element = readElementHeader(reader);
        if (!element)
            return std::nullopt;
        if (element->id == wanted)
            return walk(reader, element->size);
        reader.skip(element->size);
    }
    return std::nullopt;
}

bool isUnknownSize(qint64 size)
{
    return size >= kUnknownSizeThreshold;
}

struct Collector
{
    CollectedFrames frames;
    qint64 maxBytes = 0;

    bool full() const { return frames.data.size() >= maxBytes; }
    void add(const QList<QByteArray> &blockFrames)
    {
        for (const QByteArray &frame : blockFrames) {
            frames.data.append(frame);
            frames.frameSizes.append(frame.size());
        }
    }
};

// The frames of one SimpleBlock or Block when it belongs to `trackNumber`; a block is all or
// nothing. Leaves the reader at the block's end.
QList<QByteArray> readBlockFrames(EBMLReader &reader, qint64 blockSize, qint64 trackNumber)
{
    const qint64 blockStart = reader.position();
    const auto blockEnd = checkedAdd(blockStart, blockSize);
    if (!blockEnd)
        return {};
    const auto abandon = [&]() -> QList<QByteArray> {
        if (reader.position() < *blockEnd)
            reader.seek(*blockEnd);
        return {};
    };

    const auto track = reader.readElementSize();
    if (!track || *track != trackNumber)
        return abandon();
    // The cluster-relative timestamp is of no use here.
    const auto afterTimestamp = checkedAdd(reader.position(), 2);
    if (!afterTimestamp)
        return abandon();
    reader.seek(*afterTimestamp);
    const auto flags = reader.readByte();
    if (!flags)
        return abandon();
    if (reader.position() - blockStart >= blockSize)
        return {};

    const qint64 remaining = *blockEnd - reader.position();
    const int lacing = (*flags >> 1) & 3;
    if (lacing == 0) {
        const auto frame = reader.readBytes(remaining);
        if (!frame)
            return abandon();
        return {*frame};
    }

    const auto laceCount = reader.readByte();
    if (!laceCount)
        return abandon();
    const qint64 payload = remaining - 1;
    const int n = *laceCount;
    if (n == 0) {
        if (remaining <= 1)
            return abandon();
        const auto frame = reader.readBytes(payload);
        if (!frame)
            return abandon();
        return {*frame};
    }

    // Sizes of the first n frames; the last one takes the rest of the block.
    QList<qint64> sizes;
    sizes.reserve(n + 1);
    if (lacing == 1) { // Xiph: 255 means "add and read another byte"
        for (int i = 0; i < n; ++i) {
            qint64 size = 0;
            for (;;) {
                const auto byte = reader.readByte();
                if (!byte)
                    return abandon();
                const auto sum = checkedAdd(size, *byte);
                if (!sum)
                    return abandon();
                size = *sum;
                if (*byte != 255)
                    break;
            }
            sizes.append(size);
        }
    } else if (lacing == 2) { // fixed-size
        for (int i = 0; i < n; ++i)
            sizes.append(payload / (n + 1));
    } else { // EBML: a first size, then signed differences
        const auto first = reader.readElementSize();
        if (!first)
            return abandon();
        sizes.append(*first);
        for (int i = 1; i < n; ++i) {
            const auto delta = reader.readSignedVINT();
            if (!delta)
                return abandon();
            const auto next = checkedAdd(sizes.last(), *delta);
            if (!next || *next < 0)
                return abandon();
            sizes.append(*next);
        }
    }

    qint64 sum = 0;
    for (const qint64 size : sizes) {
        const auto total = checkedAdd(sum, size);
        if (!total)
            return abandon();
        sum = *total;
    }
    const qint64 lastSize = (*blockEnd - reader.position()) - sum;
    if (lastSize < 0)
        return abandon();
    sizes.append(lastSize);

    QList<QByteArray> frames;
    for (const qint64 size : std::as_const(sizes)) {
        if (size == 0)
            continue;
        const auto frame = reader.readBytes(size);
        if (!frame)
            return abandon();
        frames.append(*frame);
    }
    return frames;
}

void collectBlockElement(EBMLReader &reader, quint32 id, qint64 size, qint64 trackNumber,
                         Collector &collected)
{
    if (id == kSimpleBlock) {
        collected.add(readBlockFrames(reader, size, trackNumber));
    } else if (id == kBlockGroup) {
        walkChildren(reader, size, [&](quint32 childId, qint64 childSize) {
            if (childId == kBlock)
                collected.add(readBlockFrames(reader, childSize, trackNumber));
            else
                reader.skip(childSize);
            return true;
        });
    } else {
        reader.skip(size);
    }
}

void walkCluster(EBMLReader &reader, qint64 size, qint64 trackNumber, Collector &collected)
{
    walkChildren(reader, size, [&](quint32 id, qint64 childSize) {
        collectBlockElement(reader, id, childSize, trackNumber, collected);
        return !collected.full();
    });
}

// Walks element by element up to `end` from a point where Cluster children may appear without
// their Cluster around them: after a jump into the file, or inside a Cluster of unknown size.
void scanRegion(EBMLReader &reader, qint64 trackNumber, Collector &collected, qint64 end)
{
    while (reader.position() < end) {
        const auto element = readElementHeader(reader);
        if (!element)
            return;
        const auto [id, size] = *element;
        if (id == kCluster) {
            // A Cluster of unknown size is not walked: its children simply follow in this scan.
            if (!isUnknownSize(size))
                walkCluster(reader, size, trackNumber, collected);
            if (collected.full())
                return;
        } else if (id == kTimestamp || id == kSimpleBlock || id == kBlockGroup) {
            if (size >= kElementLimit)
                return;
            collectBlockElement(reader, id, size, trackNumber, collected);
            if (collected.full())
                return;
        } else {
            if (isUnknownSize(size) || size >= kElementLimit)
                return;
            if (size > 0)
                reader.skip(size);
        }
    }
}

// Searches byte by byte for the next Cluster ID; gives the position of that Cluster's data.
// A match inside frame data is possible; the walk that follows then stops at its first
// unreadable header.
std::optional<qint64> findNextCluster(EBMLReader &reader, qint64 limit)
{
    quint32 window = 0;
    for (qint64 read = 0; read < limit && !reader.ioFailed(); ++read) {
        const auto byte = reader.readByte();
        if (!byte)
            return std::nullopt;
        window = (window << 8) | *byte;
        if (window == kCluster) {
            if (!reader.readElementSize())
                return std::nullopt;
            return reader.position();
        }
    }
    return std::nullopt;
}

} // namespace

const QHash<QString, QString> &languageCodes()
{
    static const QHash<QString, QString> codes = {
        {u"jpn"_s, u"ja"_s}, {u"eng"_s, u"en"_s},  {u"fre"_s, u"fr"_s}, {u"fra"_s, u"fr"_s},
        {u"ger"_s, u"de"_s}, {u"deu"_s, u"de"_s},  {u"spa"_s, u"es"_s}, {u"ita"_s, u"it"_s},
        {u"por"_s, u"pt"_s}, {u"rus"_s, u"ru"_s},  {u"zho"_s, u"zh"_s}, {u"chi"_s, u"zh"_s},
        {u"kor"_s, u"ko"_s}, {u"ara"_s, u"ar"_s},  {u"hin"_s, u"hi"_s}, {u"tha"_s, u"th"_s},
        {u"vie"_s, u"vi"_s}, {u"pol"_s, u"pl"_s},  {u"nld"_s, u"nl"_s}, {u"dut"_s, u"nl"_s},
        {u"swe"_s, u"sv"_s}, {u"nor"_s, u"no"_s},  {u"dan"_s, u"da"_s}, {u"fin"_s, u"fi"_s},
        {u"ces"_s, u"cs"_s}, {u"cze"_s, u"cs"_s},  {u"hun"_s, u"hu"_s}, {u"tur"_s, u"tr"_s},
        {u"ron"_s, u"ro"_s}, {u"rum"_s, u"ro"_s},  {u"ind"_s, u"id"_s}, {u"msa"_s, u"ms"_s},
        {u"may"_s, u"ms"_s}, {u"heb"_s, u"he"_s},  {u"ell"_s, u"el"_s}, {u"gre"_s, u"el"_s},
        {u"ukr"_s, u"uk"_s}, {u"cat"_s, u"ca"_s},  {u"hrv"_s, u"hr"_s}, {u"srp"_s, u"sr"_s},
        {u"bul"_s, u"bg"_s}, {u"slk"_s, u"sk"_s},  {u"slo"_s, u"sk"_s}, {u"lit"_s, u"lt"_s},
        {u"lav"_s, u"lv"_s}, {u"est"_s, u"et"_s},  {u"fil"_s, u"tl"_s}, {u"tam"_s, u"ta"_s},
        {u"tel"_s, u"te"_s}, {u"ben"_s, u"bn"_s},  {u"urd"_s, u"ur"_s}, {u"fas"_s, u"fa"_s},
        {u"per"_s, u"fa"_s}, {u"und"_s, u"und"_s},
    };
    return codes;
}

AudioSample audioSample(const TrackInfo &track, CollectedFrames frames)
{
    AudioSample sample;
    sample.data = std::move(frames.data);
    sample.frameSizes = std::move(frames.frameSizes);
    sample.codecID = track.codecID.value_or(u"A_AAC"_s);
    sample.sampleRate = track.sampleRate.value_or(defaultSampleRate);
    sample.channels = track.channels.value_or(defaultChannels);
    sample.trackNumber = track.trackNumber;
    sample.codecPrivate = track.codecPrivate;
    sample.bitDepth = track.bitDepth;
    return sample;
}

std::optional<Segment> openSegment(std::unique_ptr<EBMLReader> reader)
{
    if (!reader)
        return std::nullopt;
    const auto readHeader = [&](quint32 expected) -> std::optional<qint64> {
        const auto element = readElementHeader(*reader);
        if (!element || element->id != expected)
            return std::nullopt;
        return element->size;
    };
    const auto headerSize = readHeader(kEBMLHeader);
    if (!headerSize)
        return std::nullopt;
    reader->skip(*headerSize);
    const auto segmentSize = readHeader(kSegment);
    if (!segmentSize)
        return std::nullopt;
    const qint64 dataStart = reader->position();
    return Segment {std::move(reader), dataStart, *segmentSize};
}

std::optional<Segment> openSegment(const QString &path, EBMLReader::Deadline deadline)
{
    return openSegment(EBMLReader::openFile(path, deadline));
}

std::optional<QList<TrackInfo>> tracks(std::unique_ptr<EBMLReader> reader)
{
    auto segment = openSegment(std::move(reader));
    if (!segment)
        return std::nullopt;
    return scanTopLevel(*segment, kTracks, readTrackEntries);
}

std::optional<double> duration(std::unique_ptr<EBMLReader> reader)
{
    auto segment = openSegment(std::move(reader));
    if (!segment)
        return std::nullopt;
    return scanTopLevel(*segment, kInfo, readDuration).value_or(std::nullopt);
}

std::optional<QList<TrackInfo>> tracks(const QString &path)
{
    return tracks(EBMLReader::openFile(path));
}

std::optional<double> duration(const QString &path)
{
    return duration(EBMLReader::openFile(path));
}

std::optional<CollectedFrames> audioFrames(EBMLReader &reader, qint64 segmentDataStart, qint64 end,
                                           qint64 offset, qint64 trackNumber, qint64 maxBytes)
{
    Collector collected {{}, maxBytes};
    if (offset <= 0) {
        qint64 span = 0;
        if (__builtin_sub_overflow(end, segmentDataStart, &span))
            return std::nullopt;
        const auto scanEnd = checkedAdd(segmentDataStart, std::min(span, kRegionWindow));
        if (!scanEnd || !reader.seek(segmentDataStart))
            return std::nullopt;
        while (reader.position() < *scanEnd) {
            const auto element = readElementHeader(reader);
            if (!element)
                break;
            const auto [id, size] = *element;
            if (id == kCluster) {
                // A Cluster of unknown size runs to the end of the file, past the window.
                if (!isUnknownSize(size))
                    walkCluster(reader, size, trackNumber, collected);
                else
                    scanRegion(reader, trackNumber, collected, end);
                if (collected.full())
                    break;
            } else if (isUnknownSize(size)) {
                break;
            } else if (size > 0) {
                reader.skip(size);
            }
        }
    } else {
        // Stop short of the end so that a Cluster ID can still be found in the last bytes.
        const auto jumpPoint = checkedAdd(segmentDataStart, offset);
        qint64 lastStart = 0;
        if (!jumpPoint || __builtin_sub_overflow(end, 4, &lastStart)
            || !reader.seek(std::min(lastStart, *jumpPoint)))
            return std::nullopt;
        const auto clusterData = findNextCluster(reader, kClusterSearchLimit);
        if (!clusterData || !reader.seek(*clusterData))
            return std::nullopt;
        scanRegion(reader, trackNumber, collected, end);
    }
    if (collected.frames.data.isEmpty())
        return std::nullopt;
    return std::move(collected.frames);
}

} // namespace kivora::MatroskaTrackParser
