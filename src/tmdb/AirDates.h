#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// TMDB's air dates ("yyyy-MM-dd", each the start of that day in UTC) against a reference time.
// Absent, empty and unreadable entries are passed over. Pure: any thread.
namespace kivora::TMDB {

// Some entry falls on or before `asOf`.
bool hasAired(const QList<std::optional<QString>> &airDates, const QDateTime &asOf);

// The earliest entry strictly after `after`.
std::optional<QDateTime> nextAirDate(const QList<std::optional<QString>> &airDates,
                                     const QDateTime &after);

// The earlier of the dates that are present.
std::optional<QDateTime> earlierDate(const std::optional<QDateTime> &first,
                                     const std::optional<QDateTime> &second);

} // namespace kivora::TMDB
