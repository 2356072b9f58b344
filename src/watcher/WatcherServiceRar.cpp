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

constexpr int handledReleasesCap = 5000;
constexpr int shortestPrefixMatch = 12;
constexpr int rarSkipAttempts = 4;

bool isRarVolume(const QString &path)
{
    static const QRegularExpression partPattern(u"^r\\d{2}$"_s);
    const QString extension = QFileInfo(path).suffix().toLower();
    return extension == u"rar"_s || partPattern.match(extension).hasMatch();
}

// Files a release brings along with its volumes that are of no use once the archive goes.
bool isArchiveSidecar(const QString &path)
{
    static const QSet<QString> extensions {u"sfv"_s,  u"srr"_s, u"srs"_s, u"nfo"_s,
                                           u"par2"_s, u"md5"_s, u"sha1"_s};
    return extensions.contains(QFileInfo(path).suffix().toLower());
}

struct Release
{
    QString directory;
    QString baseName;
    QStringList volumes;
};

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

void WatcherService::handleRARReleases(const QList<SkippedEntry> &skipped)
{
    QList<Release> releases;
    for (const SkippedEntry &entry : skipped) {
        const QString path = entry.file.toLocalFile();
        if (!isRarVolume(path))
            continue;
        const QFileInfo info(path);
        const QString directory = info.absolutePath();
        const QString baseName = info.completeBaseName();
        const auto release = std::find_if(releases.begin(), releases.end(), [&](const Release &r) {
            return r.directory == directory && r.baseName == baseName;
        });
        if (release == releases.end())
            releases.append({directory, baseName, {path}});
        else
            release->volumes.append(path);
    }

    bool changed = false;
    for (const Release &release : std::as_const(releases)) {
        const QString normalized = normalizedReleaseName(release.baseName);
        if (m_memory.handledRARReleases.contains(normalized))
            continue;
        // Handled from here on, whatever the Trash does with its files.
        insertCapped(normalized, m_memory.handledRARReleases, handledReleasesCap);
        changed = true;

        QSet<QString> related(release.volumes.cbegin(), release.volumes.cend());
        bool unpackedBeside = false;
        const QFileInfoList entries =
            QDir(release.directory)
                .entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
        for (const QFileInfo &entry : entries) {
            if (!watcher::isRegularFileEntry(entry))
                continue;
            if (mediaFileExtensions().contains(entry.suffix().toLower()))
                unpackedBeside = true;
            else if (entry.completeBaseName() == release.baseName
                     && (isRarVolume(entry.fileName()) || isArchiveSidecar(entry.fileName())))
                related.insert(entry.absoluteFilePath());
        }
        if (unpackedBeside) {
            // Trashing it now, and blocklisting its release, would throw away what the user
            // wanted, or have it grabbed again.
            m_logger.info(u"RAR archive '%1' lies beside an unpacked video; leaving the archive "
                          u"and its download alone."_s.arg(release.baseName));
            continue;
        }

        m_logger.warning(u"RAR archive detected: '%1' (%2 related file(s)). Trashing and skipping "
                         u"release."_s.arg(release.baseName, QString::number(related.size())));
        QStringList files(related.cbegin(), related.cend());
        files.sort();
        int trashed = 0;
        for (const QString &file : std::as_const(files)) {
            try {
                m_files.moveToTrash(file);
                ++trashed;
            } catch (const FileOperationError &error) {
                m_logger.error(u"Failed to trash '%1': %2"_s.arg(QFileInfo(file).fileName(),
                                                                 error.description()));
            }
        }
        m_logger.info(u"Trashed %1 file(s) for RAR release: %2"_s.arg(QString::number(trashed),
                                                                      release.baseName));
        skipRARRelease(release.baseName);
    }
    if (changed)
        scheduleCacheSave();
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
