#include "app/Application.h"
#include "core/AppLogger.h"
#include "platform/TestHost.h"
#include "platform/TestHostNetwork.h"
#include "support/TempFolder.h"

#include <QApplication>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace {

QString logText(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

QString sharedLogText()
{
    kivora::AppLogger::shared().flush();
    return logText(kivora::AppLogger::shared().logFilePath());
}

} // namespace

class TestAppStart : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { kivora::AppLogger::installMessageHandler(); }

    void showsMainWindowAndKeepsRunningWhenItCloses()
    {
        kivora::app::Application shell;
        QVERIFY(shell.start());
        QQuickWindow *window = shell.mainWindow();
        QVERIFY(window);
        QCOMPARE(window->title(), u"Kivora"_s);
        QVERIFY(QTest::qWaitForWindowExposed(window));

        // Closing the only window leaves the program running in the tray.
        QTimer::singleShot(0, window, &QWindow::close);
        QTimer::singleShot(200, qApp, [] { QCoreApplication::exit(7); });
        QCOMPARE(QApplication::exec(), 7);
        QVERIFY(!window->isVisible());

        // Launching again brings it back.
        shell.showMainWindow();
        QVERIFY(QTest::qWaitForWindowExposed(window));
    }

    void ctrlQQuits()
    {
        kivora::app::Application shell;
        QVERIFY(shell.start());
        QQuickWindow *window = shell.mainWindow();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QTimer::singleShot(0, window,
                           [window] { QTest::keyClick(window, Qt::Key_Q, Qt::ControlModifier); });
        QTimer::singleShot(5000, qApp, [] { QCoreApplication::exit(7); });
        QCOMPARE(QApplication::exec(), 0);
    }

    // The views build on the design system: its module, Theme singleton and icons are there.
    void viewsReachTheDesignSystem()
    {
        kivora::app::Application shell;
        QQmlComponent component(shell.engine());
        component.setData("import QtQuick\nimport Kivora.Ui\n"
                          "QtObject { property string theme: Theme.theme }",
                          QUrl(u"qrc:/views/UsesTheme.qml"_s));
        std::unique_ptr<QObject> view(component.create());
        QVERIFY2(view, qPrintable(component.errorString()));
        QVERIFY(!view->property("theme").toString().isEmpty());
    }

    void qmlWarningsReachTheLogFile()
    {
        QQmlEngine engine;
        QQmlComponent component(&engine);
        component.setData("import QtQml\nQtObject { property int size: missing.size }",
                          QUrl(u"qrc:/views/Broken.qml"_s));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"ReferenceError: missing"_s));
        const std::unique_ptr<QObject> object(component.create());
        QVERIFY(object);

        const QString text = sharedLogText();
        QVERIFY2(text.contains(u"] [WARNING] [qml] qrc:/views/Broken.qml:2: ReferenceError: "
                               u"missing is not defined\n"_s),
                 qPrintable(text));
    }

    void failedStartIsLogged()
    {
        kivora::app::Application shell(QUrl(u"qrc:/views/Missing.qml"_s));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"failed to load component"_s));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"Missing.qml: No such file"_s));
        QVERIFY(!shell.start());

        const QString text = sharedLogText();
        QVERIFY2(text.contains(u"] [ERROR] [app] Kivora could not start: the main window "
                               u"qrc:/views/Missing.qml did not load (qrc:/views/Missing.qml: "
                               u"No such file or directory)\n"_s),
                 qPrintable(text));
    }

    void viewsMeetTheTestHostRefusal()
    {
        kivora::platform::setTestHostOverride(true);
        kivora::platform::TestHostNetwork::install(u"api.kivora.app"_s);
        kivora::app::Application shell;
        QNetworkReply *reply = shell.engine()->networkAccessManager()->get(
            QNetworkRequest(QUrl(u"https://image.tmdb.org/t/p/w92/poster.jpg"_s)));
        QSignalSpy finished(reply, &QNetworkReply::finished);
        QVERIFY(finished.wait());
        QCOMPARE(reply->errorString(),
                 u"Request refused: this is a test host, not the app (image.tmdb.org)"_s);
        reply->deleteLater();
        kivora::platform::clearTestHostOverride();
    }

    // The executable itself, when Qt cannot even build the application object.
    void executableLogsWhyItCouldNotStart()
    {
        kivora::test::TempFolder data;
        QProcess kivora;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"XDG_DATA_HOME"_s, data.path());
        environment.insert(u"QT_QPA_PLATFORM"_s, u"no-such-platform"_s);
        kivora.setProcessEnvironment(environment);
        kivora.start(QStringLiteral(KIVORA_EXECUTABLE), {});
        QVERIFY(kivora.waitForFinished(30000));
        QVERIFY(kivora.exitStatus() == QProcess::CrashExit || kivora.exitCode() != 0);

        const QString text = logText(data.filePath(u"Kivora/Kivora.log"_s));
        QVERIFY2(text.contains(u"] [ERROR] [default] This application failed to start because no "
                               u"Qt platform plugin could be initialized."_s),
                 qPrintable(text));
    }
};

int main(int argc, char *argv[])
{
    kivora::app::setApplicationIdentity();
    QApplication app(argc, argv);
    TestAppStart test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_appstart.moc"
