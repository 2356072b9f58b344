#pragma once

#include <QString>
#include <QUrl>

namespace kivora {

// Whether `path` lies in the folder at `folder`: it is the folder itself, or begins with the
// folder's path followed by "/". Both are cleaned first ("." and ".." steps resolved, repeated
// "/" joined), so "/media/movies/../../etc/passwd" is not in "/media/movies"; a relative path or
// folder is in nothing. Both are compared in their canonical Unicode composition, so a
// decomposed "é" is covered by a folder written with a precomposed one; letter case counts.
// "/Volumes/Media" does not cover "/Volumes/Media2/film.mkv".
bool isPath(const QString &path, const QUrl &folder);

} // namespace kivora
