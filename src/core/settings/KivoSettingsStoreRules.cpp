// Automatic mode and the watch folders, and the readers of settings that do more than return a
// value.

#include "core/AppLogger.h"
#include "core/settings/CleanupExtensions.h"
#include "core/settings/KivoSettingsStore.h"
#include "core/settings/LenientJson.h"
#include "core/settings/SettingsKeys.h"
#include "core/settings/SkipKeywords.h"
#include "platform/UserDefaults.h"

#include <QDir>
#include <qcoro/qcorotask.h>

using namespace Qt::Literals::StringLiterals;

namespace kivora {

namespace {

QString folderPath(const QUrl &folder)
{
    return QDir::cleanPath(folder.toLocalFile());
}

QString normalizedTriggerTitle(const QString &title)
{
    return title.toLower().trimmed();
}

} // namespace

// --- automatic mode and the watch folders

bool KivoSettingsStore::setAutomaticMode(bool on)
{
    if (!on) {
        setAutoApplyRenames(false);
        return false;
    }
    if (hasSavedWatchFolderBookmarks()
        || (m_hooks.watchFolderChooser && m_hooks.watchFolderChooser->chooseWatchFolders())) {
        setAutoApplyRenames(true);
        setIsWatcherEnabled(true);
        return true;
    }
    setAutoApplyRenames(false);
    return false;
}

void KivoSettingsStore::enforceAutomaticModeWatchFolder()
{
    if (!autoApplyRenames() || hasSavedWatchFolderBookmarks())
        return;
    setAutoApplyRenames(false);
    m_logger.warning(u"Automatic mode needs a watch folder and none is saved: switched to Manual "
                     "mode."_s);
    if (!m_hooks.userNotifications)
        return;
    platform::UserNotificationCenter::Request notice;
    notice.identifier = u"automatic-needs-watch-folder"_s;
    notice.title = u"Switched to Manual Mode"_s;
    notice.body = u"Automatic mode needs a watch folder, and none is set. Choose one in Settings "
                  "to turn Automatic mode back on."_s;
    notice.sound = true;
    // A notice the desktop refuses changes nothing: the mode is already switched.
    QCoro::connect(m_hooks.userNotifications->add(std::move(notice)), this, [] {});
}

bool KivoSettingsStore::hasSavedWatchFolderBookmarks() const
{
    const auto data = m_defaults.dataValue(SettingsKeys::watcherFolderBookmarks);
    const auto read = data ? readListLeniently<QByteArray>(*data) : std::nullopt;
    return read && !read->readable.isEmpty();
}

void KivoSettingsStore::syncPreferredDownloadFolder()
{
    const QString preferred = preferredDownloadFolderPath();
    const QString first =
        m_watcherFolderURLs.isEmpty() ? QString() : folderPath(m_watcherFolderURLs.first());
    if (preferred.isEmpty()) {
        if (!first.isEmpty())
            setPreferredDownloadFolderPath(first);
        return;
    }
    for (const QUrl &folder : std::as_const(m_watcherFolderURLs)) {
        if (folderPath(folder) == preferred)
            return;
    }
    setPreferredDownloadFolderPath(first.isNull() ? u""_s : first);
}

// --- readers

std::optional<QString> KivoSettingsStore::matchingSkipKeyword(const QUrl &fileUrl) const
{
    if (!m_skipKeywordsEnabled)
        return std::nullopt;
    return kivora::matchingSkipKeyword(
        m_skipKeywords, fileUrl.isLocalFile() ? fileUrl.toLocalFile() : fileUrl.path());
}

QSet<QString> KivoSettingsStore::activeCleanupExtensions() const
{
    if (!m_cachedActiveCleanupExtensions) {
        m_cachedActiveCleanupExtensions =
            kivora::activeCleanupExtensions(m_cleanupExtensionStates, m_customCleanupExtensions);
    }
    return *m_cachedActiveCleanupExtensions;
}

void KivoSettingsStore::recordUserRematch(const UserRematchRecord &record)
{
    UserRematches rematches = m_userRematches;
    rematches.insert(normalizedTriggerTitle(record.triggerTitle), record);
    setUserRematches(rematches);
}

std::optional<qint64> KivoSettingsStore::userRematchOverride(const QString &title) const
{
    const std::optional<MatchInfo> match = userRematchOverrideMatch(title);
    return match ? std::optional(match->tmdbId) : std::nullopt;
}

std::optional<MatchInfo> KivoSettingsStore::userRematchOverrideMatch(const QString &title) const
{
    const auto found = m_userRematches.constFind(normalizedTriggerTitle(title));
    if (found == m_userRematches.constEnd())
        return std::nullopt;
    return found->overrideMatch;
}

} // namespace kivora
