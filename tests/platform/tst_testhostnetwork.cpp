#include "platform/Http.h"
#include "platform/TestHost.h"
#include "platform/TestHostNetwork.h"
#include "support/FakeHttpServer.h"
#include "support/RunTask.h"

#include <QNetworkReply>
#include <QSignalSpy>
#include <QTest>

using namespace kivora;
using namespace kivora::platform;
using namespace Qt::Literals::StringLiterals;

using Allowances = TestHostNetwork::Allowances;
Q_DECLARE_METATYPE(Allowances)

class TestTestHostNetwork : public QObject
{
    Q_OBJECT

private slots:
    void cleanupTestCase() { Http::releaseManager(); }

    void refusal_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("url");
        QTest::addColumn<Allowances>("allowances");
        QTest::addColumn<QString>("refusedHost");

        const Allowances none {false, false, false, u"api.kivora.app"_s};
        const Allowances preview {true, false, false, u"api.kivora.app"_s};
        const Allowances previewReads {true, true, false, u"api.kivora.app"_s};
        const Allowances updateTest {false, false, true, u"api.kivora.app"_s};
        const QString image = u"https://image.tmdb.org/t/p/w500/a.jpg"_s;

        QTest::newRow("image read outside preview")
            << QByteArray("GET") << image << none << u"image.tmdb.org"_s;
        QTest::newRow("image read in preview")
            << QByteArray("GET") << image << preview << QString();
        QTest::newRow("method left empty counts as GET")
            << QByteArray() << u"https://i.ytimg.com/vi/x/0.jpg"_s << preview << QString();
        QTest::newRow("plain http image in preview")
            << QByteArray("GET") << u"http://image.tmdb.org/t/p/w500/a.jpg"_s << previewReads
            << u"image.tmdb.org"_s;
        QTest::newRow("HEAD of an image in preview")
            << QByteArray("HEAD") << image << previewReads << u"image.tmdb.org"_s;
        QTest::newRow("PUT to the backend with reads on")
            << QByteArray("PUT") << u"https://api.kivora.app/v1/items"_s << previewReads
            << u"api.kivora.app"_s;
        QTest::newRow("backend read without reads switch")
            << QByteArray("GET") << u"https://api.kivora.app/v1/items"_s << preview
            << u"api.kivora.app"_s;
        QTest::newRow("backend read with reads switch")
            << QByteArray("GET") << u"https://api.kivora.app/v1/items"_s << previewReads
            << QString();
        QTest::newRow("token exchange with reads switch")
            << QByteArray("POST") << u"https://api.kivora.app/v1/auth/token"_s << previewReads
            << QString();
        QTest::newRow("other backend POST with reads switch")
            << QByteArray("POST") << u"https://api.kivora.app/v1/items"_s << previewReads
            << u"api.kivora.app"_s;
        QTest::newRow("update download")
            << QByteArray("GET") << u"https://kivora.app/download/linux/kivora.deb"_s << updateTest
            << QString();
        QTest::newRow("update site, other path")
            << QByteArray("GET") << u"https://kivora.app/news"_s << updateTest << u"kivora.app"_s;
        QTest::newRow("update download posted")
            << QByteArray("POST") << u"https://kivora.app/download/linux/kivora.deb"_s << updateTest
            << u"kivora.app"_s;
        QTest::newRow("no address")
            << QByteArray("GET") << QString() << previewReads << u"unknown host"_s;
    }

    void refusal()
    {
        QFETCH(QByteArray, method);
        QFETCH(QString, url);
        QFETCH(Allowances, allowances);
        QFETCH(QString, refusedHost);
        const auto refused = TestHostNetwork::refusal(method, QUrl(url), allowances);
        if (refusedHost.isEmpty())
            QCOMPARE(refused, std::nullopt);
        else
            QCOMPARE(refused,
                     u"Request refused: this is a test host, not the app (%1)"_s.arg(refusedHost));
    }

    void installedRefusalStopsRequestsBeforeTheyLeave()
    {
        test::FakeHttpServer server;
        server.on("GET", u"/*"_s).reply(200, QJsonObject {});
        HttpRequest request;
        request.url = server.url(u"/health"_s);

        TestHostNetwork::install(u"api.kivora.app"_s);
        QVERIFY(!TestHostNetwork::isInstalled()); // not a test host: nothing changes
        QCOMPARE(test::runTask(Http::send(request)).status, 200);

        setTestHostOverride(true);
        TestHostNetwork::install(u"api.kivora.app"_s);
        QVERIFY(TestHostNetwork::isInstalled());
        server.clearRequests();
        try {
            test::runTask(Http::send(request));
            QFAIL("the request went out");
        } catch (const HttpError &error) {
            QCOMPARE(error.kind(), HttpError::Kind::transport);
            QCOMPARE(error.message(),
                     u"Request refused: this is a test host, not the app (127.0.0.1)"_s);
        }

        TestHostAccessManager manager;
        QNetworkReply *reply = manager.get(QNetworkRequest(request.url));
        QSignalSpy finished(reply, &QNetworkReply::finished);
        QVERIFY(finished.wait());
        QCOMPARE(reply->error(), QNetworkReply::ContentAccessDenied);
        QCOMPARE(reply->errorString(),
                 u"Request refused: this is a test host, not the app (127.0.0.1)"_s);
        reply->deleteLater();
        QVERIFY(server.requests().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestTestHostNetwork)
#include "tst_testhostnetwork.moc"
