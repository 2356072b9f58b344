#pragma once

#include "media/MatroskaTrackParser.h"

#include <QList>
#include <QPair>
#include <QSet>
#include <QString>

#include <optional>

namespace kivora::MediaFileKinds {

// Extensions in lower case, without the dot.
const QSet<QString> &videoExtensions();
const QSet<QString> &sidecarExtensions();

// The lower-cased text after the last dot of the file name in `path`; empty without one.
QString extensionOf(const QString &path);

struct SidecarMoveResult
{
    // New file names of the sidecars moved, in the order they went.
    QStringList moved;
    // The old file name and the failure's text of each sidecar that could not be moved.
    QList<QPair<QString, QString>> failures;

    bool operator==(const SidecarMoveResult &) const = default;
};

// Moves the subtitle files that share the video's base name ("Movie.en.srt" for "Movie.mkv";
// exact letter case) after the video went from `from` to `to`, keeping what each carries after
// the base. An existing file is never replaced: that sidecar stays and is reported in neither
// list. A folder that cannot be listed gives an empty result.
SidecarMoveResult moveSidecars(const QString &from, const QString &to);

struct TrackSummary
{
    // The width of the first video track only.
    std::optional<qint64> videoWidth;
    // Every audio track's language, in track order, as the file carries it.
    QStringList audioLanguages;

    bool operator==(const TrackSummary &) const = default;
};

TrackSummary trackSummary(const QList<MatroskaTrackParser::TrackInfo> &tracks);

} // namespace kivora::MediaFileKinds
