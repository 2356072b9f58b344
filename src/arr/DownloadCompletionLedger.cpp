#include "arr/DownloadCompletionLedger.h"

#include "core/JsonFields.h"

#include <QFile>
#include <QSaveFile>

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

namespace kivora {
namespace {

// The file's content: one key, "completed", each moment in seconds since 2001-01-01 UTC.
struct LedgerState
{
    QHash<QString, QDateTime> completed;
};

constexpr auto kLedgerStateFields = std::tuple {json::field(u"completed", &LedgerState::completed)};

KIVORA_DEFINE_JSON_CODING(LedgerState, kLedgerStateFields)

} // namespace

DownloadCompletionLedger::DownloadCompletionLedger(QString filePath, QObject *parent)
    : QObject(parent)
    , m_filePath(std::move(filePath))
{
    QFile file(m_filePath);
    if (file.open(QIODevice::ReadOnly)) {
        try {
            m_completed = json::decode<LedgerState>(file.readAll()).completed;
        } catch (const json::DecodingError &) {
            // An unreadable ledger starts empty; the next entry writes a fresh file.
        }
    }
    m_saveTimer.setSingleShot(true);
    m_saveTimer.setInterval(150ms);
    connect(&m_saveTimer, &QTimer::timeout, this, &DownloadCompletionLedger::write);
}

DownloadCompletionLedger::~DownloadCompletionLedger()
{
    // The last entries are not lost to a quit within the save delay.
    if (m_saveDue)
        write();
}

QString DownloadCompletionLedger::key(const QString &client, const QString &hash)
{
    return client.toLower() + u':' + hash.toUpper();
}

void DownloadCompletionLedger::recordCompleted(const QString &client,
                                               const std::optional<QString> &hash,
                                               const QDateTime &at)
{
    if (!hash || hash->isEmpty())
        return;
    {
        QMutexLocker locker(&m_mutex);
        const QString entry = key(client, *hash);
        if (m_completed.contains(entry))
            return;
        m_completed.insert(entry, at);
        m_saveDue = true;
    }
    // The timer lives on this object's thread; a caller on another thread asks it to start.
    QMetaObject::invokeMethod(this, [this] { m_saveTimer.start(); });
}

bool DownloadCompletionLedger::wasSeenCompleted(const QString &client,
                                                const std::optional<QString> &hash) const
{
    if (!hash)
        return false;
    QMutexLocker locker(&m_mutex);
    return m_completed.contains(key(client, *hash));
}

void DownloadCompletionLedger::write()
{
    LedgerState state;
    {
        QMutexLocker locker(&m_mutex);
        state.completed = m_completed;
        m_saveDue = false;
    }
    QSaveFile file(m_filePath);
    const bool written =
        file.open(QIODevice::WriteOnly) && file.write(json::encode(state)) >= 0 && file.commit();
    if (!written) {
        QMutexLocker locker(&m_mutex);
        m_saveDue = true;
        return;
    }
    ++m_writes;
}

} // namespace kivora
