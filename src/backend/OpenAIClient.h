#pragma once

#include "backend/OpenAIClientProtocol.h"
#include "backend/OpenAIError.h"
#include "core/AsyncSemaphore.h"
#include "core/models/AINormalization.h"
#include "platform/CancellationToken.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

// moc cannot parse the C++20 headers QCoro pulls in.
#ifndef Q_MOC_RUN
#include <qcoro/qcorotask.h>
#endif

#include <chrono>
#include <functional>
#include <optional>
#include <utility>

namespace kivora {

class BearerTokenSource;
class ServerRetry;

namespace platform {
class Clock;
class Random;
struct HttpRequest;
} // namespace platform

// The program's client for the backend's AI job service. Every AI question is a job: it is
// submitted with a template name and its variables, then polled until it ends.
//
// A circuit breaker keeps the client from calling a proxy that keeps failing: the fifth failure
// in a row opens it for 30 s, and every further failure before a success reopens it for twice as
// long, up to five minutes. A 403 to a submission stops all jobs for five minutes. Both
// deadlines count monotonic time, so a clock set back cannot stretch them.
//
// Lives on the main thread and is used from there only; every collaborator must outlive it.
class OpenAIClient : public QObject, public OpenAIClientProtocol
{
    Q_OBJECT

public:
    static constexpr int breakerThreshold = 5;
    static constexpr std::chrono::seconds breakerBaseCooldown {30};
    static constexpr std::chrono::seconds breakerMaxCooldown {300};
    static constexpr std::chrono::seconds authRejectedCooldown {300};
    static constexpr int submitAttempts = 3;
    static constexpr std::chrono::seconds submitTimeout {60};

    // The answer to a submission.
    struct JobSubmitResponse
    {
        QString jobId;
        QString status; // read, but a job's state comes from polling
        bool operator==(const JobSubmitResponse &) const = default;
    };

    // The state of a submitted job.
    enum class JobStatus { queued, running, succeeded, failed, canceled };

    struct Message
    {
        QString role;
        std::optional<QString> content;
        bool operator==(const Message &) const = default;
    };
    struct Choice
    {
        std::optional<Message> message;
        std::optional<QString> finishReason;
        bool operator==(const Choice &) const = default;
    };
    struct ChatResponse
    {
        std::optional<QList<Choice>> choices;
        bool operator==(const ChatResponse &) const = default;
    };
    struct OpenAIErrorDetail
    {
        std::optional<QString> message;
        bool operator==(const OpenAIErrorDetail &) const = default;
    };
    struct OpenAIErrorPayload
    {
        std::optional<OpenAIErrorDetail> error;
        bool operator==(const OpenAIErrorPayload &) const = default;
    };
    // A job's answer is a chat completion or an error object; each reading is tried on its
    // own, so either, both or neither may be there.
    struct ResponseJsonUnion
    {
        std::optional<ChatResponse> chat;
        std::optional<OpenAIErrorPayload> error;
        bool operator==(const ResponseJsonUnion &) const = default;
    };
    struct JobStatusResponse
    {
        QString jobId;
        JobStatus status = JobStatus::queued;
        std::optional<QString> errorMessage;
        std::optional<ResponseJsonUnion> responseJson;
        bool operator==(const JobStatusResponse &) const = default;
    };

    static constexpr std::chrono::milliseconds firstPollInterval {600};
    static constexpr std::chrono::milliseconds longestPollInterval {3000};
    static constexpr std::chrono::seconds pollLimit {120};
    static constexpr int toleratedPollFailures = 4;
    static constexpr std::chrono::seconds pollTimeout {60};
    static constexpr std::chrono::seconds cancelTimeout {5};

    struct Dependencies
    {
        BearerTokenSource &tokens;
        ServerRetry &retry;
        // Read once per submission: whether the user lets us count this job in analytics.
        std::function<bool()> analyticsEnabled;
        platform::Clock &clock;
        platform::Random &random;
    };

    // `clientID` is the identity that held when the client was built; it goes with every
    // submission. `appVersion` goes into the User-Agent.
    OpenAIClient(QUrl baseUrl, QString clientID, QString appVersion, Dependencies dependencies,
                 QObject *parent = nullptr);
    // The shared token manager, request runner and analytics switch, the system clock.
    OpenAIClient(QUrl baseUrl, QString clientID, QString appVersion, QObject *parent = nullptr);

    // Sends the job, up to three attempts with one "Idempotency-Key", so the backend never runs
    // one submission twice. Throws OpenAIError, platform::HttpError (a transfer failure, or
    // cancelled), json::DecodingError (an unreadable answer after the last attempt).
    QCoro::Task<JobSubmitResponse> submitJob(OpenAIPromptRequest request, AIUseCaseKind kind,
                                             platform::CancellationToken cancellation = {});

    // Waits for the job to end and returns its status once it succeeded. Polls with a growing,
    // jittered interval for at most 120 s, repeating up to four failed polls in a row. A job
    // given up (time limit, cancellation, too many failed polls) is cancelled on the backend
    // before the error is thrown. Throws OpenAIError (jobTimedOut, jobFailed, jobNotFound,
    // requestFailed), json::DecodingError, platform::HttpError.
    QCoro::Task<JobStatusResponse> pollJob(QString jobId,
                                           platform::CancellationToken cancellation = {});
    // Asks the backend to drop the job and waits for the answer, whatever it is; never throws.
    // Not tied to the caller's cancellation: a job is dropped especially when its caller gave up.
    QCoro::Task<> cancelJob(QString jobId);
    // Logs an answer that could not be read as `typeName`, with the end of its text.
    static void logDecodingFailure(const std::exception &error, const QByteArray &data,
                                   const QString &typeName);

    static constexpr int jobLimit = 8;

    // The text of an answer's first choice, never empty, and why the model stopped.
    struct UseCaseAnswer
    {
        QString content;
        std::optional<QString> finishReason;
    };

    // Runs one AI job: breaker and cool-down checks, one of the eight job slots, submission,
    // polling, the first choice of the answer. A job that fails because the service is down
    // counts against the breaker; one with a usable answer resets it. Throws OpenAIError,
    // json::DecodingError (also for a job that ended without usable content), platform::HttpError.
    QCoro::Task<UseCaseAnswer> runUseCase(QString templateName,
                                          QMap<QString, OpenAIPromptRequest::Value> variables,
                                          AIUseCaseKind kind,
                                          platform::CancellationToken cancellation = {});

    // The service's category, title, year, season and episodes for each file name, in the
    // service's order (the caller matches them by inputFilename). A cut-off or unreadable answer
    // is asked again in halves, down to single names, which get one retry each.
    QCoro::Task<QList<AINormalizationResult>>
    classifyAndNormalize(QStringList fileNames,
                         platform::CancellationToken cancellation = {}) override;

    // What the daily highlight mentions of one renamed file.
    struct HighlightEntry
    {
        QString mediaType;
        QString renamedFileName;
    };

    static constexpr qsizetype enrichedTitleLimit = 149;
    static constexpr qsizetype correctedTitleLimit = 199;
    static constexpr qsizetype highlightNamesPerKind = 8;

    // The service's reading of one file name, with the answer as it came.
    QCoro::Task<std::pair<OpenAIParsedInfo, QString>>
    parseFilename(QString fileName, platform::CancellationToken cancellation = {}) override;
    // Which of two or more TMDB candidates the file is; `candidateIDs` in the order of
    // `candidates`.
    QCoro::Task<TieBreakerResult> breakTie(QString fileName, QString parsedTitle,
                                           QStringList candidates, QList<qint64> candidateIDs,
                                           platform::CancellationToken cancellation = {}) override;
    // A better film search title, or `query` when the answer is unusable.
    QCoro::Task<QString> enrichMovieQuery(QString query,
                                          platform::CancellationToken cancellation = {}) override;
    // A corrected title for a search that found nothing, or `query`.
    QCoro::Task<QString> correctTitle(QString query, QString fileName, QString mediaType,
                                      platform::CancellationToken cancellation = {}) override;
    // The spelled-out title behind an acronym, or `title`.
    QCoro::Task<QString> expandAcronym(QString title, QString fileName,
                                       platform::CancellationToken cancellation = {}) override;
    // The summary line of a daily highlight over `entries` (one genre group of the period's
    // renames), of `totalCount` files in all.
    QCoro::Task<QString> dailyHighlightsSummary(QList<HighlightEntry> entries,
                                                std::optional<QString> genre, qint64 totalCount,
                                                QString serverName,
                                                platform::CancellationToken cancellation = {});
    // The request of a title correction.
    static OpenAIPromptRequest titleCorrection(const QString &query, const QString &fileName,
                                               const QString &mediaType);

    // Whether the breaker stops new jobs now. A check after the cool-down closes it again, but
    // keeps the failure count, so the next failure reopens it at once.
    bool isCircuitOpen();
    // Whether the cool-down after a 403 is running.
    bool isAuthRejected();
    // A job produced a usable answer: forgets every failure and both cool-downs.
    void recordProxySuccess();
    // A job failed in a way that says the service is down (OpenAIError::isServiceUnavailable).
    void recordProxyFailure();

private:
    std::chrono::milliseconds backoff(int attempt);
    QCoro::Task<JobStatusResponse> pollUntilDone(QString jobId,
                                                 platform::CancellationToken cancellation);
    QCoro::Task<JobStatusResponse> fetchJobStatus(QString jobId,
                                                  platform::CancellationToken cancellation);
    QCoro::Task<platform::HttpRequest> makeJobRequest(QUrl url);
    // The address of a job, or of one of its actions; throws jobNotFound for an id that cannot
    // name a job.
    QUrl jobUrl(const QString &jobId, QStringView action = {}) const;
    std::chrono::milliseconds jittered(std::chrono::milliseconds interval);
    QCoro::Task<QList<AINormalizationResult>>
    requestNormalizationBatch(QStringList fileNames, platform::CancellationToken cancellation);
    QCoro::Task<QList<AINormalizationResult>>
    splitAndRetry(QStringList fileNames, platform::CancellationToken cancellation);

    QUrl m_baseUrl;
    QString m_clientID;
    QString m_appVersion;
    Dependencies m_deps;
    AsyncSemaphore m_semaphore {jobLimit};

    int m_consecutiveProxyFailures = 0;
    std::optional<std::chrono::nanoseconds> m_circuitBreakerOpenUntil; // monotonic
    std::optional<std::chrono::nanoseconds> m_authRejectedUntil; // monotonic
};

} // namespace kivora
