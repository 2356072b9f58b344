#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QString>

namespace kivora::test {

// Files under tests/fixtures/, found through KIVORA_TEST_FIXTURES (set by CTest).
QString fixturePath(const QString &relativePath);

// Reads a fixture; fails the current test (and returns empty) when it is missing.
QByteArray loadFixture(const QString &relativePath);

// Reads a JSON fixture; fails the current test when it is missing or not JSON.
QJsonValue loadJsonFixture(const QString &relativePath);

} // namespace kivora::test
