#pragma once

#include <QObject>
#include <QStringList>

namespace kivora {

// The recent log lines for the log console: a main-thread list, oldest first. AppLogger hands
// it every written line, in order, through queued calls; nothing else appends.
class LogStore : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QStringList entries READ entries NOTIFY entriesChanged)
    Q_PROPERTY(quint64 revision READ revision NOTIFY revisionChanged)

public:
    static constexpr int maxEntries = 5000;
    // Old lines go in batches so the list changes size in one step, not on every append.
    static constexpr int trimBatchSize = 500;

    // Created on first use and placed on the application's main thread.
    static LogStore &shared();

    explicit LogStore(QObject *parent = nullptr);

    QStringList entries() const { return m_entries; }
    // Counts every appended line, trimmed or not, so a view can tell that something came in.
    quint64 revision() const { return m_revision; }

    void append(const QString &line);
    // The same as appending each line in turn, with one change signal for them all.
    void append(const QStringList &lines);

signals:
    void entriesChanged();
    void revisionChanged();

private:
    QStringList m_entries;
    quint64 m_revision = 0;
};

} // namespace kivora
