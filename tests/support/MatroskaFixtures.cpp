#include "support/MatroskaFixtures.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QtEndian>

#include <bit>
#include <cstdio>

namespace kivora::test {

QByteArray ebmlID(quint32 id)
{
    QByteArray bytes;
    for (int shift = 24; shift >= 0; shift -= 8) {
        if (id >> shift || !bytes.isEmpty() || shift == 0)
            bytes.append(char((id >> shift) & 0xFF));
    }
    return bytes;
}

QByteArray ebmlSize(qint64 size)
{
    int length = 1;
    while (quint64(size) >= (quint64(1) << (7 * length)) - 1)
        ++length;
    QByteArray bytes(length, '\0');
    quint64 value = quint64(size);
    for (int i = length - 1; i >= 0; --i) {
        bytes[i] = char(value & 0xFF);
        value >>= 8;
    }
    bytes[0] = char(quint8(bytes[0]) | (0x80 >> (length - 1)));
    return bytes;
}

QByteArray element(quint32 id, const QByteArray &payload)
{
    return ebmlID(id) + ebmlSize(payload.size()) + payload;
}

QByteArray unknownSizeElement(quint32 id, const QByteArray &payload)
{
    return ebmlID(id) + QByteArray::fromHex("01FFFFFFFFFFFFFF") + payload;
}

QByteArray uintElement(quint32 id, quint64 value)
{
    QByteArray bytes;
    do {
        bytes.prepend(char(value & 0xFF));
        value >>= 8;
    } while (value);
    return element(id, bytes);
}

QByteArray floatElement(quint32 id, double value)
{
    char bytes[8];
    qToBigEndian(std::bit_cast<quint64>(value), bytes);
    return element(id, QByteArray(bytes, 8));
}

QByteArray stringElement(quint32 id, const QByteArray &text)
{
    return element(id, text);
}

QByteArray matroskaFile(const QByteArray &segmentPayload, bool unknownSegmentSize)
{
    const QByteArray header = element(0x1A45DFA3, stringElement(0x4282, "matroska"));
    const QByteArray segment = unknownSegmentSize ? unknownSizeElement(0x18538067, segmentPayload)
                                                  : element(0x18538067, segmentPayload);
    return header + segment;
}

QByteArray audioTrackEntry(qint64 number, const QByteArray &codecID, const QByteArray &extra)
{
    return element(0x1654AE6B,
                   element(0xAE,
                           uintElement(0xD7, quint64(number)) + uintElement(0x83, 2)
                               + stringElement(0x86, codecID) + extra));
}

QByteArray padding(qint64 length)
{
    const qint64 value = length - 5;
    QByteArray header = ebmlID(0xEC);
    header.append(char(0x10 | ((value >> 24) & 0x0F)));
    header.append(char((value >> 16) & 0xFF));
    header.append(char((value >> 8) & 0xFF));
    header.append(char(value & 0xFF));
    return header + QByteArray(value, '\0');
}

QByteArray blockData(qint64 track, quint8 flags, const QByteArray &body)
{
    return ebmlSize(track) + QByteArray(2, '\0') + char(flags) + body;
}

bool runTool(const QString &program, const QStringList &arguments, QByteArray *output,
             int highestSuccessCode)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() > highestSuccessCode) {
        std::fprintf(stderr, "%s failed: %s\n", qPrintable(program),
                     process.readAllStandardError().constData());
        return false;
    }
    if (output)
        *output = process.readAllStandardOutput();
    return true;
}

bool ffmpeg(const QStringList &arguments)
{
    return runTool(QStringLiteral("ffmpeg"),
                   QStringList {QStringLiteral("-nostdin"), QStringLiteral("-hide_banner"),
                                QStringLiteral("-loglevel"), QStringLiteral("error"),
                                QStringLiteral("-y")}
                       + arguments);
}

bool mkvmerge(const QStringList &arguments)
{
    return runTool(QStringLiteral("mkvmerge"), QStringList {QStringLiteral("-q")} + arguments,
                   nullptr, 1);
}

QJsonObject identify(const QString &path)
{
    QByteArray output;
    if (!runTool(QStringLiteral("mkvmerge"), {QStringLiteral("-J"), path}, &output, 1))
        return {};
    return QJsonDocument::fromJson(output).object();
}

QStringList temporaryLeftovers()
{
    return QDir(QDir::tempPath()).entryList({QStringLiteral("kivo_*")}, QDir::Files);
}

bool encodeAudio(const QString &output, const QString &source, const QString &codec,
                 const QString &bitrate, int seconds, const QStringList &extra)
{
    return ffmpeg(QStringList {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                               source, QStringLiteral("-t"), QString::number(seconds),
                               QStringLiteral("-c:a"), codec, QStringLiteral("-b:a"), bitrate}
                  + extra + QStringList {output});
}

bool silentMatroska(const QString &output, const QString &seconds)
{
    return ffmpeg({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                   QStringLiteral("anullsrc=r=8000:cl=mono"), QStringLiteral("-t"), seconds,
                   QStringLiteral("-c:a"), QStringLiteral("pcm_u8"), output});
}

QString makeMixedMatroska(const QString &folder)
{
    const QDir dir(folder);
    const QString tone = dir.filePath(QStringLiteral("tone.m4a"));
    const QString quiet = dir.filePath(QStringLiteral("quiet.ac3"));
    const QString picture = dir.filePath(QStringLiteral("picture.mkv"));
    const QString subtitles = dir.filePath(QStringLiteral("lines.srt"));
    const QString mixed = dir.filePath(QStringLiteral("mixed.mkv"));
    QFile srt(subtitles);
    if (!srt.open(QIODevice::WriteOnly)
        || srt.write("1\n00:00:00,500 --> 00:00:01,500\nHello\n") < 0)
        return {};
    srt.close();
    const bool made = encodeAudio(tone, QStringLiteral("sine=frequency=440"), QStringLiteral("aac"),
                                  QStringLiteral("48k"))
        && encodeAudio(quiet, QStringLiteral("anullsrc=r=48000:cl=5.1"), QStringLiteral("ac3"),
                       QStringLiteral("96k"))
        && ffmpeg({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                   QStringLiteral("testsrc=size=64x48:rate=10"), QStringLiteral("-t"),
                   QStringLiteral("3"), QStringLiteral("-c:v"), QStringLiteral("mpeg4"), picture})
        && mkvmerge({QStringLiteral("-o"), mixed, QStringLiteral("--cluster-length"),
                     QStringLiteral("500ms"), QStringLiteral("--language"), QStringLiteral("0:und"),
                     picture, QStringLiteral("--language"), QStringLiteral("0:jpn"), tone,
                     QStringLiteral("--language"), QStringLiteral("0:pt-BR"), quiet,
                     QStringLiteral("--language"), QStringLiteral("0:ger"), subtitles});
    return made ? mixed : QString();
}

} // namespace kivora::test
