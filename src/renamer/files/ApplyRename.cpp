#include "renamer/files/ApplyRename.h"

#include "core/AppLogger.h"
#include "core/models/CopyDetection.h"
#include "core/settings/KivoSettingsStore.h"
#include "core/text/LanguageCodes.h"
#include "media/AudioLanguageMatch.h"
#include "media/MatroskaTrackParser.h"
#include "renamer/RenamerError.h"
#include "renamer/files/ConflictDetector.h"
#include "renamer/files/MediaFileKinds.h"

#include <QCoro/QCoroFuture>
#include <QDir>
#include <QFileInfo>
#include <QtConcurrent>

#include <exception>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace kivora {

namespace ApplyRename {

QString sanitizedPathComponents(const QString &path)
{
    if (path.isEmpty() || path == u"/"_s)
        return path;
    const bool absolute = path.startsWith(u'/');
    QStringList cleaned;
    for (const QString &component : path.split(u'/', Qt::SkipEmptyParts)) {
        QString text = component.trimmed();
        for (const QChar c : u":\\?%*|\"<>"_s)
            text.replace(c, u'_');
        while (text.contains(u"  "_s))
            text.replace(u"  "_s, u" "_s);
        const bool hasLetterOrDigit =
            std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.isLetterOrNumber(); });
        cleaned.append(hasLetterOrDigit ? text : u"Untitled"_s);
    }
    return (absolute ? u"/"_s : QString()) + cleaned.join(u'/');
}

std::optional<QString> existingBasePath(const QString &path, const QString &scopeRoot)
{
    QString root = scopeRoot;
    while (root.endsWith(u'/'))
        root.chop(1);
    if (!root.isEmpty() && (path == root || path.startsWith(root + u'/')))
        return root;
    QString remainder = path;
    for (;;) {
        while (remainder.endsWith(u'/'))
            remainder.chop(1);
        if (remainder.isEmpty())
            return std::nullopt;
        if (QFileInfo(remainder).isDir())
            return remainder;
        const qsizetype slash = remainder.lastIndexOf(u'/');
        if (slash < 0)
            return std::nullopt;
        remainder.truncate(slash);
    }
}

namespace {

// `path` up to its first ".." component. A name made of outside text (a title) can be "..";
// taken as an existing folder it would lead out of the library, so it is never part of the base
// and is cleaned like any folder still to be made.
QString beforeParentComponents(const QString &path)
{
    qsizetype length = 0;
    for (const QString &component : path.split(u'/')) {
        if (component == u".."_s)
            return path.left(std::max<qsizetype>(0, length - 1));
        length += component.size() + 1;
    }
    return path;
}

} // namespace

QString sanitizedDirectoryPath(const QString &path, const QString &scopeRoot)
{
    if (path.isEmpty() || path == u"/"_s)
        return path;
    const std::optional<QString> base =
        existingBasePath(beforeParentComponents(path), scopeRoot);
    if (!base)
        return sanitizedPathComponents(path);
    QString rest = path.mid(base->size());
    while (rest.startsWith(u'/'))
        rest.remove(0, 1);
    while (rest.endsWith(u'/'))
        rest.chop(1);
    if (rest.isEmpty())
        return *base;
    return *base + sanitizedPathComponents(u"/"_s + rest);
}

namespace {

QString nameOf(const QString &path)
{
    return QFileInfo(path).fileName();
}

// lstat, so that a link whose target is gone still counts as something in the way.
bool itemExists(const QString &path)
{
    struct stat info
    {
    };
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0;
}

std::optional<qint64> sizeOf(const QString &path)
{
    struct stat info
    {
    };
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    return qint64(info.st_size);
}

struct CopyFacts
{
    std::optional<qint64> size;
    std::optional<MediaFileKinds::TrackSummary> tracks;
};

CopyFacts factsOf(const QString &path)
{
    CopyFacts facts;
    facts.size = sizeOf(path);
    if (MediaFileKinds::extensionOf(path) == u"mkv"_s) {
        if (const auto list = MatroskaTrackParser::tracks(path))
            facts.tracks = MediaFileKinds::trackSummary(*list);
    }
    return facts;
}

std::optional<int> tierOf(const CopyFacts &facts, const QString &name)
{
    if (facts.tracks && facts.tracks->videoWidth && *facts.tracks->videoWidth > 0) {
        const qint64 width = *facts.tracks->videoWidth;
        if (width < 1200)
            return 1;
        if (width < 1700)
            return 2;
        if (width < 3600)
            return 3;
        return 4;
    }
    switch (const auto quality = detectQuality(name.toLower());
            quality.value_or(VideoQuality::sd)) {
    case VideoQuality::sd:
        return quality ? std::optional(1) : std::nullopt;
    case VideoQuality::hd720:
        return 2;
    case VideoQuality::hd1080:
        return 3;
    case VideoQuality::uhd2160:
        return 4;
    case VideoQuality::uhd4320:
        return 5;
    }
    return std::nullopt;
}

std::optional<int> sourceRankOf(const QString &name)
{
    const auto source = detectSource(name.toLower());
    if (!source)
        return std::nullopt;
    switch (*source) {
    case VideoSource::bluray:
        return 7;
    case VideoSource::webdl:
        return 6;
    case VideoSource::webrip:
        return 5;
    case VideoSource::hdtv:
        return 4;
    case VideoSource::dvd:
        return 3;
    case VideoSource::telesync:
        return 2;
    case VideoSource::cam:
        return 1;
    }
    return std::nullopt;
}

RenamerError unreadableSize(const QString &name)
{
    return RenamerError::fileNotProcessable(
        u"Cannot read the size of %1, refusing to delete either file"_s.arg(name));
}

// True when the incoming copy should replace the existing one; throws when it cannot be told.
bool incomingWins(const QString &incoming, const QString &incomingName, const QString &existing,
                  const std::optional<QString> &preferredAudioLanguage)
{
    const CopyFacts in = factsOf(incoming);
    const CopyFacts out = factsOf(existing);
    const QString existingName = nameOf(existing);

    // An empty or unreadable download is never better than the library's copy, whatever its
    // name claims: a cut-off "2160p" file must not send a complete copy to the Trash.
    if (!in.size)
        throw unreadableSize(incomingName);
    if (*in.size == 0) {
        if (!out.size)
            throw unreadableSize(existingName);
        if (*out.size == 0)
            throw RenamerError::fileNotProcessable(
                u"Both source and destination files are empty (0 bytes) — refusing to delete either"_s);
        return false;
    }

    if (preferredAudioLanguage) {
        const QString code = normalizedLanguageCode(*preferredAudioLanguage);
        const auto languagesOf = [](const CopyFacts &facts) -> std::optional<QStringList> {
            if (!facts.tracks)
                return std::nullopt;
            return facts.tracks->audioLanguages;
        };
        const std::optional<bool> inHas = audioHasLanguage(code, languagesOf(in));
        const std::optional<bool> outHas = audioHasLanguage(code, languagesOf(out));
        if (inHas && outHas && *inHas != *outHas)
            return *inHas;
    }

    const std::optional<int> inTier = tierOf(in, incomingName);
    const std::optional<int> outTier = tierOf(out, existingName);
    if (inTier && outTier && *inTier != *outTier)
        return *inTier > *outTier;

    const std::optional<int> inRank = sourceRankOf(incomingName);
    const std::optional<int> outRank = sourceRankOf(existingName);
    if (inRank && outRank && *inRank != *outRank)
        return *inRank > *outRank;

    if (!out.size)
        throw unreadableSize(existingName);
    return *in.size > *out.size;
}

QString describe(const std::exception &error)
{
    if (const auto *file = dynamic_cast<const FileOperationError *>(&error))
        return file->description();
    if (const auto *renamer = dynamic_cast<const RenamerError *>(&error))
        return renamer->errorDescription();
    return QString::fromLocal8Bit(error.what());
}

// A move or replacement failed: tell a missing permission, a file someone else placed, and a
// download that is gone apart from a plain failure.
QString afterFailedMove(const Placement &placement, const QString &incoming,
                        const QString &destination, const FileOperationError &error)
{
    const QString folder = QFileInfo(destination).absolutePath();
    if (::access(QFile::encodeName(folder).constData(), W_OK) != 0 && errno == EACCES)
        throw RenamerError::permissionRequired(placement.grantUrl);
    const ExternalMoveOutcome outcome =
        ExternalMoveOutcome::decide(incoming, destination, placement.season, placement.episode);
    const QString sourceName = nameOf(placement.source);
    switch (outcome.kind) {
    case ExternalMoveOutcome::Kind::landed:
        if (outcome.landedAt != destination)
            AppLogger::shared().info(
                u"applyRename: '%1' was imported by another process as '%2' — adopting that path"_s
                    .arg(sourceName, nameOf(outcome.landedAt)));
        return outcome.landedAt;
    case ExternalMoveOutcome::Kind::vanished:
        AppLogger::shared().error(
            u"applyRename: '%1' disappeared before it could be moved and nothing arrived in '%2' — the download was deleted, not imported"_s
                .arg(sourceName, QFileInfo(folder).fileName()));
        throw RenamerError::sourceDeletedBeforeMove(sourceName);
    case ExternalMoveOutcome::Kind::sourceStillPresent:
        break;
    }
    throw error;
}

} // namespace

QString placeFile(const Placement &placement, FileOperations &files)
{
    if (!QDir().mkpath(placement.targetFolder))
        throw FileOperationError(
            u"The folder “%1” could not be created."_s.arg(placement.targetFolder));

    const QString destinationFolder = QDir::cleanPath(placement.destinationFolder);
    QString destination = destinationFolder + u'/' + placement.newFileName;
    const QString sourceName = nameOf(placement.source);

    QString incoming = placement.source;
    if (const std::optional<QString> other =
            HardLinkedImport::otherName(placement.source, destinationFolder)) {
        bool keepOther = true;
        bool trashedOwnName = false;
        const QString sourceFolder = QFileInfo(placement.source).absolutePath();
        if (placement.isReconciler || isSameFileOnDisk(sourceFolder, destinationFolder)) {
            if (isSameFileOnDisk(*other, placement.source)) {
                files.moveToTrash(placement.source);
                trashedOwnName = true;
            } else {
                keepOther = false;
            }
        }
        if (keepOther) {
            incoming = *other;
            AppLogger::shared().info(
                u"applyRename: '%1' is already in the library as '%2' (a hard link), so that copy is the one renamed%3"_s
                    .arg(sourceName, nameOf(*other),
                         trashedOwnName ? u" and the extra name went to the Trash"_s
                                        : u" and the release keeps seeding"_s));
            if (QDir::cleanPath(incoming) == destination)
                return destination;
        }
    }

    if (CaseOnlyRename::isCaseOnlyChange(incoming, destination))
        return CaseOnlyRename::renameViaTemporaryName(incoming, destination, files);

    std::optional<QString> existing;
    if (itemExists(destination))
        existing = destination;
    else if (placement.isAutomatic)
        existing = findSiblingCopy(placement.newFileName, destinationFolder, incoming);

    try {
        if (existing && placement.policy == DuplicateFileHandlingPolicy::keepBoth) {
            const QFileInfo info(destination);
            const QString base = info.completeBaseName();
            const QString extension = info.suffix();
            for (int n = 2;; ++n) {
                const QString candidate =
                    u"%1/%2 (%3).%4"_s.arg(destinationFolder, base, QString::number(n), extension);
                if (!itemExists(candidate)) {
                    destination = candidate;
                    break;
                }
            }
        } else if (existing) {
            const bool replace = placement.policy == DuplicateFileHandlingPolicy::alwaysReplace
                || incomingWins(incoming, sourceName, *existing, placement.preferredAudioLanguage);
            if (replace)
                return StagedSwap::replace(*existing, incoming, destination, files);
            files.moveToTrash(incoming);
            try {
                return CaseOnlyRename::move(*existing, destination, files);
            } catch (const std::exception &error) {
                AppLogger::shared().warning(
                    u"Keep Best kept '%1' but could not rename it to '%2': %3"_s.arg(
                        nameOf(*existing), nameOf(destination), describe(error)));
                return *existing;
            }
        }
        files.move(incoming, destination);
        return destination;
    } catch (const FileOperationError &error) {
        return afterFailedMove(placement, incoming, destination, error);
    }
}

} // namespace ApplyRename

namespace {

QString folderOf(const QString &path)
{
    return QFileInfo(path).absolutePath();
}

} // namespace

QCoro::Task<QUrl> applyRename(RenamerResult result, DuplicateFileHandlingPolicy policy,
                              bool isAutomatic, std::optional<QString> preferredAudioLanguage,
                              bool isReconciler, KivoSettingsStore *settings,
                              std::shared_ptr<FileOperations> files)
{
    const QString source = result.originalURL.toLocalFile();
    const QString sourceName = QFileInfo(source).fileName();
    const QUrl grantUrl = result.destinationScopedURL.value_or(result.securityScopedURL);

    // Linux needs no grant to open a folder, so only the store's own bookkeeping is paired here.
    const QUrl sourceFolder = QUrl::fromLocalFile(folderOf(source));
    const bool sourceCovered = settings && settings->accessCoveringFolder(sourceFolder, false);
    QString reached = folderOf(result.newURL.toLocalFile());
    while (!QFileInfo::exists(reached)) {
        const QString up = folderOf(reached);
        if (up == reached)
            break;
        reached = up;
    }
    const QUrl destinationFolderUrl = QUrl::fromLocalFile(reached);
    const bool destinationCovered =
        settings && settings->accessCoveringFolder(destinationFolderUrl, false);
    const auto giveBack = [&] {
        if (destinationCovered)
            settings->stopAccessingCoveringFolder(destinationFolderUrl);
        if (sourceCovered)
            settings->stopAccessingCoveringFolder(sourceFolder);
    };

    if (result.originalURL.adjusted(QUrl::NormalizePathSegments)
        == result.newURL.adjusted(QUrl::NormalizePathSegments)) {
        AppLogger::shared().debug(
            u"applyRename: no-op, source and destination are identical: '%1'"_s.arg(sourceName));
        giveBack();
        co_return result.newURL;
    }

    const QString scopeRoot = grantUrl.toLocalFile();
    const QString target = result.targetDirectory.toLocalFile();
    ApplyRename::Placement placement;
    placement.targetFolder = ApplyRename::sanitizedDirectoryPath(target, scopeRoot);
    if (placement.targetFolder != target)
        AppLogger::shared().warning(u"Sanitized target directory path from '%1' to '%2'"_s.arg(
            target, placement.targetFolder));
    const QString destinationFolder = folderOf(result.newURL.toLocalFile());
    placement.destinationFolder = ApplyRename::sanitizedDirectoryPath(destinationFolder, scopeRoot);
    if (placement.destinationFolder != destinationFolder)
        AppLogger::shared().warning(u"Sanitized destination directory path from '%1' to '%2'"_s.arg(
            destinationFolder, placement.destinationFolder));
    placement.newFileName = result.newURL.fileName();
    placement.source = source;
    placement.grantUrl = grantUrl;
    placement.isAutomatic = isAutomatic;
    placement.isReconciler = isReconciler;
    placement.policy = policy;
    placement.preferredAudioLanguage = preferredAudioLanguage;
    placement.season = result.parsedInfo.season;
    placement.episode = result.parsedInfo.episode;

    // An exception left inside a QFuture would never reach the awaiting coroutine, so the worker
    // hands it over as a value.
    struct Outcome
    {
        QString placedAt;
        std::exception_ptr error;
    };
    auto working = QtConcurrent::run([placement, files]() -> Outcome {
        try {
            return {ApplyRename::placeFile(placement, *files), nullptr};
        } catch (...) {
            return {QString(), std::current_exception()};
        }
    });
    const Outcome outcome = co_await working;
    giveBack();
    if (outcome.error)
        std::rethrow_exception(outcome.error);
    co_return QUrl::fromLocalFile(outcome.placedAt);
}

} // namespace kivora
