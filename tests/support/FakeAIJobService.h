#pragma once

#include "support/FakeHttpServer.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <functional>

namespace kivora::test {

// The backend's AI job service on a FakeHttpServer: every submission becomes a job
// ("job-1", "job-2", ...) whose status answer the test computes from the submitted body.
// Header only: the tests that use it link kivora_backend.
class FakeAIJobService
{
public:
    static inline const QString submitPath = QStringLiteral("/v1/renamer/openai/chat_async");
    static inline const QString jobsPath = QStringLiteral("/v1/renamer/jobs/*");

    // The status answer of a job, from its submission body ({"template", "variables"}).
    std::function<FakeAnswer(const QJsonObject &submission)> answer = [](const QJsonObject &) {
        return succeeded(QStringLiteral("{}"));
    };
    // Every submission body, oldest first.
    QList<QJsonObject> submissions;

    explicit FakeAIJobService(FakeHttpServer &server)
    {
        server.on("POST", submitPath).handle([this](const RecordedRequest &request) {
            submissions.append(request.json().object());
            const QString id = QStringLiteral("job-%1").arg(submissions.size());
            m_jobs.insert(id, submissions.last());
            return FakeAnswer::json(
                200,
                QJsonObject {{QStringLiteral("job_id"), id},
                             {QStringLiteral("status"), QStringLiteral("queued")}});
        });
        server.on("GET", jobsPath).handle([this](const RecordedRequest &request) {
            const QString id = request.path.section(u'/', -1);
            if (!m_jobs.contains(id))
                return FakeAnswer(404);
            return answer(m_jobs.value(id));
        });
    }

    // A job that succeeded with `responseJson` as its answer.
    static FakeAnswer finished(const QJsonValue &responseJson)
    {
        return FakeAnswer::json(
            200,
            QJsonObject {{QStringLiteral("job_id"), QStringLiteral("j")},
                         {QStringLiteral("status"), QStringLiteral("succeeded")},
                         {QStringLiteral("response_json"), responseJson}});
    }
    // A job that succeeded with one choice holding `content`.
    static FakeAnswer succeeded(const QString &content,
                                const QString &finishReason = QStringLiteral("stop"))
    {
        const QJsonObject message {{QStringLiteral("role"), QStringLiteral("assistant")},
                                   {QStringLiteral("content"), content}};
        const QJsonObject choice {{QStringLiteral("message"), message},
                                  {QStringLiteral("finish_reason"), finishReason}};
        return finished(QJsonObject {{QStringLiteral("choices"), QJsonArray {choice}}});
    }

    // The file names a classify-and-normalize submission carried.
    static QStringList fileNames(const QJsonObject &submission)
    {
        QStringList names;
        const QJsonArray list = submission.value(QStringLiteral("variables"))
                                    .toObject()
                                    .value(QStringLiteral("filenames"))
                                    .toArray();
        for (const QJsonValue &name : list)
            names.append(name.toString());
        return names;
    }

private:
    QHash<QString, QJsonObject> m_jobs;
};

} // namespace kivora::test
