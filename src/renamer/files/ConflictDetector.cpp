#include "renamer/files/ConflictDetector.h"

#include "renamer/naming/ReleaseNameTags.h"

#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <fcntl.h>
#include <sys/stat.h>

using namespace Qt::Literals::StringLiterals;

namespace kivora {

namespace {

template<class E>
using Families = QList<std::pair<QStringList, E>>;

template<class E>
std::optional<E> firstFamily(const QStringList &tokens, const Families<E> &families)
{
    for (const auto &[members, value] : families)
        for (const QString &token : members)
            if (tokens.contains(token))
                return value;
    return std::nullopt;
}

// Whether the values differ, an unknown one counting as a value of its own.
template<class T>
bool varies(const QList<T> &values)
{
    for (const T &value : values)
        if (!(value == values.first()))
            return true;
    return false;
}

QDateTime orDistantPast(const QDateTime &date)
{
    static const QDateTime distantPast(QDate(1, 1, 1), QTime(0, 0), Qt::UTC);
    return date.isValid() ? date : distantPast;
}

QDateTime fromTimespec(const struct statx_timestamp &time)
{
    return QDateTime::fromMSecsSinceEpoch(time.tv_sec * 1000 + time.tv_nsec / 1'000'000, Qt::UTC);
}

} // namespace

QList<DifferenceType> ConflictGroup::differencesOf(const QList<ConflictingFile> &files)
{
    QList<DifferenceType> differences;
    if (files.size() < 2)
        return differences;
    auto collect = [&](auto member) {
        QList<std::decay_t<decltype(files.first().metadata.*member)>> values;
        for (const ConflictingFile &file : files)
            values.append(file.metadata.*member);
        return values;
    };
    if (varies(collect(&FileMetadata::quality)))
        differences.append(DifferenceType::quality);

    QList<qint64> known;
    for (const ConflictingFile &file : files)
        if (file.metadata.sizeKnown)
            known.append(file.metadata.size);
    if (!known.isEmpty()) {
        const auto [smallest, largest] = std::minmax_element(known.cbegin(), known.cend());
        if (*smallest > 0 && double(*largest - *smallest) / double(*smallest) > 0.1)
            differences.append(DifferenceType::fileSize);
    }

    // Whole days between the earliest and the latest, so 47 hours is one day.
    QList<QDateTime> created;
    for (const ConflictingFile &file : files)
        created.append(orDistantPast(file.metadata.creationDate));
    const auto [earliest, latest] = std::minmax_element(created.cbegin(), created.cend());
    if (earliest->secsTo(*latest) / (24 * 60 * 60) > 1)
        differences.append(DifferenceType::creationDate);

    if (varies(collect(&FileMetadata::source)))
        differences.append(DifferenceType::source);
    if (varies(collect(&FileMetadata::codec)))
        differences.append(DifferenceType::codec);
    if (varies(collect(&FileMetadata::resolution)))
        differences.append(DifferenceType::resolution);
    return differences;
}

std::optional<VideoQuality> detectQuality(const QString &name)
{
    static const Families<VideoQuality> families {
        {{u"2160p"_s, u"4k"_s, u"uhd"_s}, VideoQuality::uhd2160},
        {{u"4320p"_s, u"8k"_s}, VideoQuality::uhd4320},
        {{u"1080p"_s, u"1080i"_s}, VideoQuality::hd1080},
        {{u"720p"_s, u"720i"_s}, VideoQuality::hd720},
        {{u"480p"_s, u"480i"_s, u"576p"_s, u"576i"_s, u"sd"_s}, VideoQuality::sd}};
    return firstFamily(ReleaseNameTags::tokens(name), families);
}

std::optional<VideoSource> detectSource(const QString &name)
{
    static const Families<VideoSource> families {
        {{u"bluray"_s, u"blu-ray"_s, u"brrip"_s, u"bdrip"_s}, VideoSource::bluray},
        {{u"web-dl"_s, u"webdl"_s}, VideoSource::webdl},
        {{u"webrip"_s, u"web-rip"_s}, VideoSource::webrip},
        {{u"hdtv"_s}, VideoSource::hdtv},
        {{u"dvdrip"_s, u"dvd"_s}, VideoSource::dvd},
        {{u"telesync"_s, u"hdts"_s, u"ts"_s}, VideoSource::telesync},
        {{u"cam"_s, u"camrip"_s, u"hdcam"_s}, VideoSource::cam}};
    QStringList tokens = ReleaseNameTags::tokens(name);
    // A trailing "ts" is the container's extension, not a telesync.
    if (!tokens.isEmpty() && tokens.last() == u"ts"_s)
        tokens.removeLast();
    return firstFamily(tokens, families);
}

std::optional<VideoCodec> detectCodec(const QString &name)
{
    static const Families<VideoCodec> families {
        {{u"h265"_s, u"hevc"_s, u"x265"_s}, VideoCodec::h265},
        {{u"h264"_s, u"avc"_s, u"x264"_s}, VideoCodec::h264},
        {{u"av1"_s}, VideoCodec::av1},
        {{u"vp9"_s}, VideoCodec::vp9},
        {{u"mpeg2"_s}, VideoCodec::mpeg2}};
    for (const auto &[texts, codec] : families)
        for (const QString &text : texts)
            if (name.contains(text))
                return codec;
    return std::nullopt;
}

FileMetadata FileMetadata::read(const QString &path)
{
    FileMetadata metadata;
    struct statx info
    {
    };
    if (::statx(AT_FDCWD, QFile::encodeName(path).constData(), 0,
                STATX_SIZE | STATX_MTIME | STATX_BTIME, &info)
        == 0) {
        if (info.stx_mask & STATX_SIZE) {
            metadata.size = qint64(info.stx_size);
            metadata.sizeKnown = true;
        }
        if (info.stx_mask & STATX_BTIME)
            metadata.creationDate = fromTimespec(info.stx_btime);
        if (info.stx_mask & STATX_MTIME)
            metadata.modificationDate = fromTimespec(info.stx_mtime);
    }
    const QString name = QFileInfo(path).fileName().toLower();
    metadata.quality = detectQuality(name);
    metadata.source = detectSource(name);
    metadata.codec = detectCodec(name);
    static const QRegularExpression frameSize(u"(\\d{3,4}x\\d{3,4})"_s,
                                              QRegularExpression::CaseInsensitiveOption);
    if (const auto match = frameSize.match(name); match.hasMatch())
        metadata.resolution = match.captured(1);
    return metadata;
}

int ConflictGroup::severityRank() const
{
    const qsizetype count = files.size();
    return count > 10 ? 3 : count >= 6 ? 2 : count >= 3 ? 1 : 0;
}

void ConflictDetector::detectConflicts(const QList<RenamerResult> &results)
{
    // Grouped in input order, so that groups of equal rank keep a stable order.
    QList<ConflictGroup> groups;
    QHash<QString, qsizetype> groupOfKey;
    for (const RenamerResult &result : results) {
        const QString name = result.newURL.fileName();
        const qsizetype dot = name.lastIndexOf(u'.');
        const QString key = dot < 0 ? name : name.left(dot);
        auto found = groupOfKey.find(key);
        if (found == groupOfKey.end()) {
            found = groupOfKey.insert(key, groups.size());
            groups.append({QUuid::createUuid(), key, {}, {}});
        }
        groups[*found].files.append({QUuid::createUuid(), result.originalURL, result,
                                     FileMetadata::read(result.originalURL.toLocalFile())});
    }
    QList<ConflictGroup> conflicts;
    int total = 0;
    for (ConflictGroup &group : groups) {
        if (group.files.size() < 2)
            continue;
        group.differences = ConflictGroup::differencesOf(group.files);
        total += int(group.files.size());
        conflicts.append(std::move(group));
    }
    std::stable_sort(conflicts.begin(), conflicts.end(),
                     [](const ConflictGroup &a, const ConflictGroup &b) {
                         return a.severityRank() > b.severityRank();
                     });
    m_conflicts = std::move(conflicts);
    m_totalFiles = total;
    emit conflictsChanged();
}

void ConflictDetector::clear()
{
    m_conflicts.clear();
    m_totalFiles = 0;
    emit conflictsChanged();
}

} // namespace kivora
