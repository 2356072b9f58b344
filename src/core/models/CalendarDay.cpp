#include "core/models/CalendarDay.h"

#include <QRegularExpression>
#include <QTimeZone>

using namespace Qt::Literals::StringLiterals;

namespace kivora::CalendarDay {
namespace {

std::optional<QDate> parseDay(const QString &day)
{
    static const QRegularExpression shape(u"^[0-9]{4}-[0-9]{2}-[0-9]{2}$"_s);
    if (!shape.match(day).hasMatch())
        return std::nullopt;
    const QDate parsed = QDate::fromString(day, u"yyyy-MM-dd"_s);
    if (!parsed.isValid())
        return std::nullopt;
    return parsed;
}

// The locale's long date format without its weekday: Qt's long format names the weekday, the
// date shown in status explanations does not. Drops "dddd" with the separators next to it.
QString longFormatWithoutWeekday(const QLocale &locale)
{
    QString format = locale.dateFormat(QLocale::LongFormat);
    const qsizetype at = format.indexOf(u"dddd"_s);
    if (at < 0)
        return format;
    auto isSeparator = [](QChar c) {
        return c == u',' || c == u'\u060C' || c == u'\uFF0C' || c.isSpace();
    };
    qsizetype end = at + 4;
    while (end < format.size() && isSeparator(format.at(end)))
        ++end;
    qsizetype begin = at;
    if (end == format.size()) { // weekday last, as in "yyyy年M月d日dddd"
        while (begin > 0 && isSeparator(format.at(begin - 1)))
            --begin;
    }
    format.remove(begin, end - begin);
    return format;
}

} // namespace

QString string(const QDateTime &date)
{
    return date.toUTC().date().toString(u"yyyy-MM-dd"_s);
}

std::optional<QDateTime> date(const std::optional<QString> &day)
{
    if (!day)
        return std::nullopt;
    const std::optional<QDate> parsed = parseDay(*day);
    if (!parsed)
        return std::nullopt;
    return QDateTime(*parsed, QTime(0, 0), QTimeZone::utc());
}

std::optional<QString> displayText(const QString &day, const QLocale &locale)
{
    const std::optional<QDate> parsed = parseDay(day);
    if (!parsed)
        return std::nullopt;
    return locale.toString(*parsed, longFormatWithoutWeekday(locale));
}

bool isOnOrBefore(const std::optional<QString> &day, const QDateTime &when)
{
    const std::optional<QDateTime> start = date(day);
    return start && *start <= when;
}

} // namespace kivora::CalendarDay
