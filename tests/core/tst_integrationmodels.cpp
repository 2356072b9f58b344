#include "core/models/IntegrationError.h"
#include "core/models/RejectionCategory.h"
#include "core/models/SyncMode.h"

#include <QTest>

using namespace kivora;
using namespace Qt::Literals::StringLiterals;

Q_DECLARE_METATYPE(kivora::RejectionCategory)
Q_DECLARE_METATYPE(kivora::IntegrationError)

class TestIntegrationModels : public QObject
{
    Q_OBJECT

private slots:
    void errorTexts_data()
    {
        QTest::addColumn<IntegrationError>("error");
        QTest::addColumn<QString>("text");

        QTest::newRow("add failed")
            << IntegrationError::addFailed(409) << u"Add failed (HTTP 409)"_s;
        QTest::newRow("delete failed")
            << IntegrationError::deleteFailed(500) << u"Delete failed (HTTP 500)"_s;
        QTest::newRow("grab failed without detail")
            << IntegrationError::grabFailed(503) << u"Grab failed (HTTP 503)"_s;
        QTest::newRow("grab failed with detail")
            << IntegrationError::grabFailed(400, u"Release rejected"_s)
            << u"Grab failed (HTTP 400): Release rejected"_s;
        QTest::newRow("grab failed with empty detail")
            << IntegrationError::grabFailed(400, QString()) << u"Grab failed (HTTP 400): "_s;
        QTest::newRow("title mismatch")
            << IntegrationError::titleMismatch(u"Dark"_s, u"Dark Matter"_s)
            << u"Title mismatch: expected 'Dark' but Sonarr resolved 'Dark Matter'. The ID "
               u"mappings "
               u"may be incorrect."_s;
        QTest::newRow("unknown") << IntegrationError::unknown(u"Odd answer"_s) << u"Odd answer"_s;
        QTest::newRow("server not reachable")
            << IntegrationError(IntegrationError::Case::serverNotReachable)
            << u"Server offline or unreachable"_s;
        QTest::newRow("already exists")
            << IntegrationError(IntegrationError::Case::itemAlreadyExists)
            << u"Already in library"_s;
        QTest::newRow("tvdb id") << IntegrationError(IntegrationError::Case::tvdbIdNotFound)
                                 << u"TVDb ID not found"_s;
    }

    void errorTexts()
    {
        QFETCH(IntegrationError, error);
        QFETCH(QString, text);
        QCOMPARE(error.errorDescription(), text);
        QCOMPARE(QString::fromUtf8(error.what()), text);
    }

    void errorEquality()
    {
        QVERIFY(IntegrationError::addFailed(409) == IntegrationError::addFailed(409));
        QVERIFY(IntegrationError::addFailed(409) != IntegrationError::addFailed(400));
        QVERIFY(IntegrationError::addFailed(409) != IntegrationError::deleteFailed(409));
        QVERIFY(IntegrationError::titleMismatch(u"a"_s, u"b"_s)
                == IntegrationError::titleMismatch(u"a"_s, u"b"_s));
        QVERIFY(IntegrationError::titleMismatch(u"a"_s, u"b"_s)
                != IntegrationError::titleMismatch(u"b"_s, u"a"_s));
        QVERIFY(IntegrationError::grabFailed(400) != IntegrationError::grabFailed(400, QString()));
    }

    void syncModeTexts()
    {
        QCOMPARE(SyncModes::allCases(), (QList<SyncMode> {SyncMode::oneWay, SyncMode::twoWay}));
        QCOMPARE(SyncModes::fromRawValue(u"One-Way (Push Only)"_s), SyncMode::oneWay);
        QCOMPARE(SyncModes::fromRawValue(u"Two-Way (Push & Remove)"_s), SyncMode::twoWay);
        QCOMPARE(SyncModes::fromRawValue(u"one-way (push only)"_s), std::nullopt);
        QCOMPARE(SyncModes::explanation(SyncMode::oneWay, u"Radarr"_s),
                 u"Requests go to Radarr. Removing a title here leaves it there."_s);
        QCOMPARE(SyncModes::explanation(SyncMode::twoWay, u"Sonarr"_s),
                 u"Removing a title here removes it from Sonarr too. Files are kept."_s);
    }

    void classify_data()
    {
        QTest::addColumn<QString>("reason");
        QTest::addColumn<RejectionCategory>("category");

        QTest::newRow("blocklisted in capitals")
            << u"Release is BLOCKLISTED"_s << RejectionCategory::blocklisted;
        QTest::newRow("old spelling") << u"Release blacklisted"_s << RejectionCategory::blocklisted;
        QTest::newRow("blocklisted beats everything")
            << u"Blocklisted: wrong language, 3 seeders"_s << RejectionCategory::blocklisted;
        QTest::newRow("cutoff beats language")
            << u"Cutoff already met, language English"_s << RejectionCategory::cutoffMet;
        QTest::newRow("existing file cutoff")
            << u"Existing file meets cutoff: Bluray-1080p"_s << RejectionCategory::cutoffMet;
        QTest::newRow("required terms beat language")
            << u"Does not contain one of the required terms, language French"_s
            << RejectionCategory::requiredTerms;
        QTest::newRow("wanted but found")
            << u"English is wanted, but found French"_s << RejectionCategory::language;
        QTest::newRow("language beats size")
            << u"Language German, smaller than minimum size"_s << RejectionCategory::language;
        QTest::newRow("size beats ignored terms")
            << u"Minimum allowed 1 GB; contains ignored terms"_s << RejectionCategory::size;
        QTest::newRow("ignored terms")
            << u"Contains these ignored terms: CAM"_s << RejectionCategory::ignoredTerms;
        QTest::newRow("quality not wanted")
            << u"HDTV-720p is not wanted in profile"_s << RejectionCategory::qualityNotWanted;
        QTest::newRow("custom format")
            << u"Custom Formats are not wanted"_s << RejectionCategory::customFormat;
        QTest::newRow("score below beats seeders")
            << u"Score 10 is below minimum, 2 seeders"_s << RejectionCategory::customFormat;
        QTest::newRow("score and below without format")
            << u"Score -50 is below the allowed"_s << RejectionCategory::customFormat;
        QTest::newRow("seeders") << u"Not enough seeders: 1. Minimum seeders: 5"_s
                                 << RejectionCategory::seederThreshold;
        QTest::newRow("season pack") << u"Season pack rejected"_s << RejectionCategory::seasonPack;
        QTest::newRow("parse failure")
            << u"Unable to parse release"_s << RejectionCategory::parseFailure;
        QTest::newRow("empty") << QString() << RejectionCategory::unknown;
        QTest::newRow("nothing known") << u"Indexer disabled"_s << RejectionCategory::unknown;
    }

    void classify()
    {
        QFETCH(QString, reason);
        QFETCH(RejectionCategory, category);
        QCOMPARE(RejectionCategories::classify(reason), category);
    }
};

QTEST_GUILESS_MAIN(TestIntegrationModels)
#include "tst_integrationmodels.moc"
