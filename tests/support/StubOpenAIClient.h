#pragma once

#include "backend/OpenAIClientProtocol.h"

namespace kivora::test {

// An AI client that gives an empty answer to every question; tests override the questions they
// script. Header only: the tests that use it link kivora_backend.
class StubOpenAIClient : public OpenAIClientProtocol
{
public:
    QCoro::Task<QList<AINormalizationResult>>
    classifyAndNormalize(QStringList, platform::CancellationToken) override
    {
        co_return {};
    }
    QCoro::Task<QString> enrichMovieQuery(QString, platform::CancellationToken) override
    {
        co_return {};
    }
    QCoro::Task<std::pair<OpenAIParsedInfo, QString>>
    parseFilename(QString, platform::CancellationToken) override
    {
        co_return {};
    }
    QCoro::Task<TieBreakerResult> breakTie(QString, QString, QStringList, QList<qint64>,
                                           platform::CancellationToken) override
    {
        co_return {};
    }
    QCoro::Task<QString> expandAcronym(QString, QString, platform::CancellationToken) override
    {
        co_return {};
    }
    QCoro::Task<QString> correctTitle(QString, QString, QString,
                                      platform::CancellationToken) override
    {
        co_return {};
    }
};

} // namespace kivora::test
