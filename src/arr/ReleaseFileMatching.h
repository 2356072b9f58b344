#pragma once

#include <QList>
#include <QSet>
#include <QString>

#include <optional>

namespace kivora {

// One grab of an Arr's history: the release title it grabbed and the download id it gave.
struct ReleaseGrab
{
    QString title;
    std::optional<QString> downloadId;

    bool operator==(const ReleaseGrab &) const = default;
};

// Does a placed file (name with or without extension) belong to a release title? Tolerant of
// punctuation and letter case; for films it falls back to the words up to the year, then the
// resolution and the release group.
bool releaseFileMatchesTitle(const std::optional<QString> &title, const QString &fileName);

// The candidate download ids (upper case) whose grab title matches one of the placed file names.
QSet<QString> placementDownloadIds(const QList<ReleaseGrab> &records,
                                   const QStringList &placedFileNames,
                                   const QSet<QString> &candidates);

} // namespace kivora
