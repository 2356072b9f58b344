#include "backend/DisplayFormatting.h"

#include "core/text/VisibleText.h"

#include <QDate>
#include <QLocale>

using namespace Qt::Literals::StringLiterals;

namespace kivora {

std::optional<QString> parseDayDate(QStringView text)
{
    if (text.isEmpty())
        return std::nullopt;
    // Fixed digits only: a day date is data, never read in the user's locale.
    const QString whole = text.toString();
    const QDate date = QDate::fromString(whole, u"yyyy-MM-dd"_s);
    if (date.isValid())
        return QLocale().toString(date, u"MMMM d, yyyy"_s);
    return text::graphemePrefix(whole, 4);
}

QString formatMinutesAsHoursAndMinutes(int minutes)
{
    const int hours = minutes / 60;
    const int rest = minutes % 60;
    if (minutes < 60)
        return u"%1m"_s.arg(rest);
    return u"%1h %2m"_s.arg(QString::number(hours), QString::number(rest));
}

} // namespace kivora
