#include "tmdb/TMDBOriginalLanguages.h"

#include "core/AppLogger.h"
#include "core/text/LanguageCodes.h"
#include "platform/UserDefaults.h"
#include "tmdb/TMDBClient.h"

#include <QPointer>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace kivora::TMDB {

TMDBOriginalLanguages::TMDBOriginalLanguages(platform::UserDefaults &defaults, QString key,
                                             QObject *parent)
    : QObject(parent)
    , m_defaults(defaults)
    , m_key(std::move(key))
{
    const std::optional<QVariantMap> stored = m_defaults.dictionaryValue(m_key);
    if (!stored)
        return;
    const bool allText = std::all_of(stored->cbegin(), stored->cend(), [](const QVariant &value) {
        return value.typeId() == QMetaType::QString;
    });
    if (!allText)
        return;
    for (auto it = stored->cbegin(); it != stored->cend(); ++it)
        m_answers.insert(it.key(), it.value().toString());
}

QCoro::Task<std::optional<QString>>
TMDBOriginalLanguages::originalLanguage(qint64 tmdbID, bool isTV, TMDBClient *client)
{
    if (tmdbID < 1)
        co_return std::nullopt;
    const QString cacheKey = (isTV ? u"tv:"_s : u"movie:"_s) + QString::number(tmdbID);
    if (const auto known = m_answers.constFind(cacheKey); known != m_answers.cend()) {
        if (known->isEmpty())
            co_return std::nullopt;
        co_return QString(*known);
    }
    if (!client)
        co_return std::nullopt;

    const QPointer<TMDBOriginalLanguages> self(this);
    std::optional<QString> language;
    QString failure;
    bool asked = false;
    try {
        if (isTV) {
            const TMDBTVDetails details = co_await client->tvDetails(tmdbID, u"en-US"_s);
            language = details.originalLanguage;
        } else {
            const TMDBMovieDetails details = co_await client->movieDetails(tmdbID);
            language = details.originalLanguage;
        }
        asked = true;
    } catch (const TMDBError &error) {
        failure = error.errorDescription();
    } catch (const platform::HttpError &error) {
        failure = error.message();
    }
    if (!asked) {
        AppLogger::shared().warning(
            u"Original language: TMDB lookup failed for %1: %2"_s.arg(cacheKey, failure));
        co_return std::nullopt;
    }

    QString answer;
    if (language) {
        answer = normalizedLanguageCode(*language);
        if (answer == u"und"_s)
            answer.clear();
    }
    if (self) {
        m_answers.insert(cacheKey, answer);
        QVariantMap stored;
        for (auto it = m_answers.cbegin(); it != m_answers.cend(); ++it)
            stored.insert(it.key(), it.value());
        m_defaults.set(m_key, stored);
    }
    if (answer.isEmpty())
        co_return std::nullopt;
    co_return answer;
}

} // namespace kivora::TMDB
