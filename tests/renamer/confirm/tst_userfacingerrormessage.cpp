#include "backend/OpenAIError.h"
#include "backend/ServerRetry.h"
#include "core/Json.h"
#include "core/models/TMDBError.h"
#include "platform/Http.h"
#include "renamer/RenamerError.h"
#include "renamer/confirm/UserFacingErrorMessage.h"
#include "renamer/files/SafeFileMoves.h"

#include <QTest>

#include <stdexcept>

using namespace kivora;
using namespace Qt::Literals::StringLiterals;

Q_DECLARE_METATYPE(std::exception_ptr)

class TestUserFacingErrorMessage : public QObject
{
    Q_OBJECT

private slots:
    void oneSentencePerFailure_data();
    void oneSentencePerFailure();
};

void TestUserFacingErrorMessage::oneSentencePerFailure_data()
{
    QTest::addColumn<std::exception_ptr>("error");
    QTest::addColumn<QString>("text");

    const QString identify = u"Could not identify this file. Try Re-Match or Manual Match."_s;
    const QString noInternet = u"No internet connection. Check your network and try again."_s;
    const QString cannotConnect = u"Could not connect to Kivora. Check your internet connection."_s;
    const QString stopped = u"Stopped before it finished."_s;
    const auto ptr = [](auto error) {
        return std::make_exception_ptr(error);
    };
    using platform::HttpError;

    QTest::newRow("reason starting 'Expected ' is the identify text")
        << ptr(RenamerError::fileNotProcessable(u"Expected x"_s)) << identify;
    QTest::newRow("reason starting 'Expected' without a blank is shown")
        << ptr(RenamerError::fileNotProcessable(u"Expectedly odd"_s)) << u"Expectedly odd"_s;
    QTest::newRow("other reasons are shown as they are")
        << ptr(RenamerError::fileNotProcessable(u"The file is a sample."_s))
        << u"The file is a sample."_s;
    QTest::newRow("below minimum duration")
        << ptr(RenamerError::belowMinimumDuration(u"4m"_s, 20))
        << u"Skipped: media duration (4m) is below the 20-minute minimum. This is likely a "
           u"trailer or fake release."_s;
    QTest::newRow("other renamer cases speak for themselves")
        << ptr(RenamerError::sourceDeletedBeforeMove(u"a.mkv"_s))
        << RenamerError::sourceDeletedBeforeMove(u"a.mkv"_s).errorDescription();
    QTest::newRow("AI error") << ptr(OpenAIError::proxyBusy())
                              << OpenAIError::proxyBusy().errorDescription();
    QTest::newRow("backend offline")
        << ptr(ServerRetry::RetryError::networkUnavailable()) << noInternet;
    QTest::newRow("backend server error")
        << ptr(ServerRetry::RetryError::serverError(502, u"bad gateway"_s)) << cannotConnect;
    QTest::newRow("test host") << ptr(ServerRetry::RetryError::testHostBlocked(u"ai"_s))
                               << cannotConnect;
    QTest::newRow("cancelled request") << ptr(HttpError::cancelled()) << stopped;
    QTest::newRow("cancelled transfer")
        << ptr(HttpError(HttpError::Kind::transport, QNetworkReply::OperationCanceledError, {}))
        << stopped;
    QTest::newRow("unreadable answer")
        << ptr(json::DecodingError(json::DecodingError::Kind::keyNotFound, {}, u"id"_s))
        << u"Kivora sent an answer the app could not read. Try Re-Match."_s;
    QTest::newRow("timed out, not offline")
        << ptr(HttpError(HttpError::Kind::timedOut, QNetworkReply::OperationCanceledError, {}))
        << u"Kivora took too long to answer. Try again in a moment."_s;
    QTest::newRow("network gone") << ptr(
        HttpError(HttpError::Kind::transport, QNetworkReply::TemporaryNetworkFailureError, {}))
                                  << noInternet;
    QTest::newRow("connection refused")
        << ptr(HttpError(HttpError::Kind::transport, QNetworkReply::ConnectionRefusedError, {}))
        << cannotConnect;
    QTest::newRow("file system error keeps its text")
        << ptr(FileOperationError(u"Disk full."_s)) << u"Disk full."_s;
    QTest::newRow("TMDB error never shows its wording")
        << ptr(TMDB::TMDBError::requestFailed(500, u"proxy said no"_s)) << identify;
    QTest::newRow("anything else") << ptr(std::runtime_error("boom")) << identify;
}

void TestUserFacingErrorMessage::oneSentencePerFailure()
{
    QFETCH(std::exception_ptr, error);
    QFETCH(QString, text);
    QCOMPARE(userFacingErrorMessage(error), text);
}

QTEST_GUILESS_MAIN(TestUserFacingErrorMessage)
#include "tst_userfacingerrormessage.moc"
