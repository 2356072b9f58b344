#pragma once

#include <QString>

#include <optional>

// The words that mark a file as a special episode: OVA, NCOP / NCED (creditless opening and
// ending), SP with a number, and "special". They count only as tokens of their own, so titles
// that merely contain the letters ("Casanova", "Supernova", "Advanced", "Special Forces") stay
// what they are. Any letter case; pure and safe on any thread.
namespace kivora {

// Whether `name` (a file name, extension included) holds a special keyword.
bool containsSpecialKeyword(const QString &name);

// The short number (one or two digits) written right after a special keyword: "OVA 2" is 2,
// "NCED1" is 1, "Special 01" is 1, "SP3" is 3.
std::optional<int> specialEpisodeNumber(const QString &name);

} // namespace kivora
