#pragma once

#include "core/models/AINormalization.h"
#include "platform/CancellationToken.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include <utility>

namespace kivora {

// The AI questions the renamer asks, so it can be handed a fake in its tests.
class OpenAIClientProtocol
{
public:
    using OpenAIParsedInfo = AICleanupResult;

    struct TieBreakerResult
    {
        qint64 selectedID = 0;
        QString confidence; // as the model worded it; the caller judges it
        bool operator==(const TieBreakerResult &) const = default;
    };

    virtual ~OpenAIClientProtocol() = default;

    virtual QCoro::Task<QList<AINormalizationResult>>
    classifyAndNormalize(QStringList fileNames, platform::CancellationToken cancellation = {}) = 0;
    virtual QCoro::Task<QString>
    enrichMovieQuery(QString query, platform::CancellationToken cancellation = {}) = 0;
    virtual QCoro::Task<std::pair<OpenAIParsedInfo, QString>>
    parseFilename(QString fileName, platform::CancellationToken cancellation = {}) = 0;
    virtual QCoro::Task<TieBreakerResult>
    breakTie(QString fileName, QString parsedTitle, QStringList candidates,
             QList<qint64> candidateIDs, platform::CancellationToken cancellation = {}) = 0;
    virtual QCoro::Task<QString> expandAcronym(QString title, QString fileName,
                                               platform::CancellationToken cancellation = {}) = 0;
    virtual QCoro::Task<QString> correctTitle(QString query, QString fileName, QString mediaType,
                                              platform::CancellationToken cancellation = {}) = 0;
};

} // namespace kivora
