#include "tmdb/AirDates.h"

#include "core/models/CalendarDay.h"

namespace kivora::TMDB {

bool hasAired(const QList<std::optional<QString>> &airDates, const QDateTime &asOf)
{
    for (const std::optional<QString> &day : airDates) {
        const std::optional<QDateTime> date = CalendarDay::date(day);
        if (date && *date <= asOf)
            return true;
    }
    return false;
}

std::optional<QDateTime> nextAirDate(const QList<std::optional<QString>> &airDates,
                                     const QDateTime &after)
{
    std::optional<QDateTime> next;
    for (const std::optional<QString> &day : airDates) {
        const std::optional<QDateTime> date = CalendarDay::date(day);
        if (date && *date > after && (!next || *date < *next))
            next = date;
    }
    return next;
}

std::optional<QDateTime> earlierDate(const std::optional<QDateTime> &first,
                                     const std::optional<QDateTime> &second)
{
    if (first && second)
        return *second < *first ? second : first;
    return first ? first : second;
}

} // namespace kivora::TMDB
