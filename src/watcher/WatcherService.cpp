#include "watcher/WatcherService.h"

#include "core/AppLogger.h"
#include "core/settings/KivoSettingsStore.h"
#include "platform/Clock.h"
#include "platform/TestHost.h"
#include "platform/UserDefaults.h"
#include "platform/UserNotificationCenter.h"
#include "watcher/WatcherPaths.h"

#include <QPointer>

#include <chrono>

using namespace Qt::Literals::StringLiterals;

namespace kivora {

namespace {

// A burst of setting changes (a bookmark reload publishes several) leads to one application.
constexpr std::chrono::milliseconds settingsQuiet {200};
// At most one no-folder alert in this time.
constexpr double noFolderAlertInterval = 12 * 60 * 60;
const QString noFolderNotifiedAtKey = u"watcherNoFolderNotifiedAt"_s;

QString boolText(bool value)
{
    return value ? u"true"_s : u"false"_s;
}

QCoro::Task<> postAlert(platform::UserNotificationCenter *center,
                        platform::UserNotificationCenter::Request request)
{
    // A refused alert changes nothing: the next one may come after the quiet time anyway.
    const platform::UserNotificationCenter::AddResult result = co_await center->add(request);
    Q_UNUSED(result);
}

} // namespace

WatcherService::WatcherService(const Collaborators &collaborators, QObject *parent)
    : QObject(parent)
    , m_settings(collaborators.settings)
    , m_claims(collaborators.claims)
    , m_defaults(collaborators.defaults)
    , m_userNotifications(collaborators.userNotifications)
    , m_clock(collaborators.clock)
    , m_logger(collaborators.logger)
    , m_files(collaborators.files)
    , m_standsDown(collaborators.standsDown)
    , m_stateFile(collaborators.clock, collaborators.defaults, [this] { return m_memory; })
    , m_cleanup(collaborators.settings, collaborators.files, collaborators.logger,
                collaborators.clock)
    , m_sonarr(collaborators.sonarr)
    , m_radarr(collaborators.radarr)
    , m_engine(collaborators.engine)
    , m_processor(collaborators.processor)
    , m_processed(collaborators.processed)
    , m_languages(collaborators.languages)
    , m_results(collaborators.results)
    , m_notices(collaborators.notices)
    , m_history(collaborators.history)
    , m_requestItems(collaborators.requestItems)
    , m_pipelineEvents(collaborators.pipelineEvents)
    , m_analytics(collaborators.analytics)
{
    // Before anything reads the memory.
    m_memory = m_stateFile.load();
    connect(&m_events, &QFileSystemWatcher::directoryChanged, this,
            &WatcherService::onDirectoryChanged);
    if (m_engine && m_processor) {
        // The scan does not wait for its batch: files found later go into a batch of their own.
        connect(
            this, &WatcherService::readyFilesClaimed, this,
            [this](const QUrl &folder, const QList<Candidate> &files) { handOff(folder, files); });
    }

    // A test host and a copy that steps aside never watch, and must write nothing of their own.
    if (!platform::isTestHost() && !(m_standsDown && m_standsDown()))
        m_logger.info(u"WatcherService initialized."_s);
    const SettingsTriple settings = currentSettings();
    applySettings(settings.enabled, settings.urls, settings.autoApply);
    // A Qt signal carries no current value on connecting, so every notification below is a real
    // change; one that only returns to the values applied here changes nothing.
    m_lastDeliveredSettings = settings;

    for (const auto signal :
         {&KivoSettingsStore::isWatcherEnabledChanged, &KivoSettingsStore::watcherFolderURLsChanged,
          &KivoSettingsStore::autoApplyRenamesChanged})
        connect(&m_settings, signal, this, &WatcherService::onSettingsNotification);
}

WatcherService::~WatcherService()
{
    m_lifetime.cancel();
    if (m_settingsQuiet)
        m_settingsQuiet->cancel();
    for (const auto &[folder, task] : m_scanTasks)
        task->cancel();
    if (m_periodicScan)
        m_periodicScan->cancel();
}

void WatcherService::scheduleCacheSave()
{
    m_stateFile.scheduleSave();
}

WatcherService::SettingsTriple WatcherService::currentSettings() const
{
    return {m_settings.isWatcherEnabled(), m_settings.watcherFolderURLs(),
            m_settings.autoApplyRenames()};
}

void WatcherService::onSettingsNotification()
{
    if (m_settingsQuiet)
        m_settingsQuiet->cancel();
    m_settingsQuiet = std::make_shared<platform::CancellationSource>();
    deliverSettingsAfterQuiet(m_settingsQuiet->token());
}

QCoro::Task<> WatcherService::deliverSettingsAfterQuiet(platform::CancellationToken token)
{
    QPointer<WatcherService> self(this);
    const bool waited = co_await m_clock.sleep(settingsQuiet, token);
    if (!waited || token.isCancelled() || !self)
        co_return;
    const SettingsTriple settings = currentSettings();
    if (m_lastDeliveredSettings == settings)
        co_return;
    m_lastDeliveredSettings = settings;
    applySettings(settings.enabled, settings.urls, settings.autoApply);
}

void WatcherService::applySettings(bool enabled, const QList<QUrl> &urls, bool autoApply)
{
    if (platform::isTestHost() || (m_standsDown && m_standsDown()))
        return;

    const SettingsTriple applied {enabled, urls, autoApply};
    const bool changed = m_lastApplied != applied;
    const bool wasOn = m_lastApplied && m_lastApplied->enabled;
    m_lastApplied = applied;

    if (changed) {
        QStringList paths;
        for (const QUrl &url : urls)
            paths.append(url.toLocalFile());
        const QString joined = paths.join(u", "_s);
        m_logger.info(u"Watcher settings changed: enabled=%1, autoApply=%2, urls=[%3]"_s.arg(
            boolText(enabled), boolText(autoApply), joined.isEmpty() ? u"none"_s : joined));
    }

    if (enabled && !urls.isEmpty()) {
        if (wasOn) {
            startWatching(urls);
        } else {
            // Just switched on: a folder whose drive came back since the last resolution counts.
            m_settings.resolveWatcherFolderBookmarks();
            startWatching(m_settings.watcherFolderURLs());
        }
        return;
    }

    m_logger.info(u"Watcher conditions not met (enabled=%1, urls=%2). Stopping all watchers."_s.arg(
        boolText(enabled), QString::number(urls.size())));
    stopWatching();
    if (enabled)
        notifyNoUsableWatchFolder(m_settings.unresolvedWatcherFolderCount());
}

void WatcherService::startWatching(const QList<QUrl> &folders)
{
    QSet<QString> wanted;
    for (const QUrl &folder : folders)
        wanted.insert(watcher::standardizedPath(folder));
    QSet<QString> current;
    for (const auto &[folder, url] : m_folderSources)
        current.insert(folder);

    for (const QString &folder : current - wanted) {
        m_folderSources.erase(folder);
        releasePath(folder);
        m_logger.info(u"Watcher stopped for directory: "_s + folder);
        cancelScanTask(folder);
        m_firstEventTimestamps.erase(folder);
        stopSubfolderSources(folder);
    }
    for (const QString &folder : wanted - current)
        makeSource(folder);
    startPeriodicScan();
}

void WatcherService::notifyNoUsableWatchFolder(int unresolvedCount)
{
    const double now = double(m_clock.now().toMSecsSinceEpoch()) / 1000.0;
    const double last = m_defaults.doubleValue(noFolderNotifiedAtKey).value_or(0);
    if (now - last <= noFolderAlertInterval)
        return;
    // Stored before the post, so a refused post still counts.
    m_defaults.set(noFolderNotifiedAtKey, now);

    const QString text = unresolvedCount < 1
        ? u"No watch folder is set, so finished releases are not imported. Choose one in "
          u"Settings."_s
        : u"The folder you chose cannot be opened right now (%1 saved). Check that its drive is "
          u"connected, or choose it again in Settings."_s.arg(unresolvedCount);
    m_logger.error(u"Watcher is on but has no usable watch folder: "_s + text);

    platform::UserNotificationCenter::Request request;
    request.identifier = u"watcher-no-folder"_s;
    request.title = u"Downloads Are Not Being Imported"_s;
    request.body = text;
    request.sound = true;
    postAlert(&m_userNotifications, request);
}

} // namespace kivora
