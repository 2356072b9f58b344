#include "backend/DisplayFormatting.h"

#include <QDate>
#include <QLocale>
#include <QTextBoundaryFinder>

using namespace Qt::Literals::StringLiterals;

namespace kivora {

namespace {

// The first `count` characters as the user sees them (grapheme clusters, not UTF-16 units).
QString firstCharacters(const QString &text, int count)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype end = 0;
    for (int i = 0; i < count; ++i) {
        const qsizetype next = finder.toNextBoundary();
        if (next < 0)
            break;
        end = next;
    }
    return text.left(end);
}

} // namespace

std::optional<QString> parseDayDate(QStringView text)
{
    if (text.isEmpty())
        return std::nullopt;
    // Fixed digits only: a day date is data, never read in the user's locale.
    const QString whole = text.toString();
    const QDate date = QDate::fromString(whole, u"yyyy-MM-dd"_s);
    if (date.isValid())
        return QLocale().toString(date, u"MMMM d, yyyy"_s);
    return firstCharacters(whole, 4);
}

QString formatMinutesAsHoursAndMinutes(int minutes)
{
    const int hours = minutes / 60;
    const int rest = minutes % 60;
    if (minutes < 60)
        return u"%1m"_s.arg(rest);
    return u"%1h %2m"_s.arg(hours).arg(rest);
}

} // namespace kivora
