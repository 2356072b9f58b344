#pragma once

#include <QDateTime>
#include <QHash>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QTimer>

#include <optional>

namespace kivora {

// The first moment each Radarr or Sonarr download was seen finished, kept across restarts. A
// queue row whose files have vanished may only be untracked when its download was seen finished
// before they went. Entries are never changed or removed.
//
// The two operations may be called from any thread. The file is written whole, about 0.15 s after
// the last new entry, on this object's thread, and once more when the ledger is destroyed if a
// write is still due; a failed write is retried with the next entry.
class DownloadCompletionLedger : public QObject
{
    Q_OBJECT

public:
    static constexpr auto fileName = "downloadCompletionsV1.json";

    // Reads the ledger from `filePath`; a missing or unreadable file is an empty ledger.
    explicit DownloadCompletionLedger(QString filePath, QObject *parent = nullptr);
    ~DownloadCompletionLedger() override;

    // "radarr:ABC..." for client "Radarr" and hash "abc...".
    static QString key(const QString &client, const QString &hash);

    // Keeps `at` unless the download has a moment already; an absent or empty hash is ignored.
    void recordCompleted(const QString &client, const std::optional<QString> &hash,
                         const QDateTime &at);
    bool wasSeenCompleted(const QString &client, const std::optional<QString> &hash) const;

    // For tests: how many times the file was written.
    int writeCount() const { return m_writes; }

private:
    void write();

    QString m_filePath;
    mutable QMutex m_mutex;
    QHash<QString, QDateTime> m_completed;
    QTimer m_saveTimer;
    bool m_saveDue = false;
    int m_writes = 0;
};

} // namespace kivora
