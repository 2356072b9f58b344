#pragma once

#include "core/Json.h"
#include "platform/CancellationToken.h"
#include "platform/Clock.h"

#include <QByteArray>
#include <QString>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace kivora {

namespace platform {
class UserDefaults;
}

// The file side of GenericFileCache, free of the value type: where the file is, the debounced and
// the immediate write, and the move of an old user-defaults entry into the file.
class GenericFileCacheFile
{
public:
    GenericFileCacheFile(const QString &fileName, platform::Clock &clock,
                         platform::UserDefaults &defaults);
    GenericFileCacheFile(const GenericFileCacheFile &) = delete;
    GenericFileCacheFile &operator=(const GenericFileCacheFile &) = delete;
    // Leaves a pending debounced save running: it still writes.
    ~GenericFileCacheFile() = default;

    [[nodiscard]] QString filePath() const { return m_filePath; }

    // Nothing when the file is missing; a file that exists but cannot be opened is set aside.
    [[nodiscard]] std::optional<QByteArray> read() const;
    // Moves a file that holds something this program cannot read out of the way (logged), so
    // the next save does not destroy it. When it cannot be moved, this cache stops writing.
    void setAsideUnreadable(const QString &reason) const;
    // Calls `encode` and writes its bytes once no other debounced save has come for 150 ms. An
    // empty result or a failed write is dropped without a word.
    void saveDebounced(std::function<std::optional<QByteArray>()> encode);
    // Cancels a pending debounced save and writes `bytes` now; a failure is one line in the
    // system log.
    void saveImmediately(const std::optional<QByteArray> &bytes, const QString &encodeError);
    void removeFile() const;
    void migrateFromUserDefaults(const QString &key);

private:
    void cancelPendingSave();

    const QString m_filePath;
    mutable bool m_writesBlocked = false;
    platform::Clock &m_clock;
    platform::UserDefaults &m_defaults;
    std::unique_ptr<platform::CancellationSource> m_pendingSave;
};

// One value of type T kept as a JSON file (core/Json.h coding, no envelope) in the application's
// data folder. Owners version a format by the file name ("subtitleRetryV1.json"). Lives on the
// main thread. Two caches on one file name share it with no coordination.
//
// save() is debounced: only the last value of a burst of saves less than 150 ms apart is written.
// The write runs on the cache's thread after the pause, so a later saveImmediately() or
// removeFile() is never undone by an earlier debounced save. Every write replaces the file
// atomically.
template<typename T>
class GenericFileCache
{
public:
    // `clock` and `defaults` must outlive every save this cache starts.
    GenericFileCache(const QString &fileName, platform::Clock &clock,
                     platform::UserDefaults &defaults)
        : m_file(fileName, clock, defaults)
    { }

    [[nodiscard]] QString filePath() const { return m_file.filePath(); }

    // Nothing when the file is missing, unreadable or not a T; owners fall back to their default.
    // A file that holds something else is moved aside first, so the owner's next save cannot
    // overwrite what the user might still recover.
    [[nodiscard]] std::optional<T> load() const
    {
        const std::optional<QByteArray> bytes = m_file.read();
        if (!bytes || bytes->isEmpty())
            return std::nullopt;
        try {
            return json::decode<T>(*bytes);
        } catch (const std::exception &error) {
            m_file.setAsideUnreadable(QString::fromUtf8(error.what()));
            return std::nullopt;
        }
    }

    void save(const T &value)
    {
        m_file.saveDebounced([value]() -> std::optional<QByteArray> {
            try {
                return json::encode(value);
            } catch (const std::exception &) {
                return std::nullopt;
            }
        });
    }

    void saveImmediately(const T &value)
    {
        try {
            m_file.saveImmediately(json::encode(value), {});
        } catch (const std::exception &error) {
            m_file.saveImmediately(std::nullopt, QString::fromUtf8(error.what()));
        }
    }

    // A missing file is fine. A pending debounced save still writes.
    void removeFile() const { m_file.removeFile(); }

    // Moves the raw data under `key` in user defaults into the file, replacing it, and removes the
    // key once the file holds it. Owners call it before every load(); without the key it does
    // nothing. A failed write keeps the key, so the next call tries again.
    void migrateFromUserDefaults(const QString &key) { m_file.migrateFromUserDefaults(key); }

private:
    GenericFileCacheFile m_file;
};

} // namespace kivora
