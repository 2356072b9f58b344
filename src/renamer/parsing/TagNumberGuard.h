#pragma once

#include <QString>

// Numbers in a release name that belong to a video codec or an audio channel layout rather than
// count episodes: H.264, x265, MPEG-2, VC-1, DD5.1, DDP5 1, AAC-2.0. Every reader that takes a
// loose number from a name as an episode asks here first, so they all let the same tags go.
// Pure; safe on any thread.
namespace kivora {

// Which tag, if any, a number belongs to.
enum class TagNumberGuard {
    none,
    codec, // H.264, x.265, MPEG-2, VC-1
    audioLayout, // either half of a layout: the 1 of DD5.1, the 2 of DD-2.0
    spacedAudioLayout, // a layout whose dot became a blank: DDP5 1, AAC2 0
};

// What the number `number` belongs to, written in `name` directly after the separator at index
// `separator` (the ".", "-", "_" or blank in front of its first digit):
// - codec: the text before the separator ends with a codec's name and the number is one of its
//   versions (264 or 265 after H or x, 1, 2 or 4 after MPEG, 1 after VC);
// - audioLayout: the separator is "." with a numeric character before it (5.1), or the number is
//   followed by "." and a numeric character and the text before the separator ends with an audio
//   format (DD-2.0);
// - spacedAudioLayout: the number is at most 8, one of the two characters before the separator
//   is numeric, and an audio format is named between 17 characters before the separator and 5
//   characters from it.
// Characters are counted as the user sees them, so a name with accents or emoji before the number
// is judged like its plain twin; any script's digits count as numeric.
TagNumberGuard tagNumberGuard(const QString &name, qsizetype separator, int number);

} // namespace kivora
