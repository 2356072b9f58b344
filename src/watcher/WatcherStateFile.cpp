#include "watcher/WatcherStateFile.h"

#include "platform/Clock.h"

#include <QCoreApplication>
#include <QPointer>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace kivora {

namespace {

QList<QString> sorted(const QSet<QString> &set)
{
    QList<QString> list(set.cbegin(), set.cend());
    std::sort(list.begin(), list.end());
    return list;
}

QSet<QString> toSet(const QList<QString> &list)
{
    return QSet<QString>(list.cbegin(), list.cend());
}

bool isAbsolute(const QString &path)
{
    return path.startsWith(u'/');
}

} // namespace

void fromJson(const json::Value &value, WatcherPersistentCache &out)
{
    out.notifiedDownloads = toSet(value.get<QList<QString>>(u"notifiedDownloads"));
    out.handledRARReleases = toSet(value.get<QList<QString>>(u"handledRARReleases"));
    out.permanentlyRejectedFiles = toSet(value.get<QList<QString>>(u"permanentlyRejectedFiles"));
    out.retryCooldowns = value.get<QHash<QString, QDateTime>>(u"retryCooldowns");
    out.retryFailureCounts = value.get<QHash<QString, int>>(u"retryFailureCounts");
}

QJsonValue toJson(const WatcherPersistentCache &cache, const json::EncodeOptions &options)
{
    // Sorted, so an unchanged state writes the same bytes.
    return json::ObjectBuilder(options)
        .add(u"notifiedDownloads", sorted(cache.notifiedDownloads))
        .add(u"handledRARReleases", sorted(cache.handledRARReleases))
        .add(u"permanentlyRejectedFiles", sorted(cache.permanentlyRejectedFiles))
        .add(u"retryCooldowns", cache.retryCooldowns)
        .add(u"retryFailureCounts", cache.retryFailureCounts)
        .object();
}

WatcherStateFile::WatcherStateFile(platform::Clock &clock, platform::UserDefaults &defaults,
                                   Snapshot snapshot, const QString &fileName, QObject *parent)
    : QObject(parent)
    , m_clock(clock)
    , m_snapshot(std::move(snapshot))
    , m_file(fileName, clock, defaults)
{
    if (QCoreApplication *application = QCoreApplication::instance())
        connect(application, &QCoreApplication::aboutToQuit, this,
                &WatcherStateFile::saveIfChanged);
}

WatcherStateFile::~WatcherStateFile()
{
    if (m_pendingSave)
        m_pendingSave->cancel();
}

WatcherPersistentCache WatcherStateFile::load() const
{
    const std::optional<WatcherPersistentCache> stored = m_file.load();
    if (!stored)
        return {};
    WatcherPersistentCache state = *stored;
    state.permanentlyRejectedFiles.removeIf([](const QString &path) { return !isAbsolute(path); });
    const QDateTime now = m_clock.now();
    state.retryCooldowns.removeIf([&now](const QHash<QString, QDateTime>::iterator entry) {
        return !isAbsolute(entry.key()) || entry.value() <= now;
    });
    state.retryFailureCounts.removeIf(
        [](const QHash<QString, int>::iterator entry) { return !isAbsolute(entry.key()); });
    return state;
}

void WatcherStateFile::scheduleSave()
{
    m_dirty = true;
    if (m_pendingSave)
        m_pendingSave->cancel();
    m_pendingSave = std::make_shared<platform::CancellationSource>();
    saveAfterQuiet(m_pendingSave->token());
}

void WatcherStateFile::saveIfChanged()
{
    if (!m_dirty)
        return;
    m_file.saveImmediately(m_snapshot());
    m_dirty = false;
}

QCoro::Task<> WatcherStateFile::saveAfterQuiet(platform::CancellationToken token)
{
    const QPointer<WatcherStateFile> self(this);
    const bool slept = co_await m_clock.sleep(saveDelay, token);
    if (!self || !slept || token.isCancelled())
        co_return;
    saveIfChanged();
}

} // namespace kivora
