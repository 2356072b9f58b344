#include "platform/Http.h"
#include "support/FakeArr.h"
#include "support/RunTask.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace kivora::test {

namespace {

platform::HttpResponse get(FakeArr &arr, const QString &pathAndQuery, const QByteArray &key)
{
    platform::HttpRequest request;
    request.url = QUrl(arr.baseUrl() + pathAndQuery);
    if (!key.isEmpty())
        request.headers.set("X-Api-Key", key);
    return runTask(platform::Http::send(request));
}

} // namespace

class FakeArrTest : public QObject
{
    Q_OBJECT

private slots:
    void cleanupTestCase() { platform::Http::releaseManager(); }

    void checksTheKey()
    {
        FakeArr sonarr(FakeArr::Kind::sonarr, u"secret"_s);
        QCOMPARE(get(sonarr, u"/api/v3/system/status"_s, {}).status, 401);
        QCOMPARE(get(sonarr, u"/api/v3/system/status"_s, "wrong").status, 401);
        QCOMPARE(get(sonarr, u"/api/v3/system/status?apikey=secret"_s, {}).status, 200);
        const auto status = get(sonarr, u"/api/v3/system/status"_s, "secret");
        QCOMPARE(QJsonDocument::fromJson(status.body).object().value(u"appName"_s), u"Sonarr"_s);
        QCOMPARE(sonarr.server().requests().size(), 4);
    }

    void pagesTheQueue()
    {
        FakeArr radarr(FakeArr::Kind::radarr, u"k"_s);
        for (int i = 1; i <= 25; ++i)
            radarr.queue.append(QJsonObject {{u"id"_s, i}});
        const QJsonObject last =
            QJsonDocument::fromJson(get(radarr, u"/api/v3/queue?page=3&pageSize=10"_s, "k").body)
                .object();
        QCOMPARE(last.value(u"totalRecords"_s).toInt(), 25);
        QCOMPARE(last.value(u"page"_s).toInt(), 3);
        QCOMPARE(last.value(u"records"_s).toArray().size(), 5);
        QCOMPARE(last.value(u"records"_s).toArray().first().toObject().value(u"id"_s).toInt(), 21);
        const QJsonObject first =
            QJsonDocument::fromJson(get(radarr, u"/api/v3/queue"_s, "k").body).object();
        QCOMPARE(first.value(u"records"_s).toArray().size(), 10);
    }
};

} // namespace kivora::test

QTEST_GUILESS_MAIN(kivora::test::FakeArrTest)
#include "tst_fakearr.moc"
