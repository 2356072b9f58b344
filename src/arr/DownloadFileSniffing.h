#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace kivora {

// A file of a finished download: its last path component and its first bytes (at most 16; empty
// when they could not be read).
struct ScannedDownloadFile
{
    QString name;
    QByteArray header;

    bool operator==(const ScannedDownloadFile &) const = default;
};

// The files of a download (a folder, walked recursively, or a single file). Nothing when the
// download cannot be judged: no path, nothing there, an unlistable folder, an unreadable file, or
// more than 200 files.
std::optional<QList<ScannedDownloadFile>> scanDownloadFiles(const std::optional<QString> &path);

// A program, by its extension or by the first bytes of its content (so a program named like a
// video is still caught).
bool isExecutableFile(const QString &name, const QByteArray &header);

// The executable to blame for a download, or nothing when the download holds a real video.
std::optional<QString> firstExecutableFile(const QList<ScannedDownloadFile> &files);

// Whether the download holds a real video; nothing when a folder cannot be listed.
std::optional<bool> downloadHoldsVideo(const std::optional<QString> &path);

} // namespace kivora
