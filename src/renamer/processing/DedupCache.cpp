#include "renamer/processing/DedupCache.h"

#include "core/AppLogger.h"
#include "core/Json.h"
#include "platform/AppPaths.h"
#include "platform/Clock.h"
#include "platform/FileAside.h"

#include <QCoreApplication>
#include <QCoroSignal>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QSaveFile>
#include <QTimer>

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

namespace kivora {

namespace {

// The stored form; every member may be missing.
struct DedupCacheFile
{
    std::optional<QStringList> outputPaths;
    std::optional<QStringList> outputFilenames;
    std::optional<QDateTime> legacyExpiry;
};

void fromJson(const json::Value &value, DedupCacheFile &out)
{
    out.outputPaths = value.getIfPresent<QStringList>(u"outputPaths");
    out.outputFilenames = value.getIfPresent<QStringList>(u"outputFilenames");
    out.legacyExpiry = value.getIfPresent<QDateTime>(u"legacyExpiry");
}

QJsonValue toJson(const DedupCacheFile &file, const json::EncodeOptions &options)
{
    return json::ObjectBuilder(options)
        .add(u"outputPaths", file.outputPaths)
        .add(u"outputFilenames", file.outputFilenames)
        .add(u"legacyExpiry", file.legacyExpiry)
        .object();
}

} // namespace

QString DedupCache::defaultFilePath()
{
    return platform::AppPaths::applicationSupportSubfolder(u"KivoraAI"_s) + u"/dedup-cache.json"_s;
}

QString DedupCache::standardizedPath(const QUrl &file)
{
    return QDir::cleanPath(file.toLocalFile());
}

DedupCache::DedupCache(const QString &filePath, const QList<QUrl> &historyOutputs,
                       platform::Clock &clock, QObject *parent)
    : QObject(parent)
    , m_filePath(filePath)
    , m_clock(clock)
{
    load(historyOutputs);
    QTimer::singleShot(0, this, &DedupCache::completeSeeding);
    if (QCoreApplication *app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &DedupCache::flush);
}

DedupCache::~DedupCache()
{
    flush();
}

void DedupCache::load(const QList<QUrl> &historyOutputs)
{
    QFile file(m_filePath);
    if (file.exists() && !file.open(QIODevice::ReadOnly)) {
        setAsideUnreadable(file.errorString());
    } else if (file.isOpen()) {
        try {
            const auto stored = json::decode<DedupCacheFile>(file.readAll());
            for (const QString &path : stored.outputPaths.value_or(QStringList()))
                rememberOutputPath(path);
            const QDateTime now = m_clock.now();
            const QDateTime expiry =
                stored.legacyExpiry.value_or(now.addSecs(legacyLifetimeSeconds));
            if (expiry > now && stored.outputFilenames && !stored.outputFilenames->isEmpty()) {
                m_legacyNames =
                    QSet<QString>(stored.outputFilenames->cbegin(), stored.outputFilenames->cend());
                m_legacyExpiry = expiry;
            }
        } catch (const json::DecodingError &error) {
            // Only the skips it held are lost: the history still seeds the paths.
            setAsideUnreadable(QString::fromUtf8(error.what()));
        }
    }
    for (const QUrl &output : historyOutputs)
        rememberOutputPath(standardizedPath(output));
}

void DedupCache::setAsideUnreadable(const QString &reason)
{
    const QString name = QFileInfo(m_filePath).fileName();
    if (const std::optional<QString> target = platform::moveFileAside(m_filePath)) {
        AppLogger::shared().warning(u"Dedup: could not read '%1' (%2); moved it to '%3'"_s.arg(
            name, reason, QFileInfo(*target).fileName()));
        return;
    }
    m_writesBlocked = true;
    AppLogger::shared().error(
        u"Dedup: could not read '%1' (%2) nor move it aside; it will not be overwritten"_s.arg(
            name, reason));
}

void DedupCache::completeSeeding()
{
    m_seedingComplete = true;
    emit seedingCompleted();
    AppLogger::shared().info(u"Dedup seeding complete: %1 output paths, %2 output names from an "
                             u"older cache"_s.arg(QString::number(m_outputPaths.size()),
                                                  QString::number(m_legacyNames.size())));
}

QCoro::Task<> DedupCache::waitForSeeding()
{
    if (m_seedingComplete)
        co_return;
    co_await qCoro(this, &DedupCache::seedingCompleted);
}

bool DedupCache::shouldSkip(const QUrl &file)
{
    if (m_processedURLs.contains(file))
        return true;
    const QString path = standardizedPath(file);
    const QString name = QFileInfo(path).fileName();
    if (m_processedOriginalPaths.contains(path)) {
        AppLogger::shared().debug(
            u"Dedup: skipping '%1' \u2014 original path already processed this session."_s.arg(
                name));
        return true;
    }
    if (m_outputPaths.contains(path)) {
        AppLogger::shared().debug(
            u"Dedup: skipping '%1' \u2014 it is a file the app already placed."_s.arg(name));
        return true;
    }
    if (m_legacyNames.remove(name)) {
        rememberOutputPath(path);
        schedulePersist();
        AppLogger::shared().debug(
            u"Dedup: skipping '%1' \u2014 matches an output named in an older "
            u"cache; now remembered by path."_s.arg(name));
        return true;
    }
    return false;
}

bool DedupCache::markProcessed(const QUrl &file)
{
    if (m_processedURLs.contains(file))
        return false;
    m_processedURLs.insert(file);
    m_processedOriginalPaths.insert(standardizedPath(file));
    return true;
}

void DedupCache::forgetProcessed(const QUrl &file)
{
    m_processedURLs.remove(file);
    m_processedOriginalPaths.remove(standardizedPath(file));
}

void DedupCache::recordProcessed(const QUrl &newLocation, const std::optional<QUrl> &original)
{
    m_processedURLs.insert(newLocation);
    rememberOutputPath(standardizedPath(newLocation));
    if (original)
        m_processedOriginalPaths.insert(standardizedPath(*original));
    schedulePersist();
    if (m_processedURLs.size() > processedPruneThreshold) {
        m_processedURLs.removeIf(
            [](const QUrl &url) { return !QFileInfo::exists(url.toLocalFile()); });
    }
}

void DedupCache::rememberOutputPath(const QString &path)
{
    if (m_outputPaths.contains(path))
        return;
    m_outputPaths.insert(path);
    m_outputOrder.append(path);
    while (m_outputOrder.size() > maxOutputPaths)
        m_outputPaths.remove(m_outputOrder.takeFirst());
}

void DedupCache::schedulePersist()
{
    m_dirty = true;
    if (m_pendingPersist)
        m_pendingPersist->cancel();
    m_pendingPersist.emplace();
    persistAfterQuiet(m_pendingPersist->token());
}

QCoro::Task<> DedupCache::persistAfterQuiet(platform::CancellationToken token)
{
    QPointer<DedupCache> self(this);
    platform::Clock &clock = m_clock;
    // A burst of renames ends in one write, a second after its last change.
    const bool quiet = co_await clock.sleep(1s, token);
    if (!quiet || !self || token.isCancelled())
        co_return;
    self->m_pendingPersist.reset();
    self->persist();
    self->m_dirty = false;
}

void DedupCache::flush()
{
    if (m_pendingPersist) {
        m_pendingPersist->cancel();
        m_pendingPersist.reset();
    }
    if (m_dirty) {
        persist();
        m_dirty = false;
    }
}

void DedupCache::persist()
{
    if (m_writesBlocked)
        return;
    if (m_legacyExpiry && *m_legacyExpiry <= m_clock.now()) {
        m_legacyNames.clear();
        m_legacyExpiry.reset();
    }
    DedupCacheFile stored;
    stored.outputPaths = m_outputOrder;
    if (!m_legacyNames.isEmpty()) {
        stored.outputFilenames = QStringList(m_legacyNames.cbegin(), m_legacyNames.cend());
        stored.legacyExpiry = m_legacyExpiry;
    }
    // The folder may have gone since start; a failed write is tried again with the next change.
    QDir().mkpath(QFileInfo(m_filePath).absolutePath());
    QSaveFile file(m_filePath);
    if (!file.open(QIODevice::WriteOnly))
        return;
    try {
        file.write(json::encode(stored));
    } catch (const json::EncodingError &) {
        file.cancelWriting();
        return;
    }
    file.commit();
}

} // namespace kivora
