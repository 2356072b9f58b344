#include "arr/DownloadCompletionLedger.h"
#include "support/TempFolder.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace kivora {

namespace {

const QDateTime first = QDateTime::fromSecsSinceEpoch(978307200 + 1000, Qt::UTC);
const QDateTime later = first.addSecs(60);

QJsonObject stored(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object()
                                          : QJsonObject();
}

} // namespace

class DownloadCompletionLedgerTest : public QObject
{
    Q_OBJECT

private slots:
    void keepsTheFirstMomentUnderOneKey()
    {
        test::TempFolder folder;
        const QString path = folder.filePath(u"downloadCompletionsV1.json"_s);
        DownloadCompletionLedger ledger(path);
        ledger.recordCompleted(u"Radarr"_s, u"abc"_s, first);
        ledger.recordCompleted(u"radarr"_s, u"ABC"_s, later);
        ledger.recordCompleted(u"Radarr"_s, std::nullopt, first);
        ledger.recordCompleted(u"Radarr"_s, QString(), first);

        QVERIFY(ledger.wasSeenCompleted(u"RADARR"_s, u"aBc"_s));
        QVERIFY(!ledger.wasSeenCompleted(u"Sonarr"_s, u"abc"_s));
        QVERIFY(!ledger.wasSeenCompleted(u"Radarr"_s, std::nullopt));
        QVERIFY(!ledger.wasSeenCompleted(u"Radarr"_s, QString()));

        QTRY_COMPARE(ledger.writeCount(), 1);
        QCOMPARE(stored(path),
                 (QJsonObject {{u"completed"_s, QJsonObject {{u"radarr:ABC"_s, 1000.0}}}}));
    }

    void survivesARestart()
    {
        test::TempFolder folder;
        const QString path = folder.filePath(u"downloadCompletionsV1.json"_s);
        {
            DownloadCompletionLedger ledger(path);
            ledger.recordCompleted(u"Sonarr"_s, u"hash1"_s, first);
            // Destroyed before the save delay ends: the entry is still written.
        }
        DownloadCompletionLedger again(path);
        QVERIFY(again.wasSeenCompleted(u"Sonarr"_s, u"HASH1"_s));
    }

    void readsWhatItCan_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<bool>("seen");

        QTest::newRow("extra top-level key")
            << QByteArray(R"({"completed":{"radarr:ABC":1.5},"other":1})") << true;
        QTest::newRow("text for a moment")
            << QByteArray(R"({"completed":{"radarr:ABC":"soon"}})") << false;
        QTest::newRow("not JSON") << QByteArray("{") << false;
    }

    void readsWhatItCan()
    {
        QFETCH(QByteArray, file);
        QFETCH(bool, seen);
        test::TempFolder folder;
        const QString path = folder.write(u"downloadCompletionsV1.json"_s, file);
        QCOMPARE(DownloadCompletionLedger(path).wasSeenCompleted(u"Radarr"_s, u"abc"_s), seen);
    }
};

} // namespace kivora

QTEST_GUILESS_MAIN(kivora::DownloadCompletionLedgerTest)
#include "tst_downloadcompletionledger.moc"
