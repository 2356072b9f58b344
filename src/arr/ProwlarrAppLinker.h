#pragma once

#include "platform/CancellationToken.h"
#include "platform/Clock.h"

#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <memory>
#include <optional>

namespace kivora {

class ApiKeyCache;
class ArrServiceBase;
class KivoSettingsStore;
class ProwlarrAppLinkClient;
class ProwlarrService;
class RadarrService;
class SonarrService;
namespace platform {
class SecretStore;
}

// Keeps the user's Radarr and Sonarr registered as applications in the user's Prowlarr, so
// Prowlarr's indexers reach both without wiring by hand. Watches the three connections and runs a
// linking pass a second after the last change of an address, a connected state or a test date;
// passes never overlap, and requests that come in during one are served together by one more.
// While a service fails to link, a new pass runs every five minutes. The result per service is
// kept for the Prowlarr card.
//
// One instance for the process, made by the application; lives on the main thread.
class ProwlarrAppLinker : public QObject
{
    Q_OBJECT

public:
    struct Status
    {
        enum class Kind {
            // Prowlarr holds a working entry for the service.
            linked,
            // Prowlarr's entries for the service all have their sync switched off.
            syncDisabled,
            // `message` tells the user why the service is not linked and what to do.
            failed,
        };
        Kind kind = Kind::failed;
        QString message;

        static Status of(Kind kind) { return {kind, {}}; }
        static Status failure(const QString &message) { return {Kind::failed, message}; }
        bool operator==(const Status &) const = default;
    };
    // Keyed "Radarr" and "Sonarr"; a service the last pass did not link has no entry.
    using Statuses = QMap<QString, Status>;

    // The preview state of the link this process shows instead of passes, when it runs as a
    // preview; read once.
    static std::optional<QString> previewState();

    // Everything given outlives the linker. With a `preview` state no pass ever runs and the
    // statuses are a fixed sample: "ok" shows both services linked, "problem" one with sync off
    // and one failing, anything else none.
    ProwlarrAppLinker(KivoSettingsStore &settings, platform::SecretStore &secrets,
                      ApiKeyCache &keys, platform::Clock &clock = platform::Clock::system(),
                      std::optional<QString> preview = previewState(), QObject *parent = nullptr);
    ~ProwlarrAppLinker() override;

    // Starts watching the connections; the first pass follows a second later. Calling it again
    // does nothing.
    void start();
    // Asks for a pass and returns once the passes that serve the request have ended. Never
    // throws.
    QCoro::Task<> requestPass();

    const Statuses &statuses() const { return m_statuses; }

signals:
    void statusesChanged();

private:
    struct PassLoop;

    // Address, connected state and last test of the three connections: the only members whose
    // change calls for a pass.
    QStringList watchedState() const;
    void connectionsChanged();
    // Requests a pass after `wait`, unless the token is cancelled first.
    QCoro::Task<> passAfter(std::chrono::milliseconds wait, platform::CancellationToken token);
    QCoro::Task<> runPass();
    static QCoro::Task<Status> linkService(ProwlarrAppLinkClient client, QString name,
                                           QString serverURL, QUuid connectionID,
                                           QPointer<ArrServiceBase> service);
    void setStatuses(const Statuses &statuses);
    void cancelRetry();

    KivoSettingsStore &m_settings;
    platform::Clock &m_clock;
    ProwlarrService *m_prowlarr;
    RadarrService *m_radarr;
    SonarrService *m_sonarr;
    bool m_preview = false;
    bool m_started = false;
    std::optional<QStringList> m_lastWatchedState;
    std::optional<platform::CancellationSource> m_quiet;
    std::optional<platform::CancellationSource> m_retry;
    std::shared_ptr<PassLoop> m_loop;
    bool m_passRequested = false;
    Statuses m_statuses;
};

} // namespace kivora
