#include "app/StartupChecks.h"

#include "backend/NetworkMonitor.h"
#include "core/AppLogger.h"
#include "core/settings/DeviceStateLookups.h"
#include "platform/Clock.h"
#include "platform/Http.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>

#include <exception>

using namespace Qt::Literals::StringLiterals;

namespace kivora::app {

namespace {
constexpr std::chrono::seconds kHealthTimeout {10};
constexpr int kReachabilityWaits = 35;
constexpr int kAttempts = 3;
constexpr std::chrono::seconds kRetryStep {30};
} // namespace

StartupChecks::StartupChecks(Sources sources, NetworkMonitor &network, platform::Clock &clock,
                             AppLogger &logger, QObject *parent)
    : QObject(parent)
    , m_sources(std::move(sources))
    , m_network(network)
    , m_clock(clock)
    , m_logger(logger)
{ }

QString StartupChecks::animePreference(const std::optional<QString> &preference)
{
    return preference && preference->toLower() == u"dubbed"_s ? u"dubbed"_s : u"subbed"_s;
}

QCoro::Task<> StartupChecks::checkTMDBHealth()
{
    const QPointer<StartupChecks> self(this);
    AppLogger &logger = m_logger;
    const QUrl url(m_sources.backendBaseUrl().toString() + u"/health"_s, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        co_return;
    platform::HttpRequest request;
    request.url = url;
    request.timeout = kHealthTimeout;
    request.totalTimeout = kHealthTimeout;
    platform::HttpResponse response;
    try {
        response = co_await platform::Http::send(request);
    } catch (const platform::HttpError &error) {
        if (self)
            logger.warning(
                u"TMDb unreachable: %1. API features may not work."_s.arg(error.message()));
        co_return;
    }
    if (!self)
        co_return;
    if (response.status != 200) {
        logger.warning(u"TMDb returned status %1"_s.arg(response.status));
        co_return;
    }
    logger.debug(healthPassedLine(response.body));
}

QString StartupChecks::healthPassedLine(const QByteArray &body)
{
    QString detail = u"ok"_s;
    const QJsonDocument document = QJsonDocument::fromJson(body);
    if (document.isObject()) {
        const QJsonObject object = document.object();
        const QJsonValue status = object.value(u"status"_s);
        const QJsonValue version = object.value(u"version"_s);
        detail = u"%1, v%2"_s.arg(status.isString() ? status.toString() : u"ok"_s,
                                  version.isString() ? version.toString() : u"?"_s);
    }
    return u"TMDb health check passed (%1)"_s.arg(detail);
}

QCoro::Task<> StartupChecks::runAnimeTagging()
{
    const QPointer<StartupChecks> self(this);
    const std::optional<SonarrConnection> connection = m_sources.sonarrConnection();
    if (!connection || !connection->isConnected)
        co_return;
    const QString preference = animePreference(connection->animePreference);
    platform::Clock &clock = m_clock;

    for (int waits = 0;
         waits < kReachabilityWaits && !m_sources.startupReachabilityChecksCompleted(); ++waits) {
        co_await clock.sleep(std::chrono::seconds(1));
        if (!self)
            co_return;
    }

    for (int attempt = 1; attempt <= kAttempts; ++attempt) {
        QString failure;
        if (!m_network.isConnected()) {
            failure = u"network unavailable"_s;
        } else {
            bool reachable = true;
            try {
                co_await m_sources.probeSonarr(*connection);
            } catch (const std::exception &) {
                // Whatever the probe failed with, Sonarr cannot be reached yet: tried again below.
                reachable = false;
            }
            if (!self)
                co_return;
            if (reachable) {
                co_await m_sources.applyAnimePreferenceTags(preference, *connection);
                if (!self)
                    co_return;
                break;
            }
            failure = u"Sonarr unreachable"_s;
        }
        if (attempt == kAttempts)
            break;
        const auto wait = kRetryStep * attempt;
        m_logger.info(u"Anime tagging: %1 (attempt %2/%3), retrying in %4s..."_s.arg(
            failure, QString::number(attempt), QString::number(kAttempts),
            QString::number(wait.count())));
        co_await clock.sleep(wait);
        if (!self)
            co_return;
    }
    if (m_sources.deviceState)
        m_sources.deviceState->setLastEnforcedAnimePreference(preference);
}

} // namespace kivora::app
