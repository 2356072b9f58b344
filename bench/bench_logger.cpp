// How many lines per second the logger takes with redaction on, end to end: from the first call
// until every line is in the file and in the console's store. A busy poller must not be slowed
// by logging, so the figure to hold is at least 50,000 short lines per second.

#include "core/AppLogger.h"
#include "core/LogStore.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>

using namespace kivora;
using namespace Qt::Literals::StringLiterals;

namespace {

// Lines shaped like a poller's: most carry nothing to hide, some an address, host or key.
const QStringList kMessages = {
    u"Sonarr queue: 3 items, 1 downloading, next poll in 30 s"_s,
    u"Radarr history page 2 of 7 read"_s,
    u"GET https://sonarr.home.lan:8989/api/v3/queue?apikey=0123abcd returned 200"_s,
    u"Watcher: file settled after 4 checks"_s,
    u"Plex at 192.168.1.20:32400 answered in 12 ms"_s,
    u"Authorization: Bearer eyJhbGciOiJIUzI1NiJ9.e30.x refreshed"_s,
    u"Connected to nas.duckdns.org"_s,
    u"TMDB search for \"The Office\" gave 14 candidates"_s,
};

struct Result
{
    double callsPerSecond;
    double linesPerSecond;
};

Result run(int lines)
{
    QTemporaryDir folder;
    LogStore store;
    AppLogger logger(folder.filePath(u"Kivora.log"_s), &store);
    logger.flush(); // start-up done before the clock starts

    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < lines; ++i)
        logger.info(kMessages.at(i % kMessages.size()), u"BENCH"_s);
    const qint64 callNs = timer.nsecsElapsed();
    logger.flush(); // written, and delivered to the store
    const qint64 totalNs = timer.nsecsElapsed();

    if (store.revision() != quint64(lines))
        std::fprintf(stderr, "store got %llu of %d lines\n",
                     static_cast<unsigned long long>(store.revision()), lines);
    return {lines * 1e9 / double(callNs), lines * 1e9 / double(totalNs)};
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    constexpr int lines = 200'000;
    constexpr double target = 50'000;

    run(10'000); // warm up: regular expressions compiled, pages touched
    const Result result = run(lines);
    std::printf("bench_logger: %d short lines, redaction on\n", lines);
    std::printf("  caller side: %.0f calls/s (time until the calls returned)\n",
                result.callsPerSecond);
    std::printf(
        "  end to end:  %.0f lines/s (written to the file and the store)  [target %.0f: %s]\n",
        result.linesPerSecond, target, result.linesPerSecond >= target ? "met" : "MISSED");
    return result.linesPerSecond >= target ? 0 : 1;
}
