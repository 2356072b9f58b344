#include "renamer/coordinator/BeforeAfterItem.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace kivora;
using namespace Qt::Literals::StringLiterals;

namespace {

BeforeAfterItem failedRow()
{
    BeforeAfterItem item;
    item.id = QUuid(u"9b2c4e1a-0f3d-4c5b-8a7e-2d1f6b3c9e40"_s);
    item.beforeURL = QUrl::fromLocalFile(u"/downloads/Show.S01E02.mkv"_s);
    item.scopeURL = QUrl::fromLocalFile(u"/downloads"_s);
    item.outcome = BeforeAfterOutcome::failed;
    item.message = u"Could not find a suitable match for this file."_s;
    item.state = ProcessingState::completed;
    item.audioLanguages = {u"en"_s, u"und"_s};
    return item;
}

} // namespace

class TestBeforeAfterItem : public QObject
{
    Q_OBJECT

private slots:
    void absentFieldsAreLeftOutAndReadBack()
    {
        const BeforeAfterItem item = failedRow();
        const QByteArray bytes = json::encode(item);
        const QJsonObject object = QJsonDocument::fromJson(bytes).object();

        QCOMPARE(object.keys().size(), 8);
        for (const QString &key :
             {u"afterURL"_s, u"mediaType"_s, u"remappingNote"_s, u"retriesOnNextScan"_s})
            QVERIFY2(!object.contains(key), qPrintable(key));
        QCOMPARE(object.value(u"outcome"_s).toString(), u"failed"_s);
        QCOMPARE(object.value(u"state"_s).toString(), u"completed"_s);
        QCOMPARE(object.value(u"beforeURL"_s).toString(), u"file:///downloads/Show.S01E02.mkv"_s);
        QCOMPARE(json::decode<BeforeAfterItem>(bytes), item);
    }

    void everyFieldRoundTrips()
    {
        BeforeAfterItem item = failedRow();
        item.afterURL = QUrl::fromLocalFile(u"/tv/Show/Show - S01E02.mkv"_s);
        item.mediaType = MediaType::anime;
        item.remappingNote = u"S01E02 → S02E01"_s;
        item.retriesOnNextScan = false;
        item.languageMismatch = true;

        const QByteArray bytes = json::encode(item);
        QCOMPARE(QJsonDocument::fromJson(bytes).object().value(u"mediaType"_s).toString(),
                 u"anime"_s);
        QCOMPARE(json::decode<BeforeAfterItem>(bytes), item);
    }

    void absentDiffersFromEveryValue()
    {
        const BeforeAfterItem absent = failedRow();
        BeforeAfterItem retriesFalse = absent;
        retriesFalse.retriesOnNextScan = false;
        QVERIFY(absent != retriesFalse);
        BeforeAfterItem film = absent;
        film.mediaType = MediaType::movie; // the first raw value must not pass for "absent"
        QVERIFY(absent != film);
    }

    void requiredKeysMustBePresent_data()
    {
        QTest::addColumn<QString>("key");
        for (const QString &key : {u"languageMismatch"_s, u"audioLanguages"_s, u"state"_s, u"id"_s})
            QTest::newRow(qPrintable(key)) << key;
    }

    void requiredKeysMustBePresent()
    {
        QFETCH(QString, key);
        QJsonObject object = QJsonDocument::fromJson(json::encode(failedRow())).object();
        object.remove(key);
        QVERIFY_THROWS_EXCEPTION(json::DecodingError,
                                 json::decode<BeforeAfterItem>(QJsonDocument(object).toJson()));
    }

    void unknownKeysAndUnknownRawValues()
    {
        QJsonObject object = QJsonDocument::fromJson(json::encode(failedRow())).object();
        object.insert(u"futureField"_s, 1);
        QCOMPARE(json::decode<BeforeAfterItem>(QJsonDocument(object).toJson()), failedRow());
        object.insert(u"outcome"_s, u"skipped"_s);
        QVERIFY_THROWS_EXCEPTION(json::DecodingError,
                                 json::decode<BeforeAfterItem>(QJsonDocument(object).toJson()));
    }
};

QTEST_GUILESS_MAIN(TestBeforeAfterItem)
#include "tst_beforeafteritem.moc"
