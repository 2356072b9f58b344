#pragma once

#include <QString>
#include <QStringView>

#include <optional>

namespace kivora {

// A calendar date sent as "yyyy-MM-dd", for display: the month name, the day and the year in the
// user's locale ("March 15, 2024" in English). Text that is not such a date gives its first four
// characters (the year of a partial date); the empty text gives none.
std::optional<QString> parseDayDate(QStringView text);

// "59m", "1h 0m", "2h 5m". Hours and minutes are truncated toward zero, so a negative count keeps
// its sign in the minutes.
QString formatMinutesAsHoursAndMinutes(int minutes);

} // namespace kivora
