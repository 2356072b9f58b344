#include "arr/ArrAddAnswer.h"
#include "core/models/IntegrationError.h"
#include "support/LogWatch.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace kivora {

class ArrAddAnswerTest : public QObject
{
    Q_OBJECT

private slots:
    void judgesAddAnswers_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("service");
        // -1: the add succeeded; 0: itemAlreadyExists; otherwise addFailed with that status.
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QStringList>("log");

        QTest::newRow("409 with an empty body")
            << 409 << QByteArray() << u"Radarr"_s << 0 << QStringList();
        QTest::newRow("400, already added in capitals")
            << 400 << QByteArray(R"([{"errorMessage":"This movie has ALREADY BEEN ADDED"}])")
            << u"Radarr"_s << 0
            << QStringList {
                   u"[INFO] [MS.2] Radarr: item already exists — duplicate add prevented"_s};
        QTest::newRow("400, movie validator on a series add")
            << 400 << QByteArray(R"([{"errorCode":"MovieExistsValidator"}])") << u"Sonarr"_s << 0
            << QStringList {
                   u"[INFO] [MS.2] Sonarr: item already exists — duplicate add prevented"_s};
        QTest::newRow("400, validator name in lower case")
            << 400 << QByteArray("seriesexistsvalidator") << u"Sonarr"_s << 400
            << QStringList {u"[ERROR] Sonarr 400 error: seriesexistsvalidator"_s};
        QTest::newRow("400, not UTF-8")
            << 400 << QByteArray("\xff\xfe") << u"Sonarr"_s << 400 << QStringList();
        QTest::newRow("200") << 200 << QByteArray("{}") << u"Radarr"_s << -1 << QStringList();
        QTest::newRow("201") << 201 << QByteArray() << u"Radarr"_s << -1 << QStringList();
        QTest::newRow("299") << 299 << QByteArray() << u"Radarr"_s << -1 << QStringList();
        QTest::newRow("302") << 302 << QByteArray("moved") << u"Radarr"_s << 302
                             << QStringList {u"[ERROR] Radarr error (302): moved"_s};
        QTest::newRow("500 with an empty body") << 500 << QByteArray() << u"Radarr"_s << 500
                                                << QStringList {u"[ERROR] Radarr error (500): "_s};
    }

    void judgesAddAnswers()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, service);
        QFETCH(int, outcome);
        QFETCH(QStringList, log);

        const test::LogWatch watch;
        std::optional<IntegrationError> thrown;
        try {
            checkDuplicateAdd(status, body, service);
        } catch (const IntegrationError &error) {
            thrown = error;
        }
        if (outcome == -1)
            QVERIFY(!thrown);
        else if (outcome == 0)
            QCOMPARE(thrown, IntegrationError(IntegrationError::Case::itemAlreadyExists));
        else
            QCOMPARE(thrown, IntegrationError::addFailed(outcome));
        QCOMPARE(watch.lines(), log);
    }

    void matchesAppName_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("matches");

        QTest::newRow("lower-case name")
            << QByteArray(R"({"appName":"radarr","version":"5"})") << true;
        QTest::newRow("same name") << QByteArray(R"({"appName":"Radarr"})") << true;
        QTest::newRow("trailing blank") << QByteArray(R"({"appName":"Radarr "})") << false;
        QTest::newRow("other application") << QByteArray(R"({"appName":"Sonarr"})") << false;
        QTest::newRow("number") << QByteArray(R"({"appName":5})") << false;
        QTest::newRow("key in other case") << QByteArray(R"({"AppName":"Radarr"})") << false;
        QTest::newRow("array") << QByteArray(R"([{"appName":"Radarr"}])") << false;
        QTest::newRow("empty body") << QByteArray() << false;
        QTest::newRow("not JSON") << QByteArray("<html>Radarr</html>") << false;
    }

    void matchesAppName()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, matches);
        QCOMPARE(appNameMatches(body, u"Radarr"_s), matches);
    }
};

} // namespace kivora

QTEST_GUILESS_MAIN(kivora::ArrAddAnswerTest)
#include "tst_arraddanswer.moc"
