#pragma once

#include <QString>
#include <QtGlobal>
#include <qcoro/qcorofwd.h>

#include <memory>
#include <optional>

namespace kivora {

class LogStore;

// Ordered by severity; the values are fixed because they are compared and may be persisted.
enum class LogLevel { debug = 0, info = 1, warning = 2, error = 3 };

// The level for a raw value, or none outside 0..3.
std::optional<LogLevel> logLevelFromRawValue(int rawValue);
// "DEBUG", "INFO", "WARNING" or "ERROR": the label written into a line.
QString logLevelLabel(LogLevel level);

// When the log file is cut back, and to what.
struct LogFilePolicy
{
    quint64 maxSize = 20ull * 1024 * 1024; // a file larger than this is cut back ...
    quint64 keepSize = 15ull * 1024 * 1024; // ... to at most its last this many bytes
    quint64 checkInterval = 100; // the size is looked at after every this many written lines

    bool operator==(const LogFilePolicy &) const = default;
};

// The program's one logger. Every call returns at once: the line is stamped on the caller's
// side and queued; a writer thread of the logger's own takes the queue in call order, redacts
// each message, appends the line to the log file and hands it to a `LogStore` on that store's
// thread, in the same order. Nothing a caller does can make logging fail: file errors are
// swallowed, and the next line tries the file again.
//
// Line format: "[<UTC time, whole seconds, Z>] [<LEVEL>] " then "[<category>] " only when a
// category is given, then the redacted message. A null QString (the default) means "no
// category"; an empty but non-null one writes an empty pair of brackets.
//
// DEBUG lines are never written: the minimum level is INFO and nothing changes it.
class AppLogger
{
public:
    // The process-wide logger, writing "Kivora.log" in the application's data folder and
    // handing lines to LogStore::shared(). Created on first use, from any thread.
    static AppLogger &shared();

    // A logger of its own (tests, benchmarks): writes `logFilePath` (its folder is not created)
    // and hands lines to `store`, when given, which must outlive the logger.
    explicit AppLogger(const QString &logFilePath, LogStore *store = nullptr,
                       const LogFilePolicy &policy = {});
    ~AppLogger(); // writes out what is queued, then stops the writer
    AppLogger(const AppLogger &) = delete;
    AppLogger &operator=(const AppLogger &) = delete;

    void debug(const QString &message, const QString &category = {});
    void info(const QString &message, const QString &category = {});
    void warning(const QString &message, const QString &category = {});
    void error(const QString &message, const QString &category = {});
    void log(LogLevel level, const QString &message, const QString &category = {});

    // Repeat suppression for pollers that find the same condition on every cycle: the line is
    // written only when `state` differs from the state last written under `key`. A level below
    // the minimum records nothing, so a later admitted call still writes.
    void logIfChanged(const QString &key, const QString &state, LogLevel level,
                      const QString &message, const QString &category = {});
    // The same at a fixed level, with the message itself as the state.
    void infoIfChanged(const QString &key, const QString &message, const QString &category = {});
    void debugIfChanged(const QString &key, const QString &message, const QString &category = {});
    // The next keyed write under `key` is written whatever its state.
    void forgetLastLogged(const QString &key);

    // Empties the log file (in call order with the lines). LogStore and the remembered states
    // are left as they are.
    void clearLog();
    // The whole log file as text (invalid UTF-8 replaced), read after every line handed in so
    // far; the empty string when the file cannot be read. Include <qcoro/qcorotask.h> to use.
    QCoro::Task<QString> readLog();

    // Blocks until every line handed in so far is in the file. Called on the LogStore's thread,
    // it also delivers those lines to the store before returning. For tests and shutdown.
    void flush();

    // Hides addresses, hosts, mailboxes and credentials in a message. Pure; any thread.
    static QString redact(const QString &message);

    // Cuts the file at `path` back to its last `keepSize` bytes, starting after the first line
    // feed in them, when it is larger than `maxSize`; the file is replaced atomically. Returns
    // true when it was cut; false when it was not (with `error` set when that was a failure).
    static bool trimLogFile(const QString &path, quint64 maxSize, quint64 keepSize,
                            QString *error = nullptr);

    // Routes Qt log messages into AppLogger::shared() at the matching level, with the category
    // name as the line's category: the "kivora.*" categories (the platform layer logs that way),
    // the QML engine's "qt.qml*" categories, the QML console ("qml", "js"), the engine's errors
    // in a QML document (under "qml"), and every fatal message. All but the "kivora.*" ones also
    // go on to the handler that was installed before, as every other message does. Install it
    // before the application object, so a failure to start is logged too. Idempotent.
    static void installMessageHandler();

    QString logFilePath() const;
    LogLevel minimumLevel() const;
    LogFilePolicy policy() const;

private:
    struct SharedTag
    {
    };
    explicit AppLogger(SharedTag);

    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace kivora
