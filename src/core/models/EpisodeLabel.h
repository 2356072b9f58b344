#pragma once

#include <QString>

#include <optional>

namespace kivora {

// Episode tags as request items and events carry them (S01E05, or S01 for a whole season) and
// the labels people read. The readers take any number of digits in either letter case.
namespace EpisodeLabel {

QString tag(int season, int episode); // "S%02dE%02d"
QString tag(int season); // "S%02d"

// S01E05 -> "S1, E5"; S03 -> "Season 3"; anything else comes back unchanged.
QString compact(const QString &tag);
QString compact(int season, int episode);

// S01E05 -> "Season 1, Episode 5"; a tag without both numbers gets the compact label.
QString spelledOut(const QString &tag);
// The long label, then " · " and the episode title when there is one.
QString spelledOut(const QString &tag, const std::optional<QString> &title);

// Rewrites every tag inside a longer text (notification bodies, file names).
QString compactTags(const QString &text);
QString spelledOutTags(const QString &text);

} // namespace EpisodeLabel
} // namespace kivora
