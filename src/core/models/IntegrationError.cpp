#include "core/models/IntegrationError.h"

using namespace Qt::Literals::StringLiterals;

namespace kivora {

IntegrationError::IntegrationError(Case errorCase, std::optional<int> statusCode,
                                   std::optional<QString> detail, QString expected,
                                   QString resolved, QString message)
    : m_case(errorCase)
    , m_statusCode(statusCode)
    , m_detail(std::move(detail))
    , m_expected(std::move(expected))
    , m_resolved(std::move(resolved))
    , m_message(std::move(message))
{
    m_what = errorDescription().toUtf8();
}

IntegrationError::IntegrationError(Case plainCase)
    : IntegrationError(plainCase, std::nullopt, std::nullopt, {}, {}, {})
{
    // A case with associated values must be built through its own factory.
    Q_ASSERT(plainCase != Case::addFailed && plainCase != Case::deleteFailed
             && plainCase != Case::grabFailed && plainCase != Case::titleMismatch
             && plainCase != Case::unknown);
}

IntegrationError IntegrationError::addFailed(int statusCode)
{
    return {Case::addFailed, statusCode, std::nullopt, {}, {}, {}};
}

IntegrationError IntegrationError::deleteFailed(int statusCode)
{
    return {Case::deleteFailed, statusCode, std::nullopt, {}, {}, {}};
}

IntegrationError IntegrationError::grabFailed(int statusCode, std::optional<QString> detail)
{
    return {Case::grabFailed, statusCode, std::move(detail), {}, {}, {}};
}

IntegrationError IntegrationError::titleMismatch(const QString &expected, const QString &resolved)
{
    return {Case::titleMismatch, std::nullopt, std::nullopt, expected, resolved, {}};
}

IntegrationError IntegrationError::unknown(const QString &message)
{
    return {Case::unknown, std::nullopt, std::nullopt, {}, {}, message};
}

QString IntegrationError::errorDescription() const
{
    const QString status = QString::number(m_statusCode.value_or(0));
    switch (m_case) {
    case Case::addFailed:
        return u"Add failed (HTTP "_s + status + u")"_s;
    case Case::deleteFailed:
        return u"Delete failed (HTTP "_s + status + u")"_s;
    case Case::grabFailed: {
        QString text = u"Grab failed (HTTP "_s + status + u")"_s;
        if (m_detail)
            text += u": "_s + *m_detail;
        return text;
    }
    case Case::titleMismatch:
        return u"Title mismatch: expected '"_s + m_expected + u"' but Sonarr resolved '"_s
            + m_resolved + u"'. The ID mappings may be incorrect."_s;
    case Case::unknown:
        return m_message;
    case Case::invalidURL:
        return u"Invalid server URL"_s;
    case Case::missingAPIKey:
        return u"API key missing"_s;
    case Case::connectionFailed:
        return u"Connection failed"_s;
    case Case::authenticationFailed:
        return u"Authentication failed"_s;
    case Case::serverNotReachable:
        return u"Server offline or unreachable"_s;
    case Case::itemAlreadyExists:
        return u"Already in library"_s;
    case Case::missingConfiguration:
        return u"Server not configured"_s;
    case Case::radarrOffline:
        return u"Radarr offline"_s;
    case Case::radarrNotEnabled:
        return u"Radarr not enabled"_s;
    case Case::sonarrOffline:
        return u"Sonarr offline"_s;
    case Case::sonarrNotEnabled:
        return u"Sonarr not enabled"_s;
    case Case::prowlarrOffline:
        return u"Prowlarr offline"_s;
    case Case::prowlarrNotEnabled:
        return u"Prowlarr not enabled"_s;
    case Case::tvdbIdNotFound:
        return u"TVDb ID not found"_s;
    }
    return {};
}

bool IntegrationError::operator==(const IntegrationError &other) const
{
    return m_case == other.m_case && m_statusCode == other.m_statusCode
        && m_detail == other.m_detail && m_expected == other.m_expected
        && m_resolved == other.m_resolved && m_message == other.m_message;
}

} // namespace kivora
