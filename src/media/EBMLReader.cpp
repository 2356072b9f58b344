#include "media/EBMLReader.h"

#include "core/text/StrictParsing.h"

#include <QFile>

#include <bit>
#include <cstring>

namespace kivora {

namespace {

// A file read through a small read-ahead window. The walkers read element headers one or two
// bytes at a time and search for Clusters byte by byte; without the window each of those would
// be a system call. Large reads (frames, code-private data) bypass it.
class FileSource final : public EBMLReader::Source
{
public:
    explicit FileSource(const QString &path)
        : m_file(path)
    { }

    bool open() { return m_file.open(QIODevice::ReadOnly | QIODevice::Unbuffered); }

    qint64 readAt(qint64 offset, char *buffer, qint64 count) override
    {
        if (count > kSmallRead)
            return readDirect(offset, buffer, count);
        const bool hit = m_windowStart >= 0 && offset >= m_windowStart
            && offset - m_windowStart + count <= m_window.size();
        if (!hit) {
            m_window.resize(kWindowSize);
            const qint64 got = readDirect(offset, m_window.data(), kWindowSize);
            if (got < 0) {
                m_windowStart = -1;
                m_window.clear();
                return -1;
            }
            m_window.resize(got);
            m_windowStart = offset;
        }
        const qint64 available = m_window.size() - (offset - m_windowStart);
        const qint64 n = std::min(count, available);
        std::memcpy(buffer, m_window.constData() + (offset - m_windowStart), size_t(n));
        return n;
    }

    void close() override { m_file.close(); }

private:
    static constexpr qint64 kSmallRead = 4096;
    static constexpr qint64 kWindowSize = 64 * 1024;

    qint64 readDirect(qint64 offset, char *buffer, qint64 count)
    {
        if (!m_file.isOpen() || offset < 0)
            return -1;
        if (m_file.pos() != offset && !m_file.seek(offset))
            return -1;
        return m_file.read(buffer, count);
    }

    QFile m_file;
    QByteArray m_window;
    qint64 m_windowStart = -1;
};

class MemorySource final : public EBMLReader::Source
{
public:
    explicit MemorySource(QByteArray data)
        : m_data(std::move(data))
    { }

    qint64 readAt(qint64 offset, char *buffer, qint64 count) override
    {
        if (offset < 0 || count < 0)
            return -1;
        if (offset >= m_data.size())
            return 0;
        const qint64 n = std::min(count, m_data.size() - offset);
        std::memcpy(buffer, m_data.constData() + offset, size_t(n));
        return n;
    }

private:
    QByteArray m_data;
};

} // namespace

EBMLReader::EBMLReader(std::unique_ptr<Source> source, Deadline deadline, NowFunction now)
    : m_source(std::move(source))
    , m_deadline(deadline)
    , m_now(std::move(now))
{ }

EBMLReader::~EBMLReader()
{
    close();
}

std::unique_ptr<EBMLReader> EBMLReader::openFile(const QString &path, Deadline deadline)
{
    auto source = std::make_unique<FileSource>(path);
    if (!source->open())
        return nullptr;
    return std::make_unique<EBMLReader>(std::move(source), deadline);
}

std::unique_ptr<EBMLReader> EBMLReader::fromData(QByteArray data, Deadline deadline,
                                                 NowFunction now)
{
    return std::make_unique<EBMLReader>(std::make_unique<MemorySource>(std::move(data)), deadline,
                                        std::move(now));
}

bool EBMLReader::readRaw(char *buffer, qint64 count)
{
    if (m_ioFailed || !m_source)
        return false;
    // A position this close to the end of the offset range can only be past the end of the data.
    if (m_position > std::numeric_limits<qint64>::max() - count)
        return false;
    const qint64 got = m_source->readAt(m_position, buffer, count);
    if (got < 0) {
        m_ioFailed = true;
        return false;
    }
    if (got < count)
        return false;
    m_position += count;
    return true;
}

std::optional<QByteArray> EBMLReader::readBytes(qint64 count)
{
    if (count <= 0)
        return QByteArray();
    if (count > maxReadSize || m_ioFailed)
        return std::nullopt;
    QByteArray data(count, Qt::Uninitialized);
    if (!readRaw(data.data(), count))
        return std::nullopt;
    return data;
}

std::optional<quint8> EBMLReader::readByte()
{
    char byte = 0;
    if (!readRaw(&byte, 1))
        return std::nullopt;
    return quint8(byte);
}

std::optional<quint32> EBMLReader::readElementID()
{
    const auto first = readByte();
    if (!first)
        return std::nullopt;
    const quint8 b0 = *first;
    if (b0 >= 0x80)
        return b0;
    if (b0 < 0x10)
        return std::nullopt;
    const int more = b0 >= 0x40 ? 1 : b0 >= 0x20 ? 2 : 3;
    char rest[3];
    if (!readRaw(rest, more))
        return std::nullopt;
    quint32 id = b0;
    for (int i = 0; i < more; ++i)
        id = (id << 8) | quint8(rest[i]);
    return id;
}

std::optional<std::pair<quint64, int>> EBMLReader::readVint()
{
    const auto first = readByte();
    if (!first || *first == 0)
        return std::nullopt;
    const quint8 b0 = *first;
    const int length = std::countl_zero(b0) + 1;
    quint64 value = b0 & (0xFFu >> length);
    if (length > 1) {
        char rest[7];
        if (!readRaw(rest, length - 1))
            return std::nullopt;
        for (int i = 0; i < length - 1; ++i)
            value = (value << 8) | quint8(rest[i]);
    }
    return std::pair {value, length};
}

std::optional<qint64> EBMLReader::readElementSize()
{
    const auto vint = readVint();
    if (!vint)
        return std::nullopt;
    const auto [value, length] = *vint;
    const quint64 allOnes = (quint64(1) << (7 * length)) - 1;
    if (value == allOnes)
        return unknownSize;
    return qint64(value); // at most 2^56 - 2, always fits
}

std::optional<qint64> EBMLReader::readSignedVINT()
{
    const auto vint = readVint();
    if (!vint)
        return std::nullopt;
    const auto [value, length] = *vint;
    const qint64 bias = (qint64(1) << (7 * length - 1)) - 1;
    return qint64(value) - bias;
}

std::optional<quint64> EBMLReader::readUInt(qint64 size)
{
    if (size < 1 || size > 8)
        return std::nullopt;
    char bytes[8];
    if (!readRaw(bytes, size))
        return std::nullopt;
    quint64 value = 0;
    for (qint64 i = 0; i < size; ++i)
        value = (value << 8) | quint8(bytes[i]);
    return value;
}

std::optional<double> EBMLReader::readFloat(qint64 size)
{
    if (size != 4 && size != 8)
        return std::nullopt;
    const auto bits = readUInt(size);
    if (!bits)
        return std::nullopt;
    if (size == 4)
        return double(std::bit_cast<float>(quint32(*bits)));
    return std::bit_cast<double>(*bits);
}

std::optional<QString> EBMLReader::readString(qint64 size)
{
    if (size <= 0)
        return QString();
    if (size > maxStringSize) {
        skip(size);
        return std::nullopt;
    }
    auto bytes = readBytes(size);
    if (!bytes)
        return std::nullopt;
    const qsizetype zero = bytes->indexOf('\0');
    if (zero >= 0)
        bytes->truncate(zero);
    return text::decodeUtf8(*bytes);
}

bool EBMLReader::seek(qint64 offset)
{
    if (m_ioFailed)
        return false;
    // Offsets are positions in a file; a negative one is the only seek a file refuses before
    // any read (seeking past the end is allowed and simply makes the next read come up short).
    if (offset < 0 || !m_source) {
        m_ioFailed = true;
        return false;
    }
    m_position = offset;
    return true;
}

void EBMLReader::skip(qint64 size)
{
    if (size == 0)
        return;
    qint64 target = 0;
    if (__builtin_add_overflow(m_position, size, &target)) {
        m_ioFailed = true;
        return;
    }
    seek(target);
}

bool EBMLReader::checkDeadline()
{
    if (!m_deadline)
        return false;
    if (m_hitDeadline)
        return true;
    if ((m_readsSinceDeadlineCheck & 0xFF) != 0) {
        ++m_readsSinceDeadlineCheck;
        return false;
    }
    const auto now = m_now ? m_now() : Clock::now();
    if (now >= *m_deadline)
        m_hitDeadline = true;
    ++m_readsSinceDeadlineCheck;
    return m_hitDeadline;
}

void EBMLReader::close()
{
    if (m_source) {
        m_source->close();
        m_source.reset();
    }
}

} // namespace kivora
