#pragma once

#include <QByteArray>
#include <QString>

#include <chrono>
#include <functional>
#include <limits>
#include <memory>
#include <optional>

namespace kivora {

// Reads the element syntax of Matroska and WebM files (EBML: a variable-length ID, a
// variable-length data size, then the data) from a byte source, one element header at a time.
//
// Files are untrusted input, so nothing here throws: every failure is an empty result. Two
// conditions are sticky and tell the walkers why they stopped: an I/O failure (`ioFailed`, also
// set by a skip whose target does not fit a signed 64-bit offset) and an expired time budget
// (`hitDeadline`). The reader knows no Matroska element IDs; the walkers in MatroskaTrackParser do.
//
// Blocking: every read goes to the source (a file), so walks run off the main thread. One reader
// serves one walk on one thread; it is not synchronised.
class EBMLReader
{
public:
    using Clock = std::chrono::steady_clock;
    using Deadline = std::optional<Clock::time_point>;
    using NowFunction = std::function<Clock::time_point()>;

    // Where the bytes come from. readAt() copies up to `count` bytes from `offset` (fewer at the
    // end of the data) and returns how many, or -1 when the source failed.
    class Source
    {
    public:
        virtual ~Source() = default;
        virtual qint64 readAt(qint64 offset, char *buffer, qint64 count) = 0;
        virtual void close() { }
    };

    // A data size whose value bits are all ones ("unknown size") reads as this value.
    static constexpr qint64 unknownSize = std::numeric_limits<qint64>::max();
    // Larger single reads are refused without touching the source.
    static constexpr qint64 maxReadSize = 16 * 1024 * 1024;
    // Longer strings are skipped: no string element of interest is anywhere near this long.
    static constexpr qint64 maxStringSize = 4096;

    // `now` replaces the monotonic clock for the deadline checks (tests); empty uses the clock.
    explicit EBMLReader(std::unique_ptr<Source> source, Deadline deadline = std::nullopt,
                        NowFunction now = {});
    ~EBMLReader();
    EBMLReader(const EBMLReader &) = delete;
    EBMLReader &operator=(const EBMLReader &) = delete;

    // A reader over a file opened read-only; null when the file cannot be opened.
    static std::unique_ptr<EBMLReader> openFile(const QString &path,
                                                Deadline deadline = std::nullopt);
    // A reader over bytes in memory (tests, fuzzing).
    static std::unique_ptr<EBMLReader> fromData(QByteArray data, Deadline deadline = std::nullopt,
                                                NowFunction now = {});

    qint64 position() const { return m_position; }
    bool ioFailed() const { return m_ioFailed; }
    bool hitDeadline() const { return m_hitDeadline; }
    Deadline deadline() const { return m_deadline; }

    // An element ID with its length-marker bits kept (the EBML header is 0x1A45DFA3).
    std::optional<quint32> readElementID();
    // A data size with the marker stripped; all value bits set gives `unknownSize`.
    std::optional<qint64> readElementSize();
    // A signed value as used by EBML lacing: the size syntax minus 2^(7n-1) - 1.
    std::optional<qint64> readSignedVINT();
    // Exactly `count` bytes; count <= 0 gives empty data without reading; a short read at the
    // end of the data gives nothing and leaves the position where it was.
    std::optional<QByteArray> readBytes(qint64 count);
    std::optional<quint8> readByte();
    // Big-endian unsigned of 1 to 8 bytes; any other size gives nothing and consumes nothing.
    std::optional<quint64> readUInt(qint64 size);
    // Big-endian IEEE 754 of 4 or 8 bytes; any other size gives nothing and consumes nothing.
    std::optional<double> readFloat(qint64 size);
    // UTF-8 text cut at the first zero byte; invalid UTF-8 gives nothing; longer than
    // `maxStringSize` is skipped and gives nothing.
    std::optional<QString> readString(qint64 size);

    bool seek(qint64 offset);
    // Moves forward by `size`; a target beyond the largest signed 64-bit offset (any skip over
    // an unknown-size element) sets `ioFailed` instead.
    void skip(qint64 size);
    // True when the walk must stop for time. The clock is read on the first check and then on
    // every 256th, so the check is cheap inside tight loops.
    bool checkDeadline();
    void close();

private:
    // Reads exactly `count` bytes at the position into `buffer` and advances; false on a short
    // read (position unchanged) or a source failure (sets ioFailed).
    bool readRaw(char *buffer, qint64 count);
    // The size syntax: the value with its marker stripped and its length in bytes.
    std::optional<std::pair<quint64, int>> readVint();

    std::unique_ptr<Source> m_source;
    qint64 m_position = 0;
    bool m_ioFailed = false;
    Deadline m_deadline;
    bool m_hitDeadline = false;
    qint64 m_readsSinceDeadlineCheck = 0;
    NowFunction m_now;
};

} // namespace kivora
