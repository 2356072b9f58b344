#include "tmdb/TMDBGenreStore.h"

#include "backend/SharedResult.h"
#include "core/AppLogger.h"
#include "core/settings/KivoSettingsStore.h"
#include "platform/Http.h"
#include "tmdb/TMDBClient.h"

#include <QPointer>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace kivora::TMDB {

const QList<TMDBGenre> &TMDBGenreStore::demoGenres()
{
    static const QList<TMDBGenre> genres {
        {28, u"Action"_s},      {12, u"Adventure"_s},  {16, u"Animation"_s},
        {35, u"Comedy"_s},      {80, u"Crime"_s},      {99, u"Documentary"_s},
        {18, u"Drama"_s},       {10751, u"Family"_s},  {14, u"Fantasy"_s},
        {36, u"History"_s},     {27, u"Horror"_s},     {10402, u"Music"_s},
        {9648, u"Mystery"_s},   {10749, u"Romance"_s}, {878, u"Science Fiction"_s},
        {10770, u"TV Movie"_s}, {53, u"Thriller"_s},   {10752, u"War"_s},
        {37, u"Western"_s},
    };
    return genres;
}

TMDBGenreStore &TMDBGenreStore::shared()
{
    static const std::unique_ptr<TMDBClient> client = TMDBClient::makeDefault();
    static TMDBGenreStore store(*client, [] { return KivoSettingsStore::shared().isDemoMode(); });
    return store;
}

TMDBGenreStore::TMDBGenreStore(TMDBClient &client, std::function<bool()> isDemoMode,
                               QObject *parent)
    : QObject(parent)
    , m_client(client)
    , m_isDemoMode(std::move(isDemoMode))
{ }

TMDBGenreStore::~TMDBGenreStore()
{
    // Whoever still waits on a fetch must not wait for ever.
    if (m_fetch)
        m_fetch->set(false);
}

QList<TMDBGenre> TMDBGenreStore::genres() const
{
    return m_isDemoMode() ? demoGenres() : m_fetchedGenres;
}

QCoro::Task<> TMDBGenreStore::loadIfNeeded()
{
    if (m_hasFetched || m_isDemoMode())
        co_return;
    if (m_fetch) {
        const std::shared_ptr<SharedResult<bool>> running = m_fetch;
        co_await running->wait();
        co_return;
    }

    setFetchFailure(std::nullopt);
    const auto fetch = std::make_shared<SharedResult<bool>>();
    m_fetch = fetch;
    const QPointer<TMDBGenreStore> self(this);
    co_await fetchGenres();
    if (self)
        m_fetch.reset();
    fetch->set(true);
}

QCoro::Task<> TMDBGenreStore::fetchGenres()
{
    const QPointer<TMDBGenreStore> self(this);
    std::optional<TMDBGenreList> list;
    QString failure;
    try {
        list = co_await m_client.movieGenres();
    } catch (const TMDBError &error) {
        failure = error.errorDescription();
    } catch (const platform::HttpError &error) {
        failure = error.message();
    }
    if (!self)
        co_return;
    if (!list) {
        AppLogger::shared().error(u"Failed to fetch TMDB movie genres: "_s + failure);
        setFetchFailure(QString::fromLatin1(fetchFailedText));
        co_return;
    }
    if (list->genres.isEmpty()) {
        setFetchFailure(QString::fromLatin1(emptyListText));
        co_return;
    }
    QList<TMDBGenre> sorted = list->genres;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const TMDBGenre &a, const TMDBGenre &b) { return a.name < b.name; });
    m_fetchedGenres = sorted;
    m_hasFetched = true;
    emit fetchedGenresChanged();
}

void TMDBGenreStore::setFetchFailure(std::optional<QString> failure)
{
    if (m_fetchFailure == failure)
        return;
    m_fetchFailure = std::move(failure);
    emit fetchFailureChanged();
}

} // namespace kivora::TMDB
