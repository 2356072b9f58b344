#pragma once

#include "backend/OpenAIClientProtocol.h"
#include "core/LRUCache.h"
#include "platform/CancellationToken.h"
#include "renamer/engine/EdgeCallMemo.h"

#include <QFuture>
#include <QList>
#include <QPromise>
#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>
#include <memory>
#include <variant>

namespace kivora {

// One AI call for every identical tie-break, title correction or query enrichment of a batch:
// the episodes of one season ask the same question, and each AI question is a slow backend job.
// A call in flight is joined, an answered one is answered from memory until it is among the
// oldest of 200 entries; a failed call is forgotten so the next request asks again. Main thread
// only: it takes no lock.
class AICallMemo : public EdgeCallMemo
{
public:
    using TieBreakerResult = OpenAIClientProtocol::TieBreakerResult;

    static constexpr qsizetype capacity = 200;

    AICallMemo();

    // `cancellation` is the caller's: it never reaches the shared AI call, which other callers
    // may be waiting for. It only stops a caller whose joined call failed from starting another.
    QCoro::Task<TieBreakerResult> tieBreak(QString fileName, QString title,
                                           QStringList candidateLines, QList<qint64> candidateIds,
                                           OpenAIClientProtocol *ai,
                                           platform::CancellationToken cancellation = {});
    // `mediaKind` is "movie" for a film and "series/anime" otherwise.
    QCoro::Task<QString> correctedTitle(QString title, QString fileName, QString mediaKind,
                                        OpenAIClientProtocol *ai,
                                        platform::CancellationToken cancellation = {});
    QCoro::Task<QString> enrichedQuery(QString query, OpenAIClientProtocol *ai,
                                       platform::CancellationToken cancellation = {});

    void removeAllTieBreaks() override;
    void removeAllTitles() override;

    // The file name as one key for every episode of its season: the text before an SxxEyy or
    // NxNN marker plus " s<season>", else the whole name; lower-cased either way.
    static QString seasonScopedKey(const QString &fileName);

    // An outcome carried through a future: a value or the call's exception.
    template<typename T>
    using Outcome = std::variant<T, std::exception_ptr>;

    template<typename T>
    struct SharedCall
    {
        QPromise<Outcome<T>> promise;
        QFuture<Outcome<T>> future;
    };

    template<typename T>
    using Cache = LRUCache<QString, std::shared_ptr<SharedCall<T>>>;

private:
    Cache<TieBreakerResult> m_tieBreaks;
    Cache<QString> m_titles; // corrections and enrichments together, told apart by key prefix
};

} // namespace kivora
