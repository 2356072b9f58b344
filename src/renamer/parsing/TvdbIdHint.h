#pragma once

#include "core/models/WatchlistItem.h"

#include <QHash>
#include <QString>

#include <optional>

// Which requested title a file belongs to, told from its name alone, so that TMDB scoring can
// favour the candidate with the same TVDB id.
namespace kivora {

// The TVDB id of the request item whose title `fileName` (a last path component, extension
// included) names. Names and titles are compared in lower case with every run of characters that
// are not letters or digits read as one blank, and a title must match whole words: "Dark" is
// found in "Dark.S01E01.mkv" but not in "Darkness.S01E01.mkv". Titles shorter than 3 characters
// ("Up", "It") never match. When several titles match, the longest wins; when the longest matches
// disagree on the id, there is no hint. The answer never depends on the map's order.
std::optional<int> tvdbIdHint(const QString &fileName,
                              const QHash<QString, WatchlistItem> &sourceTitleToWatchlistItem);

} // namespace kivora
