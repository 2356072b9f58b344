#include "platform/RunningCopies.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <charconv>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace kivora::platform::RunningCopies {

namespace {

QString linkTarget(const QString &path)
{
    QByteArray buffer(4096, '\0');
    const ssize_t length =
        ::readlink(QFile::encodeName(path).constData(), buffer.data(), buffer.size());
    if (length <= 0 || length >= buffer.size())
        return {};
    buffer.truncate(length);
    return QFile::decodeName(buffer);
}

// Field 22 of the stat line; the command name in field 2 may hold blanks and ")", so the fields
// are counted from the last ")".
std::optional<quint64> startTicks(const QString &statPath)
{
    QFile file(statPath);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray line = file.read(4096);
    const qsizetype close = line.lastIndexOf(')');
    if (close < 0)
        return std::nullopt;
    const QList<QByteArray> fields = line.mid(close + 1).simplified().split(' ');
    // After the name come field 3 (state) onwards; field 22 is the 20th of them.
    if (fields.size() < 20)
        return std::nullopt;
    const QByteArray &field = fields.at(19);
    quint64 ticks = 0;
    const auto [end, error] = std::from_chars(field.begin(), field.end(), ticks);
    if (error != std::errc() || end != field.end())
        return std::nullopt;
    return ticks;
}

} // namespace

std::optional<RunningCopy> read(const QString &processRoot, qint64 pid)
{
    const QString folder = processRoot + u'/' + QString::number(pid);
    const QString executable = linkTarget(folder + u"/exe"_s);
    const std::optional<quint64> ticks = startTicks(folder + u"/stat"_s);
    if (executable.isEmpty() || !ticks)
        return std::nullopt;
    return RunningCopy {pid, executable, *ticks};
}

QList<RunningCopy> find(const QString &processRoot, const QString &executablePath, uint uid)
{
    QList<RunningCopy> copies;
    const QStringList names = QDir(processRoot).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &name : names) {
        bool isNumber = false;
        const qint64 pid = name.toLongLong(&isNumber);
        if (!isNumber || pid <= 0 || QFileInfo(processRoot + u'/' + name).ownerId() != uid)
            continue;
        const std::optional<RunningCopy> copy = read(processRoot, pid);
        if (copy && copy->executablePath == executablePath)
            copies.append(*copy);
    }
    return copies;
}

RunningCopy self()
{
    const qint64 pid = QCoreApplication::applicationPid();
    return read(u"/proc"_s, pid)
        .value_or(RunningCopy {pid, QCoreApplication::applicationFilePath(), 0});
}

} // namespace kivora::platform::RunningCopies
