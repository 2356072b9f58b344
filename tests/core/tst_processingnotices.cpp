#include "core/ProcessingNotices.h"
#include "platform/RecordingUserNotificationCenter.h"
#include "support/LogWatch.h"
#include "support/RunTask.h"

#include <QTest>

using namespace kivora;
using namespace kivora::test;
using namespace Qt::Literals::StringLiterals;

using Center = platform::UserNotificationCenter;
using Status = Center::AuthorizationStatus;

class TestProcessingNotices : public QObject
{
    Q_OBJECT

private slots:
    void resultMessage_data()
    {
        QTest::addColumn<qint64>("succeeded");
        QTest::addColumn<qint64>("failed");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("body");

        QTest::newRow("one success is singular")
            << 1ll << 0ll << u"Processing Complete! 🎉"_s << u"Successfully processed 1 file"_s;
        QTest::newRow("one failure is singular")
            << 0ll << 1ll << u"Processing Complete"_s << u"Failed to process 1 file"_s;
        QTest::newRow("mixed run")
            << 3ll << 2ll << u"Processing Complete"_s << u"3 succeeded, 2 failed"_s;
        QTest::newRow("empty run celebrates, plural")
            << 0ll << 0ll << u"Processing Complete! 🎉"_s << u"Successfully processed 0 files"_s;
        QTest::newRow("no grouping of thousands")
            << 0ll << 1200ll << u"Processing Complete"_s << u"Failed to process 1200 files"_s;
    }

    void resultMessage()
    {
        QFETCH(qint64, succeeded);
        QFETCH(qint64, failed);
        QFETCH(QString, title);
        QFETCH(QString, body);
        QCOMPARE(processingResultMessage(succeeded, failed),
                 (ProcessingResultMessage {title, body}));
    }

    void permissionRequest_data()
    {
        QTest::addColumn<Status>("status");
        QTest::addColumn<bool>("granted");
        QTest::addColumn<bool>("expected");
        QTest::addColumn<int>("prompts");

        QTest::newRow("denied: no prompt") << Status::denied << true << false << 0;
        QTest::newRow("authorized: no prompt") << Status::authorized << false << true << 0;
        QTest::newRow("provisional: no prompt") << Status::provisional << false << true << 0;
        QTest::newRow("open question, user agrees") << Status::notDetermined << true << true << 1;
        QTest::newRow("open question, user refuses")
            << Status::notDetermined << false << false << 1;
        QTest::newRow("ephemeral asks") << Status::ephemeral << true << true << 1;
    }

    void permissionRequest()
    {
        QFETCH(Status, status);
        QFETCH(bool, granted);
        QFETCH(bool, expected);
        QFETCH(int, prompts);

        platform::RecordingUserNotificationCenter center;
        center.setAuthorizationStatus(status);
        center.setAuthorizationAnswer({granted, std::nullopt});
        QCOMPARE(runTask(requestNotificationAuthorization(center)), expected);
        QCOMPARE(center.authorizationRequests(), prompts);
    }

    void failedRequestIsLoggedAndRefused()
    {
        platform::RecordingUserNotificationCenter center;
        center.setAuthorizationStatus(Status::notDetermined);
        center.setAuthorizationAnswer({true, u"no notification daemon"_s});
        const LogWatch log;
        QVERIFY(!runTask(requestNotificationAuthorization(center)));
        QCOMPARE(
            log.lines(),
            QStringList {u"[ERROR] Notification authorization failed: no notification daemon"_s});
    }

    void statusIsPassedThrough()
    {
        platform::RecordingUserNotificationCenter center;
        center.setAuthorizationStatus(Status::provisional);
        QCOMPARE(runTask(notificationAuthorizationStatus(center)), Status::provisional);
        QCOMPARE(center.authorizationRequests(), 0);
    }
};

QTEST_GUILESS_MAIN(TestProcessingNotices)
#include "tst_processingnotices.moc"
