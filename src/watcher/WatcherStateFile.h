#pragma once

#include "core/GenericFileCache.h"
#include "core/Json.h"
#include "platform/CancellationToken.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

namespace kivora {

namespace platform {
class Clock;
class UserDefaults;
} // namespace platform

// What the watcher keeps across restarts. Paths are cleaned absolute paths.
struct WatcherPersistentCache
{
    // File names of unfinished downloads already counted.
    QSet<QString> notifiedDownloads;
    // Normalised names of archive releases already handled.
    QSet<QString> handledRARReleases;
    // Files never to be offered again.
    QSet<QString> permanentlyRejectedFiles;
    // A failed file is not offered again before its time.
    QHash<QString, QDateTime> retryCooldowns;
    QHash<QString, int> retryFailureCounts;

    bool operator==(const WatcherPersistentCache &) const = default;
};

// Every member is required: a file that lacks one is not read at all.
void fromJson(const json::Value &value, WatcherPersistentCache &out);
QJsonValue toJson(const WatcherPersistentCache &cache, const json::EncodeOptions &options);

// The watcher's state file, "watcherStateCache.json" in the application's data folder. Every
// change of the state schedules a write 5 s later, restarted by each further change, so a burst
// of changes is one write; a change still waiting is written at once when the application quits.
// Lives on the main thread.
class WatcherStateFile : public QObject
{
    Q_OBJECT

public:
    // Gives the state to write, read at the moment of writing.
    using Snapshot = std::function<WatcherPersistentCache()>;

    static constexpr std::chrono::seconds saveDelay {5};

    // `clock` and `defaults` outlive this object.
    WatcherStateFile(platform::Clock &clock, platform::UserDefaults &defaults, Snapshot snapshot,
                     const QString &fileName = QStringLiteral("watcherStateCache.json"),
                     QObject *parent = nullptr);
    ~WatcherStateFile() override;

    QString filePath() const { return m_file.filePath(); }

    // The stored state; all empty when there is no file or it cannot be read whole. Entries
    // keyed by something other than an absolute path are dropped, and so are cool-downs that
    // have ended by now. Reading does not count as a change.
    WatcherPersistentCache load() const;

    // The state changed: write it once no other change has come for 5 s.
    void scheduleSave();
    // Writes the state now when it changed since the last write. A failed write is logged and
    // counts as written.
    void saveIfChanged();
    bool hasUnsavedChanges() const { return m_dirty; }

private:
    QCoro::Task<> saveAfterQuiet(platform::CancellationToken token);

    platform::Clock &m_clock;
    Snapshot m_snapshot;
    GenericFileCache<WatcherPersistentCache> m_file;
    bool m_dirty = false;
    std::shared_ptr<platform::CancellationSource> m_pendingSave;
};

} // namespace kivora
