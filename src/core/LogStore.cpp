#include "core/LogStore.h"

#include <QCoreApplication>
#include <QThread>

namespace kivora {

LogStore &LogStore::shared()
{
    static LogStore *const instance = [] {
        auto *store = new LogStore;
        // The first user may be a worker thread; the store belongs to the main thread.
        if (auto *app = QCoreApplication::instance(); app && store->thread() != app->thread())
            store->moveToThread(app->thread());
        return store;
    }();
    return *instance;
}

LogStore::LogStore(QObject *parent)
    : QObject(parent)
{ }

void LogStore::append(const QString &line)
{
    append(QStringList {line});
}

void LogStore::append(const QStringList &lines)
{
    if (lines.isEmpty())
        return;
    for (const QString &line : lines) {
        m_entries.append(line);
        if (m_entries.size() > maxEntries)
            m_entries.remove(0, trimBatchSize);
        ++m_revision;
    }
    emit entriesChanged();
    emit revisionChanged();
}

} // namespace kivora
