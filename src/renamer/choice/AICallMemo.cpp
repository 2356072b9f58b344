#include "renamer/choice/AICallMemo.h"

#include "platform/Http.h"

#include <QCoroFuture>
#include <QRegularExpression>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace kivora {

namespace {

QString joinedKey(const QStringList &parts)
{
    return parts.join(QChar(0x1F));
}

// Runs detached from every caller, so no caller's cancellation or end stops it.
template<typename T>
QCoro::Task<> fulfil(std::function<QCoro::Task<T>()> operation,
                     std::shared_ptr<AICallMemo::SharedCall<T>> call)
{
    AICallMemo::Outcome<T> outcome;
    try {
        T value = co_await operation();
        outcome = std::move(value);
    } catch (...) {
        outcome = std::current_exception();
    }
    call->promise.addResult(outcome);
    call->promise.finish();
}

template<typename T>
QCoro::Task<T> memoized(AICallMemo::Cache<T> *cache, QString key,
                        std::function<QCoro::Task<T>()> operation,
                        platform::CancellationToken cancellation)
{
    if (const auto found = cache->value(key)) {
        const QFuture<AICallMemo::Outcome<T>> joined = (*found)->future;
        const AICallMemo::Outcome<T> outcome = co_await joined;
        if (const T *value = std::get_if<T>(&outcome))
            co_return *value;
        // Whoever started that call got its error; this caller asks again with its own words.
        if (cancellation.isCancelled())
            throw platform::HttpError::cancelled();
    }

    auto call = std::make_shared<AICallMemo::SharedCall<T>>();
    call->future = call->promise.future();
    call->promise.start();
    cache->insert(key, call);
    fulfil<T>(std::move(operation), call);

    const QFuture<AICallMemo::Outcome<T>> own = call->future;
    const AICallMemo::Outcome<T> outcome = co_await own;
    if (const T *value = std::get_if<T>(&outcome))
        co_return *value;
    if (const auto *current = cache->find(key); current && *current == call)
        cache->remove(key);
    std::rethrow_exception(std::get<std::exception_ptr>(outcome));
}

} // namespace

AICallMemo::AICallMemo()
    : m_tieBreaks(capacity)
    , m_titles(capacity)
{ }

QString AICallMemo::seasonScopedKey(const QString &fileName)
{
    static const QRegularExpression markers[] = {
        QRegularExpression(uR"((?:^|[ ._\-\[\(])s(\d{1,2})[ ._-]?e\d{1,4})"_s),
        QRegularExpression(uR"((?:^|[ ._\-\[\(])(\d{1,2})x\d{2,3}(?!\d))"_s),
    };
    const QString lowered = fileName.toLower();
    for (const QRegularExpression &marker : markers) {
        const QRegularExpressionMatch match = marker.match(lowered);
        if (!match.hasMatch())
            continue;
        bool isNumber = false;
        const int season = match.captured(1).toInt(&isNumber);
        if (!isNumber)
            continue;
        const QString before = lowered.left(match.capturedStart(0));
        // A name that starts with its marker has no show in front of it to share answers with.
        const bool namesShow = std::any_of(before.cbegin(), before.cend(),
                                           [](QChar c) { return c.isLetterOrNumber(); });
        if (namesShow)
            return before + u" s"_s + QString::number(season);
    }
    return lowered;
}

QCoro::Task<AICallMemo::TieBreakerResult>
AICallMemo::tieBreak(QString fileName, QString title, QStringList candidateLines,
                     QList<qint64> candidateIds, OpenAIClientProtocol *ai,
                     platform::CancellationToken cancellation)
{
    QStringList parts {u"tie"_s, seasonScopedKey(fileName), title.toLower()};
    parts += candidateLines;
    for (const qint64 id : candidateIds)
        parts.append(QString::number(id));
    const std::function<QCoro::Task<TieBreakerResult>()> operation = [=] {
        return ai->breakTie(fileName, title, candidateLines, candidateIds);
    };
    return memoized<TieBreakerResult>(&m_tieBreaks, joinedKey(parts), operation, cancellation);
}

QCoro::Task<QString> AICallMemo::correctedTitle(QString title, QString fileName, QString mediaKind,
                                                OpenAIClientProtocol *ai,
                                                platform::CancellationToken cancellation)
{
    const QString key =
        joinedKey({u"correct"_s, seasonScopedKey(fileName), title.toLower(), mediaKind});
    const std::function<QCoro::Task<QString>()> operation = [=] {
        return ai->correctTitle(title, fileName, mediaKind);
    };
    return memoized<QString>(&m_titles, key, operation, cancellation);
}

QCoro::Task<QString> AICallMemo::enrichedQuery(QString query, OpenAIClientProtocol *ai,
                                               platform::CancellationToken cancellation)
{
    const std::function<QCoro::Task<QString>()> operation = [=] {
        return ai->enrichMovieQuery(query);
    };
    return memoized<QString>(&m_titles, joinedKey({u"enrich"_s, query}), operation, cancellation);
}

void AICallMemo::removeAllTieBreaks()
{
    m_tieBreaks.removeAll();
}

void AICallMemo::removeAllTitles()
{
    m_titles.removeAll();
}

} // namespace kivora
