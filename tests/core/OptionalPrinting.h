#pragma once

#include <QString>
#include <QTest>

#include <optional>

// Lets QCOMPARE show both sides of a failed comparison of optional texts.
namespace QTest {
template<>
inline char *toString(const std::optional<QString> &value)
{
    return value ? QTest::toString(u'"' + *value + u'"') : qstrdup("(none)");
}
} // namespace QTest
