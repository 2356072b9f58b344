#include "platform/Random.h"

#include <QLoggingCategory>

#include <algorithm>
#include <cmath>
#include <limits>

namespace kivora::platform {

namespace {
Q_LOGGING_CATEGORY(lcRandom, "kivora.platform.random")

constexpr quint64 kTwoTo53 = quint64(1) << 53;
} // namespace

Random::Random()
    : m_generator(QRandomGenerator::system()->generate())
{ }

Random::Random(quint32 seed)
    : m_generator(seed)
{ }

Random &Random::shared()
{
    static Random random;
    return random;
}

double Random::uniform(double lowest, double highest)
{
    if (!(lowest < highest)) {
        qCWarning(lcRandom) << "Empty range for a uniform draw:" << lowest << highest;
        return lowest;
    }
    double fraction;
    {
        const QMutexLocker lock(&m_mutex);
        fraction = m_generator.generateDouble();
    }
    const double value = lowest + (highest - lowest) * fraction;
    // Rounding can land on the excluded upper end.
    return value < highest ? value : std::nextafter(highest, lowest);
}

double Random::uniformClosed(double lowest, double highest)
{
    if (!(lowest <= highest)) {
        qCWarning(lcRandom) << "Empty range for a uniform draw:" << lowest << highest;
        return lowest;
    }
    quint64 r;
    {
        const QMutexLocker lock(&m_mutex);
        r = m_generator.bounded(kTwoTo53 + 1);
    }
    if (r == kTwoTo53)
        return highest;
    const double value = lowest + (highest - lowest) * std::ldexp(double(r), -53);
    return std::min(value, highest);
}

qint64 Random::integer(qint64 lowest, qint64 highest)
{
    if (lowest > highest) {
        qCWarning(lcRandom) << "Empty range for an integer draw:" << lowest << highest;
        return lowest;
    }
    // Unsigned arithmetic: the span of the full qint64 range does not fit in a qint64.
    const quint64 span = quint64(highest) - quint64(lowest);
    const QMutexLocker lock(&m_mutex);
    const quint64 offset = span == std::numeric_limits<quint64>::max()
        ? m_generator.generate64()
        : m_generator.bounded(span + 1);
    return qint64(quint64(lowest) + offset);
}

QByteArray Random::bytes(qsizetype count)
{
    QByteArray result(count, Qt::Uninitialized);
    const QMutexLocker lock(&m_mutex);
    m_generator.generate(result.begin(), result.end());
    return result;
}

} // namespace kivora::platform
