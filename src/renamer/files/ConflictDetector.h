#pragma once

#include "core/Json.h"
#include "renamer/RenamerResult.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QUuid>

#include <array>
#include <optional>

namespace kivora {

enum class VideoQuality { sd, hd720, hd1080, uhd2160, uhd4320 };
enum class VideoSource { bluray, webdl, webrip, hdtv, dvd, cam, telesync };
enum class VideoCodec { h264, h265, av1, vp9, mpeg2 };

constexpr auto jsonRawValues(VideoQuality)
{
    return std::array {json::RawValue {VideoQuality::sd, u"SD"},
                       json::RawValue {VideoQuality::hd720, u"720p"},
                       json::RawValue {VideoQuality::hd1080, u"1080p"},
                       json::RawValue {VideoQuality::uhd2160, u"4K"},
                       json::RawValue {VideoQuality::uhd4320, u"8K"}};
}
constexpr auto jsonRawValues(VideoSource)
{
    return std::array {json::RawValue {VideoSource::bluray, u"BluRay"},
                       json::RawValue {VideoSource::webdl, u"WEB-DL"},
                       json::RawValue {VideoSource::webrip, u"WEBRip"},
                       json::RawValue {VideoSource::hdtv, u"HDTV"},
                       json::RawValue {VideoSource::dvd, u"DVD"},
                       json::RawValue {VideoSource::cam, u"CAM"},
                       json::RawValue {VideoSource::telesync, u"TS"}};
}
constexpr auto jsonRawValues(VideoCodec)
{
    return std::array {
        json::RawValue {VideoCodec::h264, u"H.264"}, json::RawValue {VideoCodec::h265, u"H.265"},
        json::RawValue {VideoCodec::av1, u"AV1"}, json::RawValue {VideoCodec::vp9, u"VP9"},
        json::RawValue {VideoCodec::mpeg2, u"MPEG-2"}};
}

// Detectors over a lower-cased file name.
std::optional<VideoQuality> detectQuality(const QString &name);
std::optional<VideoSource> detectSource(const QString &name);
std::optional<VideoCodec> detectCodec(const QString &name);

struct FileMetadata
{
    qint64 size = 0;
    bool sizeKnown = false;
    // Unknown dates are left invalid and count as the distant past.
    QDateTime creationDate;
    QDateTime modificationDate;
    std::optional<VideoQuality> quality;
    std::optional<VideoSource> source;
    std::optional<VideoCodec> codec;
    std::optional<QString> resolution; // "1920x1080" as the name writes it

    bool operator==(const FileMetadata &) const = default;

    static FileMetadata read(const QString &path);
};

struct ConflictingFile
{
    QUuid id;
    QUrl url;
    RenamerResult result;
    FileMetadata metadata;
};

// One respect in which the files of a group differ.
enum class DifferenceType { quality, fileSize, creationDate, source, codec, resolution };

struct ConflictGroup
{
    QUuid id;
    QString targetName; // the shared new name without its extension
    QList<ConflictingFile> files;
    QList<DifferenceType> differences;

    int severityRank() const;
    // The respects in which the files differ, in a fixed order.
    static QList<DifferenceType> differencesOf(const QList<ConflictingFile> &files);
};

// Finds the files of a batch that would get the same new name, and how they differ.
class ConflictDetector : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    const QList<ConflictGroup> &conflicts() const { return m_conflicts; }
    bool hasConflicts() const { return !m_conflicts.isEmpty(); }
    int totalConflictingFiles() const { return m_totalFiles; }

    void detectConflicts(const QList<RenamerResult> &results);
    void clear();

signals:
    void conflictsChanged();

private:
    QList<ConflictGroup> m_conflicts;
    int m_totalFiles = 0;
};

} // namespace kivora
