#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

#include <optional>

namespace kivora {

// Day strings ("2026-03-05") that status lines carry for release and air dates. They are read
// and written in UTC, so a day means 00:00:00 UTC of that day wherever the user is.
namespace CalendarDay {

QString string(const QDateTime &date);

// No value for an absent or empty string, or anything but a real yyyy-MM-dd date.
std::optional<QDateTime> date(const std::optional<QString> &day);

// The long date in the locale without a weekday ("March 5, 2026" in English (United States)).
std::optional<QString> displayText(const QString &day, const QLocale &locale);

// The day parses and its start lies at or before `date`.
bool isOnOrBefore(const std::optional<QString> &day, const QDateTime &date);

} // namespace CalendarDay
} // namespace kivora
