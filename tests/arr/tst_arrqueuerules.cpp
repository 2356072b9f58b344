#include "arr/ArrQueueRules.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace kivora {

namespace {

const QString infoHash = u"0123456789abcdefABCDEF0123456789abcdef01"_s;

RadarrQueueItem row(std::optional<QString> state, std::optional<QString> status = std::nullopt)
{
    RadarrQueueItem item;
    item.trackedDownloadState = std::move(state);
    item.status = std::move(status);
    return item;
}

RadarrQueueItem withMessages(RadarrQueueItem item, QStringList lines)
{
    item.statusMessages = QList<ArrStatusMessage> {{u"Heading"_s, std::move(lines)}};
    return item;
}

RadarrQueueItem downloading(const QString &downloadId, double size, double sizeleft)
{
    RadarrQueueItem item = row(u"downloading"_s);
    item.downloadId = downloadId;
    item.size = size;
    item.sizeleft = sizeleft;
    return item;
}

} // namespace

class ArrQueueRulesTest : public QObject
{
    Q_OBJECT

private slots:
    void decodesRowsAndProgress_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<double>("progress");

        QTest::newRow("three quarters")
            << QByteArray(R"({"id":1,"size":1000,"sizeleft":250})") << 0.75;
        QTest::newRow("more left than the size")
            << QByteArray(R"({"id":1,"size":1000,"sizeleft":1200})") << 0.0;
        QTest::newRow("no sizeleft") << QByteArray(R"({"id":1,"size":1000})") << 0.0;
        QTest::newRow("size 0") << QByteArray(R"({"id":1,"size":0,"sizeleft":0})") << 0.0;
        QTest::newRow("only the id") << QByteArray(R"({"id":1})") << 0.0;
    }

    void decodesRowsAndProgress()
    {
        QFETCH(QByteArray, json);
        QFETCH(double, progress);
        QCOMPARE(json::decode<RadarrQueueItem>(json).progress(), progress);
    }

    void rowWithoutIdFailsThePage()
    {
        QVERIFY_THROWS_EXCEPTION(json::DecodingError,
                                 json::decode<RadarrQueueResponse>(
                                     R"({"records":[{"id":1},{"title":"x"}],"totalRecords":2})"));
        const auto page = json::decode<RadarrQueueResponse>(
            R"({"records":[{"id":7,"movie":{"id":3,"title":"Film","year":0},"statusMessages":[{"title":"t","messages":["a"]}]}],"totalRecords":1})");
        QCOMPARE(page.records.size(), 1);
        QCOMPARE(page.records[0].movie->year, std::nullopt);
        QCOMPARE(page.records[0].statusMessages->at(0).messages, QStringList {u"a"_s});
    }

    void beingImported_data()
    {
        QTest::addColumn<RadarrQueueItem>("item");
        QTest::addColumn<bool>("importing");

        QTest::newRow("importing") << row(u"Importing"_s) << true;
        QTest::newRow("import pending, any case") << row(u"IMPORTPENDING"_s) << true;
        QTest::newRow("import pending but nothing eligible")
            << withMessages(row(u"importPending"_s),
                            {u"other"_s, u"No files found are eligible for import in /x"_s})
            << false;
        QTest::newRow("import pending, unsupported extension in the error") << [] {
            auto r = row(u"importPending"_s);
            r.errorMessage = u"Invalid video file, unsupported extension: .exe"_s;
            return r;
        }() << false;
        QTest::newRow("message prefix is case-sensitive")
            << withMessages(row(u"importPending"_s), {u"no files found are eligible for import"_s})
            << true;
        QTest::newRow("imported") << row(u"imported"_s, u"completed"_s) << false;
        QTest::newRow("import blocked") << row(u"importBlocked"_s, u"completed"_s) << false;
        QTest::newRow("downloading") << row(u"downloading"_s, u"completed"_s) << false;
        QTest::newRow("unknown state, completed") << row(u"somethingNew"_s, u"Completed"_s) << true;
        QTest::newRow("no state, completed") << row(std::nullopt, u"completed"_s) << true;
        QTest::newRow("no state, no status") << row(std::nullopt) << false;
    }

    void beingImported()
    {
        QFETCH(RadarrQueueItem, item);
        QFETCH(bool, importing);
        QCOMPARE(isBeingImported(item), importing);
    }

    void infoHashIsFortyHexDigits_data()
    {
        QTest::addColumn<std::optional<QString>>("downloadId");
        QTest::addColumn<bool>("hash");

        QTest::newRow("40 mixed-case hex") << std::optional<QString>(infoHash) << true;
        QTest::newRow("39 characters") << std::optional<QString>(infoHash.left(39)) << false;
        QTest::newRow("41 characters") << std::optional<QString>(infoHash + u"0"_s) << false;
        QTest::newRow("a g among 40")
            << std::optional<QString>(infoHash.left(39) + u"g"_s) << false;
        QTest::newRow("absent") << std::optional<QString>() << false;
    }

    void infoHashIsFortyHexDigits()
    {
        QFETCH(std::optional<QString>, downloadId);
        QFETCH(bool, hash);
        RadarrQueueItem item;
        item.downloadId = downloadId;
        QCOMPARE(downloadIdIsInfoHash(item), hash);
    }

    void sharingNeedsACompleteRead()
    {
        const RadarrQueueItem a = downloading(u"D1"_s, 1000, 1000);
        const RadarrQueueItem b = downloading(u"D1"_s, 500, 500);
        const RadarrQueueItem lone = downloading(u"D2"_s, 1000, 1000);
        RadarrQueueItem noId = downloading(QString(), 1000, 1000);
        const QList<RadarrQueueItem> rows {a, b, lone, noId};

        QVERIFY(mayShareDownload(a, rows, true));
        QVERIFY(!mayShareDownload(lone, rows, true));
        QVERIFY(mayShareDownload(lone, rows, false));
        QVERIFY(!mayShareDownload(noId, rows, false));
        QVERIFY(sharedDownloadIsIdle(a, rows, true));
        QVERIFY(!sharedDownloadIsIdle(a, rows, false));
        QVERIFY(!sharedDownloadIsUnimportable(a, rows, false));
        QVERIFY(sharedDownloadIsIdle(downloading(u"gone"_s, 1000, 0), rows, true));
    }

    void idleDownloadGroup_data()
    {
        QTest::addColumn<RadarrQueueItem>("other");
        QTest::addColumn<bool>("idle");

        QTest::newRow("other row empty") << downloading(u"D1"_s, 1000, 1000) << true;
        QTest::newRow("other row under one per cent") << downloading(u"D1"_s, 1000, 991) << true;
        QTest::newRow("other row at one per cent") << downloading(u"D1"_s, 1000, 990) << false;
        QTest::newRow("other row completed") << [] {
            auto r = downloading(u"D1"_s, 1000, 1000);
            r.trackedDownloadState.reset();
            r.status = u"completed"_s;
            return r;
        }() << false;
        QTest::newRow("other row missing files")
            << withMessages(downloading(u"D1"_s, 1000, 1000), {u"Has MISSING FILES"_s}) << false;
        QTest::newRow("no size, title is the id") << [] {
            auto r = downloading(u"D1"_s, 0, 0);
            r.size.reset();
            r.title = u" d1 \n"_s;
            return r;
        }() << true;
        QTest::newRow("no size, title differs") << [] {
            auto r = downloading(u"D1"_s, 0, 0);
            r.title = u"Film"_s;
            return r;
        }() << false;
        QTest::newRow("row of another download ignored")
            << withMessages(downloading(u"D9"_s, 1000, 0), {}) << true;
    }

    void idleDownloadGroup()
    {
        QFETCH(RadarrQueueItem, other);
        QFETCH(bool, idle);
        const RadarrQueueItem self = downloading(u"D1"_s, 1000, 1000);
        QCOMPARE(sharedDownloadIsIdle(self, QList<RadarrQueueItem> {self, other}, true), idle);
    }

    void unimportableDownloadGroup()
    {
        const RadarrQueueItem failed =
            withMessages(row(u"importBlocked"_s), {u"No files found are eligible for import"_s});
        RadarrQueueItem a = failed;
        a.downloadId = infoHash;
        RadarrQueueItem b = a;
        QVERIFY(sharedDownloadIsUnimportable(a, QList<RadarrQueueItem> {a, b}, true));

        b.statusMessages.reset();
        QVERIFY(!sharedDownloadIsUnimportable(a, QList<RadarrQueueItem> {a, b}, true));

        RadarrQueueItem pending =
            withMessages(row(u"importing"_s), {u"No files found are eligible for import"_s});
        pending.downloadId = infoHash;
        QVERIFY(!sharedDownloadIsUnimportable(a, QList<RadarrQueueItem> {a, pending}, true));
    }
};

} // namespace kivora

QTEST_GUILESS_MAIN(kivora::ArrQueueRulesTest)
#include "tst_arrqueuerules.moc"
