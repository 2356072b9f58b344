#include "arr/RadarrService.h"
#include "arr/SonarrService.h"
#include "core/AppLogger.h"
#include "core/settings/KivoSettingsStore.h"
#include "core/text/VisibleText.h"
#include "platform/Clock.h"
#include "renamer/files/SafeFileMoves.h"
#include "watcher/WatcherPaths.h"
#include "watcher/WatcherService.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QRegularExpression>

#include <algorithm>
#include <type_traits>

using namespace Qt::Literals::StringLiterals;

namespace kivora {

namespace {

constexpr int shortestPrefixMatch = 12;
constexpr int rarSkipAttempts = 4;

} // namespace

const QList<std::chrono::seconds> &WatcherService::rarSkipRetryDelays()
{
    static const QList<std::chrono::seconds> delays {
        std::chrono::seconds(30), std::chrono::seconds(120), std::chrono::seconds(600)};
    return delays;
}

QString WatcherService::normalizedReleaseName(const QString &name)
{
    QString normalized = name.toLower();
    normalized.replace(u'.', u' ').replace(u'-', u' ').replace(u'_', u' ');
    return text::trimmedSpacesAndTabs(normalized);
}

bool WatcherService::releaseNamesMatch(const QString &first, const QString &second)
{
    if (first.trimmed().isEmpty() || second.trimmed().isEmpty())
        return false;
    if (first == second)
        return true;
    const bool firstIsShorter = text::graphemeCount(first) <= text::graphemeCount(second);
    const QString &shorter = firstIsShorter ? first : second;
    const QString &longer = firstIsShorter ? second : first;
    if (text::graphemeCount(shorter) < shortestPrefixMatch)
        return false;
    return longer.startsWith(shorter);
}

template<typename Row, typename Connection, typename Service>
QCoro::Task<bool> WatcherService::skipReleaseInQueue(QString releaseName, QString normalizedName,
                                                     QString service, Service *client,
                                                     Connection connection)
{
    const QPointer<WatcherService> self(this);
    const auto queue = co_await client->fetchQueue(connection);
    if (!self)
        co_return true;
    QList<Row> kept;
    for (const Row &row : queue.rows) {
        if (row.title && releaseNamesMatch(normalizedReleaseName(*row.title), normalizedName))
            kept.append(row);
    }
    if (kept.size() > 1) {
        m_logger.warning(u"RAR release '%1' matches %2 rows in the %3 queue; removing none"_s.arg(
            releaseName, QString::number(kept.size()), service));
        co_return false;
    }
    if (kept.isEmpty())
        co_return false;

    bool removed = false;
    if constexpr (std::is_same_v<Service, SonarrService>) {
        const bool answer = co_await client->removeQueueItem(
            kept.first(), true, SonarrService::SharedDownloadGuard::refuseShared, false,
            connection);
        removed = answer;
    } else {
        const bool answer = co_await client->removeQueueItem(
            kept.first(), true, RadarrService::SharedDownloadCheck::refuseShared, false,
            connection);
        removed = answer;
    }
    // A refusal was logged by the service, and asking again would meet it again.
    if (removed && self)
        m_logger.info(u"Skipped RAR release in %1 queue: %2"_s.arg(service, releaseName));
    co_return true;
}

QCoro::Task<> WatcherService::skipRARRelease(QString releaseName)
{
    const QPointer<WatcherService> self(this);
    const platform::CancellationToken lifetime = m_lifetime.token();
    const QString normalizedName = normalizedReleaseName(releaseName);
    const QString sonarrName = u"Sonarr"_s;
    QStringList pending {sonarrName, u"Radarr"_s};

    for (int attempt = 0; attempt < rarSkipAttempts; ++attempt) {
        QStringList notAnswering;
        for (const QString &service : std::as_const(pending)) {
            // Read afresh at each attempt: a service switched off meanwhile is not asked.
            std::optional<SonarrConnection> sonarr;
            std::optional<RadarrConnection> radarr;
            bool connected = false;
            if (service == sonarrName) {
                sonarr = m_sonarr ? m_settings.sonarrConnection() : std::nullopt;
                connected = sonarr && sonarr->isConnected;
            } else {
                radarr = m_radarr ? m_settings.radarrConnection() : std::nullopt;
                connected = radarr && radarr->isConnected;
            }
            if (!connected) {
                if (attempt > 0)
                    notAnswering.append(service);
                continue;
            }

            bool found = false;
            try {
                if (sonarr) {
                    const bool answer = co_await skipReleaseInQueue<SonarrQueueItem>(
                        releaseName, normalizedName, service, m_sonarr, *sonarr);
                    found = answer;
                } else {
                    const bool answer = co_await skipReleaseInQueue<RadarrQueueItem>(
                        releaseName, normalizedName, service, m_radarr, *radarr);
                    found = answer;
                }
            } catch (const std::exception &error) {
                if (!self || lifetime.isCancelled())
                    co_return;
                m_logger.error(u"Failed to check/skip RAR release in %1: %2"_s.arg(
                    service, ArrServiceBase::describeFailure(error)));
                notAnswering.append(service);
                continue;
            }
            if (!self || lifetime.isCancelled() || found)
                co_return;
        }

        if (notAnswering.isEmpty()) {
            m_logger.debug(u"RAR release '%1' not found in Sonarr/Radarr queue (may be a manual "
                           u"download)"_s.arg(releaseName));
            co_return;
        }
        if (attempt == rarSkipAttempts - 1) {
            m_logger.error(
                u"Gave up skipping RAR release '%1' after %2 tries: %3 did not answer"_s.arg(
                    releaseName, QString::number(rarSkipAttempts), notAnswering.join(u", "_s)));
            co_return;
        }
        const bool waited = co_await m_clock.sleep(rarSkipRetryDelays().at(attempt), lifetime);
        if (!waited || !self || lifetime.isCancelled())
            co_return;
        pending = notAnswering;
    }
}

} // namespace kivora
