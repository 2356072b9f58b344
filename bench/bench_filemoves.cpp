// How placing a file scales. A move on one file system is a rename, so a 2 GB file must take as
// long as a 2 MB one. A move to another file system is a copy, flushed to disk; its speed is
// shown as a ratio to `cp` of the same file (the copy also calls fsync, so expect a little
// above 1).
//
// Usage: bench_filemoves [folder on another file system]. Without one, a tmpfs is mounted (needs
// root); when that is refused, the cross-device figure is skipped.

#include "platform/FileMoves.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <sys/mount.h>

using namespace kivora;
using namespace Qt::Literals::StringLiterals;

namespace {

bool makeFile(const QString &path, qint64 size, bool sparse)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (sparse)
        return file.resize(size);
    const QByteArray block(1 << 20, 'k');
    for (qint64 written = 0; written < size; written += block.size())
        file.write(block);
    return file.flush();
}

// Median of five back-and-forth moves, in microseconds.
double sameDeviceMove(const QString &folder, qint64 size)
{
    const QString a = QDir(folder).filePath(u"a.mkv"_s);
    const QString b = QDir(folder).filePath(u"b.mkv"_s);
    makeFile(a, size, true);
    QList<double> times;
    for (int i = 0; i < 5; ++i) {
        QElapsedTimer timer;
        timer.start();
        platform::moveFileNoReplace(a, b);
        times.append(timer.nsecsElapsed() / 1e3);
        platform::moveFileNoReplace(b, a);
    }
    QFile::remove(a);
    std::sort(times.begin(), times.end());
    return times.at(2);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTemporaryDir here;
    const double small = sameDeviceMove(here.path(), 2LL << 20);
    const double large = sameDeviceMove(here.path(), 2LL << 30);
    std::printf("same device: 2 MB %.0f us, 2 GB %.0f us (ratio %.2f)\n", small, large,
                large / small);

    QTemporaryDir mounted;
    QString other = app.arguments().value(1);
    bool mountedHere = false;
    if (other.isEmpty()) {
        mountedHere =
            ::mount("tmpfs", QFile::encodeName(mounted.path()).constData(), "tmpfs", 0, "size=700m")
            == 0;
        if (!mountedHere) {
            std::printf("cross device: skipped (no folder given and a tmpfs cannot be mounted)\n");
            return 0;
        }
        other = mounted.path();
    }
    const qint64 size = 256LL << 20;
    const QString source = here.filePath(u"film.mkv"_s);
    makeFile(source, size, false);

    QElapsedTimer timer;
    timer.start();
    QProcess::execute(u"cp"_s, {source, QDir(other).filePath(u"by-cp.mkv"_s)});
    const double cpSeconds = timer.nsecsElapsed() / 1e9;
    QFile::remove(QDir(other).filePath(u"by-cp.mkv"_s));

    timer.restart();
    const auto result = platform::moveFileNoReplace(source, QDir(other).filePath(u"film.mkv"_s));
    const double moveSeconds = timer.nsecsElapsed() / 1e9;
    QFile::remove(QDir(other).filePath(u"film.mkv"_s));
    std::printf("cross device: 256 MB in %.3f s (%s), cp %.3f s, ratio %.2f\n", moveSeconds,
                result.placed() ? "placed" : "FAILED", cpSeconds, moveSeconds / cpSeconds);
    if (mountedHere)
        ::umount2(QFile::encodeName(other).constData(), MNT_DETACH);
    return result.placed() ? 0 : 1;
}
