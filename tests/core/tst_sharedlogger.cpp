#include "core/AppLogger.h"
#include "core/LogStore.h"

#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QTest>

using namespace kivora;
using namespace Qt::Literals::StringLiterals;

namespace {

Q_LOGGING_CATEGORY(lcPlatformTest, "kivora.platform.test")
Q_LOGGING_CATEGORY(lcQmlEngineTest, "qt.qml.test")
Q_LOGGING_CATEGORY(lcOther, "thirdparty.test")

const QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");

QString sharedLogText()
{
    AppLogger::shared().flush();
    QFile file(AppLogger::shared().logFilePath());
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

// The process-wide logger. Runs in a fresh XDG_DATA_HOME (see run-isolated); the test
// functions run in order and share the one logger.
class TestSharedLogger : public QObject
{
    Q_OBJECT

private slots:
    void startsInTheDataFolderAndRetiresTheOldLog()
    {
        QVERIFY(!dataHome.isEmpty());
        const QString oldFolder = dataHome + u"/Kivora AI"_s;
        QVERIFY(QDir().mkpath(oldFolder));
        QFile old(oldFolder + u"/Kivora AI.log"_s);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.close();

        AppLogger &logger = AppLogger::shared();
        QCOMPARE(logger.logFilePath(), dataHome + u"/Kivora/Kivora.log"_s);
        QCOMPARE(logger.minimumLevel(), LogLevel::info);
        QCOMPARE(logger.policy(), LogFilePolicy {});
        logger.flush();
        QVERIFY(QFile::exists(logger.logFilePath())); // created even before the first line
        QVERIFY(!QFile::exists(oldFolder));

        logger.info(u"hello"_s, u"test"_s);
        QVERIFY(sharedLogText().endsWith(u"] [INFO] [test] hello\n"_s));
        QVERIFY(LogStore::shared().entries().constLast().endsWith(u"[test] hello"_s));
    }

    void qtMessagesOfOurCategoriesAreLogged()
    {
        AppLogger::installMessageHandler();
        AppLogger::installMessageHandler(); // a second call changes nothing

        qCWarning(lcPlatformTest) << "cannot reach" << 3 << "peers";
        qCInfo(lcPlatformTest, "opened 10.1.2.3");
        qCDebug(lcPlatformTest, "debug stays out");
        QTest::ignoreMessage(QtWarningMsg, "not ours");
        qCWarning(lcOther, "not ours");

        // The QML engine's messages are logged and, unlike ours, still reach the handler that
        // was there before (here the test runner, which fails on a message it did not expect).
        QTest::ignoreMessage(QtWarningMsg, "type registration clash");
        qCWarning(lcQmlEngineTest, "type registration clash");
        QTest::ignoreMessage(QtWarningMsg, "said on the QML console");
        QMessageLogger(nullptr, 0, nullptr, "qml").warning("said on the QML console");
        // An error in a QML document comes without a category, under the document's name.
        const char *document = "qrc:/qt/qml/Kivora/App/Main.qml";
        QTest::ignoreMessage(QtWarningMsg, "qrc:/qt/qml/Kivora/App/Main.qml:12: TypeError: x");
        QMessageLogger(document, 12, nullptr).warning("%s:12: TypeError: x", document);

        const QString text = sharedLogText();
        QVERIFY(text.contains(u"] [WARNING] [qt.qml.test] type registration clash\n"_s));
        QVERIFY(text.contains(u"] [WARNING] [qml] said on the QML console\n"_s));
        QVERIFY(text.contains(
            u"] [WARNING] [qml] qrc:/qt/qml/Kivora/App/Main.qml:12: TypeError: x\n"_s));
        QVERIFY2(text.contains(u"] [WARNING] [kivora.platform.test] cannot reach 3 peers\n"_s),
                 qPrintable(text));
        QVERIFY(text.contains(u"] [INFO] [kivora.platform.test] opened [REDACTED-IP]\n"_s));
        QVERIFY(!text.contains(u"debug stays out"_s));
        QVERIFY(!text.contains(u"not ours"_s));
    }
};

QTEST_GUILESS_MAIN(TestSharedLogger)
#include "tst_sharedlogger.moc"
