#pragma once

#include "core/models/TMDBDetails.h"

#include <QString>
#include <QUrl>
#include <qcoro/qcorotask.h>

#include <optional>

namespace kivora {

class AppRenamerEngine;

// Where an identified film goes: the folder of the first of the user's sort features (Recent
// Movies, Category, Genre, Content Rating rules), in the user's priority, that takes it, else the
// default folder. One TMDB details request per call, only when a feature is on; every problem ends
// in the default folder. Main thread only (the settings store lives there); never throws.
QCoro::Task<QUrl> movieSortFolder(AppRenamerEngine *engine, qint64 tmdbId, QString title,
                                  QUrl defaultFolder);

// The folder of the first genre rule that shares a genre (compared in lower case) with the film
// and whose folder resolves.
std::optional<QUrl> genreSortFolder(const AppRenamerEngine &engine,
                                    const TMDB::TMDBMovieDetails &movie);

// The folder of the first content-rating rule that lists `certification` (trimmed, compared in
// upper case) and whose folder resolves.
std::optional<QUrl> ratingSortFolder(const AppRenamerEngine &engine, const QString &certification);

} // namespace kivora
