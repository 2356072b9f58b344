#pragma once

#include <QByteArray>
#include <QMutex>
#include <QRandomGenerator>

namespace kivora::platform {

// Random numbers for jitter, sampling and identifiers that need not be secret. Seed one to get a
// repeatable sequence in a test. Thread-safe.
//
// This is NOT a source for keys, tokens, nonces or anything else an attacker must not guess: take
// those from QRandomGenerator::system(), which reads the operating system's secure source.
class Random
{
public:
    // Seeded from the system's source: a different sequence in every process.
    Random();
    explicit Random(quint32 seed);
    Random(const Random &) = delete;
    Random &operator=(const Random &) = delete;

    // The process-wide instance.
    static Random &shared();

    // Uniform in [lowest, highest).
    double uniform(double lowest, double highest);
    // Uniform in [lowest, highest], both ends reachable: a whole number r in [0, 2^53] is drawn and
    // mapped linearly, so r = 2^53 gives exactly `highest`.
    double uniformClosed(double lowest, double highest);
    // Uniform in [lowest, highest], both ends included, without modulo bias.
    qint64 integer(qint64 lowest, qint64 highest);
    QByteArray bytes(qsizetype count);

private:
    QMutex m_mutex;
    QRandomGenerator m_generator;
};

} // namespace kivora::platform
