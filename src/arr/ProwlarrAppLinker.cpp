#include "arr/ProwlarrAppLinker.h"

#include "arr/ProwlarrAppLinkClient.h"
#include "arr/ProwlarrService.h"
#include "arr/RadarrService.h"
#include "arr/SonarrService.h"
#include "core/AppLogger.h"
#include "core/models/IntegrationError.h"
#include "core/settings/KivoSettingsStore.h"
#include "platform/AppEnvironment.h"

#include <QCoroSignal>

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

namespace kivora {
namespace {

constexpr auto quietBeforePass = 1s;
constexpr auto retryAfterFailure = 300s;

const QString radarrName = u"Radarr"_s;
const QString sonarrName = u"Sonarr"_s;

template<class Connection>
QString watchedMembers(const std::optional<Connection> &connection)
{
    if (!connection)
        return u"-|-|false|0"_s;
    const qint64 tested =
        connection->lastTestDate ? connection->lastTestDate->toMSecsSinceEpoch() : 0;
    return QStringList {connection->id.toString(QUuid::WithoutBraces), connection->serverURL,
                        connection->isConnected ? u"true"_s : u"false"_s, QString::number(tested)}
        .join(u'|');
}

} // namespace

// A run of passes; the requests that arrive meanwhile wait for `finished`.
struct ProwlarrAppLinker::PassLoop : QObject
{
    Q_OBJECT

public:
    bool done = false;

signals:
    void finished();
};

std::optional<QString> ProwlarrAppLinker::previewState()
{
    static const std::optional<QString> state = []() -> std::optional<QString> {
        if (!platform::AppEnvironment::isPreviewMode()
            || !qEnvironmentVariableIsSet("KIVO_PREVIEW_PROWLARR_LINK"))
            return std::nullopt;
        return qEnvironmentVariable("KIVO_PREVIEW_PROWLARR_LINK");
    }();
    return state;
}

ProwlarrAppLinker::ProwlarrAppLinker(KivoSettingsStore &settings, platform::SecretStore &secrets,
                                     ApiKeyCache &keys, platform::Clock &clock,
                                     std::optional<QString> preview, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
    , m_clock(clock)
    , m_prowlarr(new ProwlarrService(secrets, keys, this))
    , m_radarr(new RadarrService(secrets, keys, clock, this))
    , m_sonarr(new SonarrService(secrets, keys, clock, this))
    , m_preview(preview.has_value())
{
    if (preview == u"ok"_s) {
        m_statuses = {{radarrName, Status::of(Status::Kind::linked)},
                      {sonarrName, Status::of(Status::Kind::linked)}};
    } else if (preview == u"problem"_s) {
        m_statuses = {
            {radarrName, Status::of(Status::Kind::syncDisabled)},
            {sonarrName,
             Status::failure(u"Prowlarr itself can't reach http://localhost:8989. Add an "
                             "address it can reach in its Apps settings, then retry."_s)}};
    }
}

ProwlarrAppLinker::~ProwlarrAppLinker()
{
    // The sleeps end at once; the coroutines behind them find the linker gone and stop.
    if (m_quiet)
        m_quiet->cancel();
    cancelRetry();
}

void ProwlarrAppLinker::start()
{
    if (m_started)
        return;
    m_started = true;
    connect(&m_settings, &KivoSettingsStore::prowlarrConnectionChanged, this,
            &ProwlarrAppLinker::connectionsChanged);
    connect(&m_settings, &KivoSettingsStore::radarrConnectionChanged, this,
            &ProwlarrAppLinker::connectionsChanged);
    connect(&m_settings, &KivoSettingsStore::sonarrConnectionChanged, this,
            &ProwlarrAppLinker::connectionsChanged);
    connectionsChanged();
}

QStringList ProwlarrAppLinker::watchedState() const
{
    return {watchedMembers(m_settings.prowlarrConnection()),
            watchedMembers(m_settings.radarrConnection()),
            watchedMembers(m_settings.sonarrConnection())};
}

void ProwlarrAppLinker::connectionsChanged()
{
    const QStringList state = watchedState();
    if (state == m_lastWatchedState)
        return;
    m_lastWatchedState = state;
    // Each change starts the quiet second again, so a burst of edits gives one pass.
    if (m_quiet)
        m_quiet->cancel();
    m_quiet.emplace();
    passAfter(quietBeforePass, m_quiet->token());
}

QCoro::Task<> ProwlarrAppLinker::passAfter(std::chrono::milliseconds wait,
                                           platform::CancellationToken token)
{
    QPointer<ProwlarrAppLinker> self(this);
    const bool waited = co_await m_clock.sleep(wait, token);
    if (!waited || token.isCancelled() || !self)
        co_return;
    co_await requestPass();
}

void ProwlarrAppLinker::cancelRetry()
{
    if (m_retry)
        m_retry->cancel();
    m_retry.reset();
}

QCoro::Task<> ProwlarrAppLinker::requestPass()
{
    if (m_preview)
        co_return;
    if (const std::shared_ptr<PassLoop> running = m_loop) {
        m_passRequested = true;
        if (!running->done)
            co_await qCoro(running.get(), &PassLoop::finished);
        co_return;
    }
    const auto loop = std::make_shared<PassLoop>();
    m_loop = loop;
    QPointer<ProwlarrAppLinker> self(this);
    bool again = true;
    while (again) {
        m_passRequested = false;
        co_await runPass();
        again = self && m_passRequested;
    }
    if (self)
        m_loop.reset();
    loop->done = true;
    emit loop->finished();
}

QCoro::Task<> ProwlarrAppLinker::runPass()
{
    cancelRetry();
    if (m_settings.isDemoMode()) {
        setStatuses({});
        co_return;
    }
    const std::optional<ProwlarrConnection> prowlarr = m_settings.prowlarrConnection();
    if (!prowlarr || !prowlarr->isConnected) {
        setStatuses({});
        co_return;
    }

    QPointer<ProwlarrAppLinker> self(this);
    std::optional<QString> prowlarrKey;
    try {
        prowlarrKey = co_await m_prowlarr->apiKey(prowlarr->id);
    } catch (const IntegrationError &) {
        // Told below, once the wait is over.
    }
    if (!self)
        co_return;
    if (!prowlarrKey) {
        AppLogger::shared().warning(u"Prowlarr app link: no API key for Prowlarr"_s);
        setStatuses({});
        co_return;
    }
    const ProwlarrAppLinkClient client {prowlarr->serverURL, *prowlarrKey};

    Statuses results;
    const std::optional<RadarrConnection> radarr = m_settings.radarrConnection();
    if (radarr && radarr->isConnected) {
        const Status status = co_await linkService(client, radarrName, radarr->serverURL,
                                                   radarr->id, QPointer<ArrServiceBase>(m_radarr));
        if (!self)
            co_return;
        results.insert(radarrName, status);
    }
    // Read now: the Radarr link took a while and the user may have changed Sonarr meanwhile.
    const std::optional<SonarrConnection> sonarr = m_settings.sonarrConnection();
    if (sonarr && sonarr->isConnected) {
        const Status status = co_await linkService(client, sonarrName, sonarr->serverURL,
                                                   sonarr->id, QPointer<ArrServiceBase>(m_sonarr));
        if (!self)
            co_return;
        results.insert(sonarrName, status);
    }

    if (m_settings.isDemoMode()) {
        setStatuses({});
        co_return;
    }
    setStatuses(results);
    const bool anyFailed = std::any_of(results.cbegin(), results.cend(), [](const Status &status) {
        return status.kind == Status::Kind::failed;
    });
    if (anyFailed) {
        m_retry.emplace();
        passAfter(retryAfterFailure, m_retry->token());
    }
}

QCoro::Task<ProwlarrAppLinker::Status>
ProwlarrAppLinker::linkService(ProwlarrAppLinkClient client, QString name, QString serverURL,
                               QUuid connectionID, QPointer<ArrServiceBase> service)
{
    std::optional<QString> key;
    try {
        if (service)
            key = co_await service->apiKey(connectionID);
    } catch (const IntegrationError &) {
        // Told below, once the wait is over.
    }
    if (!key) {
        AppLogger::shared().warning(u"Prowlarr app link: no API key for %1"_s.arg(name));
        co_return Status::failure(u"%1's API key is missing. Reconnect %1."_s.arg(name));
    }
    const ProwlarrAppLinkClient::App app {name, serverURL, *key};
    const ProwlarrAppLinkClient::LinkOutcome outcome = co_await client.link(app);
    const QString prefix = u"Prowlarr app link: "_s + name;
    switch (outcome.kind) {
    case ProwlarrAppLinkClient::LinkOutcome::Kind::alreadyLinked:
        AppLogger::shared().info(prefix + u" already linked"_s);
        co_return Status::of(Status::Kind::linked);
    case ProwlarrAppLinkClient::LinkOutcome::Kind::linked:
        AppLogger::shared().info(prefix + u" linked"_s);
        co_return Status::of(Status::Kind::linked);
    case ProwlarrAppLinkClient::LinkOutcome::Kind::syncDisabled:
        AppLogger::shared().info(prefix + u" has sync turned off in Prowlarr"_s);
        co_return Status::of(Status::Kind::syncDisabled);
    case ProwlarrAppLinkClient::LinkOutcome::Kind::failed:
        break;
    }
    AppLogger::shared().warning(prefix + u" failed: "_s + outcome.message);
    co_return Status::failure(outcome.message);
}

void ProwlarrAppLinker::setStatuses(const Statuses &statuses)
{
    if (statuses == m_statuses)
        return;
    m_statuses = statuses;
    emit statusesChanged();
}

} // namespace kivora

#include "ProwlarrAppLinker.moc"
