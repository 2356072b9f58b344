#pragma once

#include "platform/CancellationToken.h"
#include "renamer/processing/ProcessedSources.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

namespace kivora {

namespace platform {
class Clock;
}

// The memory that keeps the download-folder watcher from handing a file to the engine twice:
// sources handled in this run, the files the program placed (kept across runs, newest 20,000)
// and bare file names an older version of the file recorded, honoured until their expiry.
// Main thread only. Paths are compared cleaned ("." and ".." resolved), names exactly.
class DedupCache : public QObject, public ProcessedSources
{
    Q_OBJECT

public:
    static constexpr int maxOutputPaths = 20000;
    // Files renamed in this run are checked for existence only past this many.
    static constexpr int processedPruneThreshold = 10000;
    // How long names of an older file count when it set no expiry of its own.
    static constexpr qint64 legacyLifetimeSeconds = 30LL * 24 * 3600;

    // "KivoraAI/dedup-cache.json" in the application's data folder.
    static QString defaultFilePath();
    // The cleaned local path of a file URL.
    static QString standardizedPath(const QUrl &file);

    // Reads `filePath`, then adds the placed files of the rename history (`historyOutputs`,
    // oldest first). Seeding completes once the event loop runs. `clock` must outlive the cache.
    DedupCache(const QString &filePath, const QList<QUrl> &historyOutputs, platform::Clock &clock,
               QObject *parent = nullptr);
    // Writes changes still waiting for their debounce.
    ~DedupCache() override;

    // Returns once seeding has completed; never fails.
    QCoro::Task<> waitForSeeding();
    [[nodiscard]] bool isSeedingComplete() const { return m_seedingComplete; }

    // Whether the watcher must leave this ready file alone. A match on an older file's name is
    // turned into a remembered path on the way.
    bool shouldSkip(const QUrl &file);
    // A file placed at `newLocation`, from `original` when the caller moved it.
    void recordProcessed(const QUrl &newLocation, const std::optional<QUrl> &original);
    // Marks a source taken on by the watcher or the import reconciler; false when it already was,
    // so only the first caller goes on with the file.
    bool markProcessed(const QUrl &file);
    // Drops a source's mark again (its handling failed, or the placed file was removed), so a
    // later pass takes the file anew. Only this run's marks change; nothing is written.
    void forgetProcessed(const QUrl &file) override;
    // Writes pending changes now (at quit).
    void flush();

    [[nodiscard]] QStringList outputPaths() const { return m_outputOrder; }
    [[nodiscard]] QSet<QString> legacyNames() const { return m_legacyNames; }

signals:
    void seedingCompleted();

private:
    void load(const QList<QUrl> &historyOutputs);
    // Moves a damaged file aside before anything is written over it; when it cannot be moved,
    // nothing is written at all.
    void setAsideUnreadable(const QString &reason);
    void completeSeeding();
    void rememberOutputPath(const QString &path);
    void schedulePersist();
    QCoro::Task<> persistAfterQuiet(platform::CancellationToken token);
    void persist();

    const QString m_filePath;
    platform::Clock &m_clock;
    QSet<QUrl> m_processedURLs;
    QSet<QString> m_processedOriginalPaths;
    QSet<QString> m_outputPaths;
    QStringList m_outputOrder; // m_outputPaths, oldest first
    QSet<QString> m_legacyNames;
    std::optional<QDateTime> m_legacyExpiry;
    bool m_seedingComplete = false;
    bool m_dirty = false;
    bool m_writesBlocked = false;
    std::optional<platform::CancellationSource> m_pendingPersist;
};

} // namespace kivora
