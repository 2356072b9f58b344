#include "backend/OpenAIError.h"
#include "core/Json.h"
#include "platform/Http.h"

#include <QJsonDocument>
#include <QTest>

using namespace kivora;
using namespace Qt::Literals::StringLiterals;

Q_DECLARE_METATYPE(std::exception_ptr)

namespace {

template<class E>
std::exception_ptr ptr(E error)
{
    return std::make_exception_ptr(std::move(error));
}

std::exception_ptr decodingError()
{
    return ptr(json::DecodingError(json::DecodingError::Kind::keyNotFound, {}, u"missing"_s));
}

std::exception_ptr transportError()
{
    return ptr(platform::HttpError(platform::HttpError::Kind::transport,
                                   QNetworkReply::ConnectionRefusedError, u"refused"_s));
}

OpenAIError unwrap(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const OpenAIError &e) {
        return e;
    }
}

} // namespace

class TestOpenAIError : public QObject
{
    Q_OBJECT

private slots:
    void classifiers_data()
    {
        QTest::addColumn<std::exception_ptr>("error");
        QTest::addColumn<bool>("transient");
        QTest::addColumn<bool>("outage");

        QTest::newRow("request failed without status")
            << ptr(OpenAIError::requestFailed(u"x"_s, std::nullopt)) << true << true;
        QTest::newRow("request failed 408")
            << ptr(OpenAIError::requestFailed(u"x"_s, 408)) << true << true;
        QTest::newRow("request failed 503")
            << ptr(OpenAIError::requestFailed(u"x"_s, 503)) << true << true;
        QTest::newRow("request failed 404")
            << ptr(OpenAIError::requestFailed(u"x"_s, 404)) << false << false;
        QTest::newRow("request failed 600")
            << ptr(OpenAIError::requestFailed(u"x"_s, 600)) << false << false;
        QTest::newRow("proxy busy") << ptr(OpenAIError::proxyBusy()) << false << true;
        QTest::newRow("job timed out") << ptr(OpenAIError::jobTimedOut()) << false << true;
        QTest::newRow("job failed naming 503 in capitals")
            << ptr(OpenAIError::jobFailed(u"Upstream SERVICE UNAVAILABLE 503"_s)) << false << true;
        QTest::newRow("job failed for another reason")
            << ptr(OpenAIError::jobFailed(u"model refused"_s)) << false << false;
        QTest::newRow("job not found") << ptr(OpenAIError::jobNotFound()) << false << false;
        QTest::newRow("auth rejected") << ptr(OpenAIError::authRejected()) << false << false;
        QTest::newRow("daily limit")
            << ptr(OpenAIError::dailyLimitReached(u"x"_s)) << false << false;
        QTest::newRow("decoding failed")
            << ptr(OpenAIError::decodingFailed(u"x"_s)) << false << false;
        QTest::newRow("rate limit") << ptr(OpenAIError::rateLimitExceeded()) << false << false;
        QTest::newRow("too many active jobs")
            << ptr(OpenAIError::tooManyActiveJobs()) << false << false;
    }

    void classifiers()
    {
        QFETCH(std::exception_ptr, error);
        QFETCH(bool, transient);
        QFETCH(bool, outage);
        QCOMPARE(OpenAIError::isTransientError(error), transient);
        QCOMPARE(OpenAIError::isServiceUnavailable(unwrap(error)), outage);
    }

    void transientOutsideErrors_data()
    {
        QTest::addColumn<std::exception_ptr>("error");
        QTest::addColumn<bool>("transient");

        QTest::newRow("transfer failure") << transportError() << true;
        QTest::newRow("time-out") << ptr(platform::HttpError(platform::HttpError::Kind::timedOut,
                                                             QNetworkReply::TimeoutError, u"t"_s))
                                  << true;
        QTest::newRow("cancellation") << ptr(platform::HttpError::cancelled()) << false;
        QTest::newRow("decoding error") << decodingError() << true;
        QTest::newRow("other error") << ptr(std::runtime_error("x")) << false;
    }

    void transientOutsideErrors()
    {
        QFETCH(std::exception_ptr, error);
        QFETCH(bool, transient);
        QCOMPARE(OpenAIError::isTransientError(error), transient);
    }

    void userTexts_data()
    {
        QTest::addColumn<std::exception_ptr>("error");
        QTest::addColumn<QString>("text");

        const QString unavailable = u"Renaming service temporarily unavailable"_s;
        QTest::newRow("request failed shows neither message nor status")
            << ptr(OpenAIError::requestFailed(u"HTTP 400"_s, 400))
            << u"Renaming service temporarily unavailable — will retry every 60 seconds"_s;
        QTest::newRow("decoding failed with a match hint shows the message")
            << ptr(OpenAIError::decodingFailed(u"Use 'Re-Match' now"_s)) << u"Use 'Re-Match' now"_s;
        QTest::newRow("decoding failed otherwise")
            << ptr(OpenAIError::decodingFailed(u"AI returned invalid index: 0"_s))
            << u"Unexpected response from renaming service — try Re-Match or Manual Match"_s;
        QTest::newRow("outage words win over upstream error")
            << ptr(OpenAIError::jobFailed(u"upstream error: 502"_s)) << unavailable;
        QTest::newRow("gateway timeout")
            << ptr(OpenAIError::jobFailed(u"Gateway Timeout"_s)) << unavailable;
        QTest::newRow("upstream error") << ptr(OpenAIError::jobFailed(u"Upstream Error"_s))
                                        << u"AI processing error — please retry"_s;
        QTest::newRow("truncated") << ptr(OpenAIError::jobFailed(u"output TRUNCATED"_s))
                                   << u"Response was too large — try fewer files at once"_s;
        QTest::newRow("other reason")
            << ptr(OpenAIError::jobFailed(u"nope"_s)) << u"Processing failed — please retry"_s;
        QTest::newRow("daily limit") << ptr(OpenAIError::dailyLimitReached(u"Daily"_s))
                                     << u"You've hit the daily processing limit — it resets at "
                                        u"midnight UTC. Queued files will process automatically."_s;
        QTest::newRow("auth rejected")
            << ptr(OpenAIError::authRejected())
            << u"Renaming service is refusing requests for now — it will recover by itself"_s;
        QTest::newRow("proxy busy") << ptr(OpenAIError::proxyBusy())
                                    << u"Renaming service is busy — will retry every 60 seconds"_s;
        QTest::newRow("rate limit") << ptr(OpenAIError::rateLimitExceeded())
                                    << u"Too many requests — please wait a moment"_s;
        QTest::newRow("queue full") << ptr(OpenAIError::tooManyActiveJobs())
                                    << u"Processing queue is full — waiting for space"_s;
        QTest::newRow("job not found") << ptr(OpenAIError::jobNotFound())
                                       << u"Processing request expired — please try again"_s;
        QTest::newRow("job timed out")
            << ptr(OpenAIError::jobTimedOut())
            << u"Request timed out — the service may be under heavy load"_s;
    }

    void userTexts()
    {
        QFETCH(std::exception_ptr, error);
        QFETCH(QString, text);
        QCOMPARE(unwrap(error).errorDescription(), text);
    }

    void errorAfterRetry_data()
    {
        QTest::addColumn<std::exception_ptr>("error");
        QTest::addColumn<std::optional<QString>>("fileName");
        QTest::addColumn<bool>("becomesMatchHint");

        const std::optional<QString> named = u"Show.S01E01.mkv"_s;
        QTest::newRow("decoding error") << decodingError() << named << true;
        QTest::newRow("decoding failed, no name")
            << ptr(OpenAIError::decodingFailed(u"x"_s)) << std::optional<QString>() << true;
        QTest::newRow("job failed for length")
            << ptr(OpenAIError::jobFailed(u"finish_reason=length"_s)) << named << true;
        QTest::newRow("job failed with LENGTH in capitals only")
            << ptr(OpenAIError::jobFailed(u"LENGTH"_s)) << named << false;
        QTest::newRow("proxy busy stays") << ptr(OpenAIError::proxyBusy()) << named << false;
        QTest::newRow("transfer failure stays") << transportError() << named << false;
    }

    void errorAfterRetry()
    {
        QFETCH(std::exception_ptr, error);
        QFETCH(std::optional<QString>, fileName);
        QFETCH(bool, becomesMatchHint);

        const std::exception_ptr result = OpenAIError::errorAfterRetry(error, fileName);
        if (!becomesMatchHint) {
            QCOMPARE(result, error);
            return;
        }
        const OpenAIError final = unwrap(result);
        QCOMPARE(final.kind(), OpenAIError::Kind::decodingFailed);
        const QString expected =
            u"AI could not process '%1' after retry. Use 'Re-Match' or "
            u"'Manual Match' to rename it."_s.arg(fileName.value_or(u"this file"_s));
        QCOMPARE(final.message(), expected);
        QCOMPARE(final.errorDescription(), expected);
    }

    void promptRequestBody()
    {
        OpenAIPromptRequest request;
        request.templateName = u"tie_breaker"_s;
        request.variables = {
            {u"filename"_s, QString(u"a.mkv"_s)},
            {u"year"_s, OpenAIPromptRequest::OptionalText {}},
            {u"candidates"_s, OpenAIPromptRequest::Texts {{u"x"_s, u"y"_s}}},
            {u"ids"_s, OpenAIPromptRequest::Ints {{3, 1}}},
            {u"count"_s, OpenAIPromptRequest::Count {2}},
        };
        const QJsonObject expected = QJsonDocument::fromJson(
                                         R"({"template":"tie_breaker","variables":{
            "filename":"a.mkv","year":null,"candidates":["x","y"],"ids":[3,1],"count":2}})")
                                         .object();
        QCOMPARE(request.toJson(), expected);

        OpenAIPromptRequest other = request;
        QCOMPARE(other, request);
        other.variables[u"year"_s] = OpenAIPromptRequest::OptionalText {u""_s};
        QVERIFY(other != request);
        other.variables[u"year"_s] = QString();
        QVERIFY(other != request); // same text, another kind
    }
};

QTEST_GUILESS_MAIN(TestOpenAIError)
#include "tst_openaierror.moc"
