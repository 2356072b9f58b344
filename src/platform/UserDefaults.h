#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QMutex>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVariant>

#include <optional>

namespace kivora::platform {

class Clock;

// Small persistent settings under string keys, kept in one JSON file.
//
// Values are bool, integer (qint64), double, string (QString), data (QByteArray), date (QDateTime,
// kept in UTC to the millisecond), string list (QStringList), dictionary (QVariantMap) and array
// (QVariantList) of these, nested as deep as needed. Every value is stored with its type, so it
// comes back after a reload as the same type it was set as: set() turns the smaller integer types
// into qint64 and float into double at once, so reads before and after a reload agree.
//
// Writes are coalesced: set() and remove() only note the changed key and start a short
// single-shot timer; the file is then replaced atomically. sync() writes at once and the
// destructor flushes. Other processes (a second instance, a helper) may share the file: each write
// takes the lock file "<file>.lock", reads the file again and changes only the keys this store has
// changed since its last write, so keys written by others meanwhile are kept. A write that fails
// leaves the previous file as it was and is tried again by itself after a pause that doubles with
// every failure in a row (one second, then two, four, ... up to five minutes), and also with the
// next change or sync().
//
// A file that cannot be read or parsed at all is moved aside (renamed with a ".corrupt-<time>"
// suffix), logged, and the store starts empty; it is never overwritten. A value that cannot be
// read costs only its key: it is logged and left out, and stays in the file as it is until this
// store sets or removes that key. A file written in a later format is read as far as its values
// look like ours and never written: changes then stay in memory.
//
// Thread-safe. valueChanged() and changed() are emitted on the thread that made the change, after
// the store's lock is released, and only when a value really changed (type included).
class UserDefaults : public QObject
{
    Q_OBJECT

public:
    // The application's store, AppPaths::config()/defaults.json; flushed when the application
    // quits.
    static UserDefaults &standard();

    // Pauses before a retry on the system clock.
    explicit UserDefaults(const QString &filePath, QObject *parent = nullptr);
    // Pauses before a retry on `clock`, which must outlive the store.
    UserDefaults(const QString &filePath, Clock &clock, QObject *parent = nullptr);
    ~UserDefaults() override;

    [[nodiscard]] QString filePath() const { return m_filePath; }

    // An invalid QVariant when `key` is absent.
    [[nodiscard]] QVariant value(const QString &key) const;
    [[nodiscard]] bool contains(const QString &key) const;
    // Sorted.
    [[nodiscard]] QStringList keys() const;

    // The value when it is present and of exactly this type, otherwise nothing: a stored string is
    // not a bool and a stored integer is not a double.
    [[nodiscard]] std::optional<bool> boolValue(const QString &key) const;
    [[nodiscard]] std::optional<qint64> integerValue(const QString &key) const;
    [[nodiscard]] std::optional<double> doubleValue(const QString &key) const;
    [[nodiscard]] std::optional<QString> stringValue(const QString &key) const;
    [[nodiscard]] std::optional<QByteArray> dataValue(const QString &key) const;
    [[nodiscard]] std::optional<QDateTime> dateValue(const QString &key) const;
    [[nodiscard]] std::optional<QStringList> stringListValue(const QString &key) const;
    [[nodiscard]] std::optional<QVariantMap> dictionaryValue(const QString &key) const;
    [[nodiscard]] std::optional<QVariantList> arrayValue(const QString &key) const;

    // Stores `value` under `key`; an invalid QVariant removes the key. Answers false, logs, and
    // changes nothing when the value (or something nested in it) is of a type the store cannot
    // keep, or is a non-finite double, or an invalid date or one outside the years 1 to 9999.
    bool set(const QString &key, const QVariant &value);
    void remove(const QString &key);

    // Writes pending changes now. True when the file holds every change.
    bool sync();

signals:
    void valueChanged(const QString &key);
    void changed();

private:
    template<typename T>
    std::optional<T> typedValue(const QString &key, QMetaType::Type type) const;
    void load();
    // False (and writes blocked) when the file could not be moved. `instead` says what the store
    // does next, for the log.
    bool moveAside(const QString &reason, const QString &instead);
    void blockWrites();
    void scheduleWrite();
    bool writeNow();
    bool writeChanges(const QVariantMap &changes, const QVariantMap &everything, QString *error);
    void scheduleRetry();

    const QString m_filePath;
    Clock &m_clock;
    mutable QMutex m_mutex;
    QVariantMap m_values;
    // Keys set or removed since the last write that landed.
    QSet<QString> m_changed;
    bool m_writeScheduled = false;
    // Set when the file must not be written: a damaged file could not be moved aside (writing
    // would destroy it), or it is of a later format than this version writes.
    bool m_writesBlocked = false;
    int m_failedWrites = 0; // in a row
    bool m_retryScheduled = false;
    bool m_closing = false; // in the destructor: its last write gets no retry
    // Held from taking the changes to the end of the write, so an older change never lands
    // after a newer one.
    QMutex m_writeMutex;
    QTimer m_writeTimer;
};

} // namespace kivora::platform
