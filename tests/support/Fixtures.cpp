#include "support/Fixtures.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace kivora::test {

QString fixturePath(const QString &relativePath)
{
    const QString root = qEnvironmentVariable("KIVORA_TEST_FIXTURES");
    return root + u'/' + relativePath;
}

QByteArray loadFixture(const QString &relativePath)
{
    QFile file(fixturePath(relativePath));
    if (!file.open(QIODevice::ReadOnly)) {
        QTest::qFail(qPrintable(u"cannot read fixture "_s + file.fileName()), __FILE__, __LINE__);
        return {};
    }
    return file.readAll();
}

QJsonValue loadJsonFixture(const QString &relativePath)
{
    QJsonParseError error {};
    const QJsonDocument doc = QJsonDocument::fromJson(loadFixture(relativePath), &error);
    if (error.error != QJsonParseError::NoError) {
        QTest::qFail(qPrintable(relativePath + u": "_s + error.errorString()), __FILE__, __LINE__);
        return {};
    }
    return doc.isArray() ? QJsonValue(doc.array()) : QJsonValue(doc.object());
}

} // namespace kivora::test
