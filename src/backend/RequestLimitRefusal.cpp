#include "backend/RequestLimitRefusal.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>
#include <limits>

using namespace Qt::Literals::StringLiterals;

namespace kivora {

namespace {

// A JSON number that is a whole number within int, read without rounding.
std::optional<int> integerOf(const QJsonValue &value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    if (std::trunc(number) != number || number < std::numeric_limits<int>::min()
        || number > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(number);
}

} // namespace

RequestLimitRefusal::RequestLimitRefusal(int limit, const QDateTime &resetsAt)
    : m_limit(limit)
    , m_resetsAt(resetsAt)
    , m_what(errorDescription().toUtf8())
{ }

std::optional<RequestLimitRefusal> RequestLimitRefusal::parse(int status, const QByteArray &data)
{
    if (status != 429 || data.isEmpty())
        return std::nullopt;
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(data, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonValue detail = document.object().value(u"detail"_s);
    if (!detail.isObject())
        return std::nullopt;
    const QJsonObject fields = detail.toObject();
    const QJsonValue code = fields.value(u"code"_s);
    if (!code.isString() || code.toString() != u"request_limit_reached"_s)
        return std::nullopt;
    const std::optional<int> limit = integerOf(fields.value(u"limit"_s));
    const QJsonValue resetsAt = fields.value(u"resets_at"_s);
    // Beyond the year 9999 no time of day can be shown.
    constexpr double latestSeconds = 253402300799.0;
    if (!limit || !resetsAt.isDouble() || !(std::fabs(resetsAt.toDouble()) <= latestSeconds))
        return std::nullopt;
    return RequestLimitRefusal(*limit,
                               QDateTime::fromMSecsSinceEpoch(
                                   qint64(std::llround(resetsAt.toDouble() * 1000.0)), Qt::UTC));
}

QString RequestLimitRefusal::errorDescription(const QLocale &locale) const
{
    return u"You have used all %1 %2 for today. You can request again after %3."_s.arg(
        QString::number(m_limit), m_limit == 1 ? u"request"_s : u"requests"_s,
        locale.toString(m_resetsAt.toLocalTime().time(), QLocale::ShortFormat));
}

} // namespace kivora
