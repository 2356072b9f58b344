#include "core/AppLogger.h"

#include "core/LogStore.h"
#include "platform/AppPaths.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QPromise>
#include <QSaveFile>
#include <QStandardPaths>
#include <QThread>
#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotask.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <thread>

using namespace Qt::Literals::StringLiterals;

namespace kivora {

std::optional<LogLevel> logLevelFromRawValue(int rawValue)
{
    if (rawValue < int(LogLevel::debug) || rawValue > int(LogLevel::error))
        return std::nullopt;
    return LogLevel(rawValue);
}

QString logLevelLabel(LogLevel level)
{
    switch (level) {
    case LogLevel::debug:
        return u"DEBUG"_s;
    case LogLevel::info:
        return u"INFO"_s;
    case LogLevel::warning:
        return u"WARNING"_s;
    case LogLevel::error:
        return u"ERROR"_s;
    }
    return {};
}

namespace {

const QString kLogFileName = u"Kivora.log"_s;

// One queued piece of work for the writer: a line to write (possibly keyed for repeat
// suppression) or, when `call` is set, anything else that must happen in call order.
struct Job
{
    std::function<void()> call;
    LogLevel level = LogLevel::info;
    qint64 secsSinceEpoch = 0;
    QString message;
    QString category;
    QString key; // non-null: write only when `state` differs from the last under this key
    QString state;
};

// The time is taken here, on the caller's side, so a line carries the moment it was logged.
Job lineJob(LogLevel level, const QString &message, const QString &category)
{
    Job job;
    job.level = level;
    job.secsSinceEpoch = QDateTime::currentSecsSinceEpoch();
    job.message = message;
    job.category = category;
    return job;
}

// The old program wrote "Kivora AI.log" in a folder of its own; it is not read any more.
void retireOldLog(const QString &dataRoot)
{
    const QString folder = dataRoot + u"/Kivora AI"_s;
    QFile::remove(folder + u"/Kivora AI.log"_s);
    const QDir dir(folder);
    if (dir.exists() && dir.isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden))
        QDir().rmdir(folder);
}

// Carries written lines to the store's thread. A busy writer does not post one event per line:
// lines gather here and one queued call takes all that have gathered, in order.
class StoreHandoff : public std::enable_shared_from_this<StoreHandoff>
{
public:
    explicit StoreHandoff(LogStore *store)
        : m_store(store)
    { }

    LogStore *store() const { return m_store; }

    void post(const QString &line)
    {
        {
            const std::lock_guard lock(m_mutex);
            m_lines.append(line);
            if (m_posted)
                return;
            m_posted = true;
        }
        QMetaObject::invokeMethod(
            m_store, [self = shared_from_this()] { self->deliver(); }, Qt::QueuedConnection);
    }

private:
    void deliver()
    {
        QStringList lines;
        {
            const std::lock_guard lock(m_mutex);
            lines.swap(m_lines);
            m_posted = false;
        }
        m_store->append(lines);
    }

    LogStore *const m_store;
    std::mutex m_mutex;
    QStringList m_lines;
    bool m_posted = false;
};

} // namespace

struct AppLogger::Private
{
    // Fixed before the writer starts.
    QString logFilePath;
    bool fileEnabled = true; // false when there is no data folder: lines reach the store only
    std::shared_ptr<StoreHandoff> handoff; // none: lines go to the file only
    LogFilePolicy policy;
    LogLevel minimumLevel = LogLevel::info;

    // The writer thread's own.
    QFile file;
    quint64 writeCount = 0;
    QHash<QString, QString> lastLoggedMessages;
    qint64 stampSecs = -1;
    QString stamp;

    // The queue between callers and the writer.
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<Job> queue;
    bool stopping = false;
    std::thread writer;

    void start()
    {
        writer = std::thread([this] { run(); });
    }

    void enqueue(Job job)
    {
        {
            const std::lock_guard lock(mutex);
            queue.push_back(std::move(job));
        }
        wake.notify_one();
    }

    void enqueueCall(std::function<void()> call)
    {
        Job job;
        job.call = std::move(call);
        enqueue(std::move(job));
    }

    bool onWriterThread() const { return std::this_thread::get_id() == writer.get_id(); }

    // Returns once every job queued before the call has run.
    void drain()
    {
        if (onWriterThread())
            return;
        std::promise<void> done;
        auto finished = done.get_future();
        enqueueCall([&done] { done.set_value(); });
        finished.wait();
    }

    void stop()
    {
        {
            const std::lock_guard lock(mutex);
            stopping = true;
        }
        wake.notify_one();
        if (writer.joinable())
            writer.join();
    }

    void run()
    {
        std::deque<Job> batch;
        for (;;) {
            {
                std::unique_lock lock(mutex);
                wake.wait(lock, [this] { return stopping || !queue.empty(); });
                if (queue.empty())
                    return; // stopping, and everything queued before has been written
                batch.swap(queue);
            }
            for (Job &job : batch)
                process(job);
            batch.clear();
        }
    }

    void process(Job &job)
    {
        if (job.call) {
            job.call();
            return;
        }
        if (!job.key.isNull()) {
            const auto last = lastLoggedMessages.constFind(job.key);
            if (last != lastLoggedMessages.cend() && *last == job.state)
                return;
            lastLoggedMessages.insert(job.key, job.state);
        }
        write(job);
    }

    const QString &timestamp(qint64 secs)
    {
        if (secs != stampSecs) {
            stampSecs = secs;
            stamp = QDateTime::fromSecsSinceEpoch(secs, Qt::UTC).toString(Qt::ISODate);
        }
        return stamp;
    }

    void write(const Job &job)
    {
        const QString &time = timestamp(job.secsSinceEpoch);
        const QString label = logLevelLabel(job.level);
        const QString message = AppLogger::redact(job.message);

        QString line;
        line.reserve(time.size() + label.size() + job.category.size() + message.size() + 10);
        line += u'[' + time + u"] ["_s + label + u"] "_s;
        if (!job.category.isNull())
            line += u'[' + job.category + u"] "_s;
        line += message;

        // The console gets the line whether or not the file takes it.
        if (handoff)
            handoff->post(line);

        QByteArray bytes = line.toUtf8();
        bytes.append('\n');
        if (!ensureOpen())
            return;
        const qint64 sizeBefore = file.size();
        if (file.write(bytes) != bytes.size()) {
            // A short write (a full disk) leaves the start of the line behind, and the next line
            // would be glued onto it: cut the file back to where this line began.
            if (sizeBefore >= 0)
                file.resize(sizeBefore);
            // Lose this line only: reopen and try again with the next one.
            file.close();
            return;
        }
        ++writeCount;
        if (policy.checkInterval > 0 && writeCount % policy.checkInterval == 0)
            trimIfNeeded();
    }

    bool ensureOpen()
    {
        if (file.isOpen())
            return true;
        if (!fileEnabled)
            return false;
        file.setFileName(logFilePath);
        // Append mode makes every write land at the current end of the file.
        return file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered);
    }

    void trimIfNeeded()
    {
        // The cut replaces the file, so the handle on the old one must go first.
        file.close();
        AppLogger::trimLogFile(logFilePath, policy.maxSize, policy.keepSize);
        ensureOpen();
    }

    // Start-up: a file left over-size by the last run is cut before the first line.
    void openFile()
    {
        AppLogger::trimLogFile(logFilePath, policy.maxSize, policy.keepSize);
        ensureOpen(); // creates the file when missing
    }

    void clear()
    {
        if (ensureOpen())
            file.resize(0);
    }

    QString read() const
    {
        QFile in(logFilePath);
        if (!in.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(in.readAll());
    }
};

AppLogger &AppLogger::shared()
{
    // Never destroyed: code that runs during static destruction may still log. Whatever is
    // queued at exit is written out first.
    static AppLogger *const instance = [] {
        auto *logger = new AppLogger(SharedTag {});
        std::atexit([] { AppLogger::shared().d->drain(); });
        return logger;
    }();
    return *instance;
}

AppLogger::AppLogger(SharedTag)
    : d(std::make_unique<Private>())
{
    d->handoff = std::make_shared<StoreHandoff>(&LogStore::shared());
    const QString dataRoot = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    const QString folder = platform::AppPaths::applicationSupport();
    if (dataRoot.isEmpty() || !QFileInfo(folder).isDir()) {
        // Without a data folder the lines still reach the console, but no file is written.
        d->logFilePath = QDir::tempPath() + u'/' + kLogFileName;
        d->fileEnabled = false;
        d->start();
        return;
    }
    d->logFilePath = folder + u'/' + kLogFileName;
    d->start();
    d->enqueueCall([p = d.get(), dataRoot] {
        retireOldLog(dataRoot);
        p->openFile();
    });
}

AppLogger::AppLogger(const QString &logFilePath, LogStore *store, const LogFilePolicy &policy)
    : d(std::make_unique<Private>())
{
    d->logFilePath = logFilePath;
    if (store)
        d->handoff = std::make_shared<StoreHandoff>(store);
    d->policy = policy;
    d->start();
    d->enqueueCall([p = d.get()] { p->openFile(); });
}

AppLogger::~AppLogger()
{
    d->stop();
}

void AppLogger::debug(const QString &message, const QString &category)
{
    log(LogLevel::debug, message, category);
}

void AppLogger::info(const QString &message, const QString &category)
{
    log(LogLevel::info, message, category);
}

void AppLogger::warning(const QString &message, const QString &category)
{
    log(LogLevel::warning, message, category);
}

void AppLogger::error(const QString &message, const QString &category)
{
    log(LogLevel::error, message, category);
}

void AppLogger::log(LogLevel level, const QString &message, const QString &category)
{
    if (level < d->minimumLevel)
        return;
    d->enqueue(lineJob(level, message, category));
}

void AppLogger::logIfChanged(const QString &key, const QString &state, LogLevel level,
                             const QString &message, const QString &category)
{
    if (level < d->minimumLevel)
        return;
    Job job = lineJob(level, message, category);
    // A null key would read as "not keyed" on the writer's side.
    job.key = key.isNull() ? u""_s : key;
    job.state = state.isNull() ? u""_s : state;
    d->enqueue(std::move(job));
}

void AppLogger::infoIfChanged(const QString &key, const QString &message, const QString &category)
{
    logIfChanged(key, message, LogLevel::info, message, category);
}

void AppLogger::debugIfChanged(const QString &key, const QString &message, const QString &category)
{
    logIfChanged(key, message, LogLevel::debug, message, category);
}

void AppLogger::forgetLastLogged(const QString &key)
{
    d->enqueueCall([p = d.get(), key] { p->lastLoggedMessages.remove(key); });
}

void AppLogger::clearLog()
{
    d->enqueueCall([p = d.get()] { p->clear(); });
}

QCoro::Task<QString> AppLogger::readLog()
{
    auto promise = std::make_shared<QPromise<QString>>();
    const QFuture<QString> future = promise->future();
    promise->start();
    d->enqueueCall([p = d.get(), promise] {
        promise->addResult(p->read());
        promise->finish();
    });
    co_return co_await future;
}

void AppLogger::flush()
{
    d->drain();
    if (d->handoff && d->handoff->store()->thread() == QThread::currentThread())
        QCoreApplication::sendPostedEvents(d->handoff->store(), QEvent::MetaCall);
}

bool AppLogger::trimLogFile(const QString &path, quint64 maxSize, quint64 keepSize, QString *error)
{
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile())
        return false;
    const auto size = quint64(info.size());
    if (size <= maxSize)
        return false;

    QFile in(path);
    if (!in.open(QIODevice::ReadOnly)) {
        if (error)
            *error = in.errorString();
        return false;
    }
    const quint64 offset = size > keepSize ? size - keepSize : 0;
    QByteArray tail;
    if (in.seek(qint64(offset)))
        tail = in.readAll();
    in.close();

    // Keep whole lines only: drop everything up to and including the first line feed.
    const qsizetype newline = tail.indexOf('\n');
    const QByteArray kept = newline < 0 ? QByteArray() : tail.mid(newline + 1);

    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(kept) != kept.size() || !out.commit()) {
        if (error)
            *error = out.errorString();
        return false;
    }
    return true;
}

QString AppLogger::logFilePath() const
{
    return d->logFilePath;
}

LogLevel AppLogger::minimumLevel() const
{
    return d->minimumLevel;
}

LogFilePolicy AppLogger::policy() const
{
    return d->policy;
}

// Qt messages -----------------------------------------------------------------------------------

namespace {

std::atomic<QtMessageHandler> previousHandler = nullptr;

bool isScriptDocument(QLatin1StringView file)
{
    return file.endsWith(".qml"_L1) || file.endsWith(".js"_L1) || file.endsWith(".mjs"_L1);
}

// The category a Qt message is logged under, or none when it stays out of the log: our own
// categories, the QML engine's ("qt.qml*"), what QML code writes to its console ("qml", "js"),
// and anything fatal. The engine reports errors in a QML document (a binding that throws, a
// missing property) without a category of its own but with the document as the message's file;
// those go under "qml".
std::optional<QString> logCategory(QtMsgType type, const QMessageLogContext &context)
{
    const QLatin1StringView category(context.category ? context.category : "");
    if (category.startsWith("kivora."_L1) || category.startsWith("qt.qml"_L1)
        || category == "qml"_L1 || category == "js"_L1)
        return QString(category);
    if (isScriptDocument(QLatin1StringView(context.file ? context.file : "")))
        return u"qml"_s;
    if (type == QtFatalMsg)
        return QString(category);
    return std::nullopt;
}

LogLevel logLevel(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg:
        return LogLevel::debug;
    case QtInfoMsg:
        return LogLevel::info;
    case QtWarningMsg:
        return LogLevel::warning;
    case QtCriticalMsg:
    case QtFatalMsg:
        return LogLevel::error;
    }
    return LogLevel::error;
}

void routeQtMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (const std::optional<QString> category = logCategory(type, context)) {
        AppLogger::shared().log(logLevel(type), message, *category);
        // The process is about to abort: get the line into the file, then report it as usual.
        if (type == QtFatalMsg)
            AppLogger::shared().flush();
        // Program logging is ours alone; Qt's own messages also go where they went before, so
        // the console and the test runner still see them.
        else if (category->startsWith(u"kivora."_s))
            return;
    }
    if (const QtMessageHandler previous = previousHandler.load())
        previous(type, context, message);
    else
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

} // namespace

void AppLogger::installMessageHandler()
{
    static std::once_flag once;
    std::call_once(once, [] { previousHandler = qInstallMessageHandler(routeQtMessage); });
}

} // namespace kivora
