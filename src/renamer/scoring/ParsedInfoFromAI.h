#pragma once

#include "core/models/AINormalization.h"
#include "core/models/ParsedInfo.h"

#include <QString>

#include <optional>
#include <utility>

namespace kivora {

// The episode and the range end that the AI's episode text names: "5" is (5, none), "5-6" is
// (5, 6), "E01 & E02" is (1, 2). Only the first two numbers count. An end written shorter than the
// start borrows the start's leading digits ("12-3" is (12, 13), "105-07" is (105, 107)) and is kept
// only when it then lies after the start. Numbers that do not fit in 64 bits are dropped.
std::pair<std::optional<qint64>, std::optional<qint64>>
parseEpisodeRange(const std::optional<QString> &text);

// The AI parser's answer as a parse of our own: the season is the number the season text starts
// with ("2 (Part 2)" is 2, "Season 2" none), the kind is a film only for the exact type "movie",
// and everything the AI does not tell is left at its default. A season or episode beyond the range
// of an int is dropped.
ParsedInfo parsedInfoFromAI(const AICleanupResult &aiParsed);

} // namespace kivora
