#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QLocale>
#include <QString>

#include <exception>
#include <optional>

namespace kivora {

// The backend's refusal of a request over the member's daily request limit: a 429 answer with
// {"detail": {"code": "request_limit_reached", "limit": <integer>, "resets_at": <seconds>}}.
class RequestLimitRefusal : public std::exception
{
public:
    RequestLimitRefusal(int limit, const QDateTime &resetsAt);

    // The refusal `data` holds when `status` is 429; nothing for any other answer.
    static std::optional<RequestLimitRefusal> parse(int status, const QByteArray &data);

    [[nodiscard]] int limit() const { return m_limit; }
    [[nodiscard]] const QDateTime &resetsAt() const { return m_resetsAt; }

    // "You have used all 5 requests for today. You can request again after 6:00 PM." with the
    // time of day in `locale`'s short form and the local time zone.
    [[nodiscard]] QString errorDescription(const QLocale &locale = QLocale()) const;
    [[nodiscard]] const char *what() const noexcept override { return m_what.constData(); }

    bool operator==(const RequestLimitRefusal &other) const
    {
        return m_limit == other.m_limit && m_resetsAt == other.m_resetsAt;
    }

private:
    int m_limit = 0;
    QDateTime m_resetsAt;
    QByteArray m_what;
};

} // namespace kivora
