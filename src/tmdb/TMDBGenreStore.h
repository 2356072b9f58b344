#pragma once

#include "core/models/TMDBSearchModels.h"

#include <QList>
#include <QObject>
#include <QString>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace kivora {
template<typename T>
class SharedResult;
}

namespace kivora::TMDB {

class TMDBClient;

// TMDB's film genres for the genre rules of the settings: fetched once per process, with callers
// that come while the fetch runs waiting for that same fetch. A failed or empty fetch leaves a
// text for the views and is tried again on the next call. In demo mode nothing is fetched and the
// built-in list stands in. Main thread only.
class TMDBGenreStore : public QObject
{
    Q_OBJECT

public:
    static constexpr auto emptyListText = "The genre list came back empty. Try again in a moment.";
    static constexpr auto fetchFailedText = "Check your internet connection, then try again.";

    // TMDB's film genres, by name.
    static const QList<TMDBGenre> &demoGenres();

    // On the application's own TMDB client; demo mode as the settings say at each use.
    static TMDBGenreStore &shared();

    // `client` must outlive the store; `isDemoMode` is asked at every use.
    TMDBGenreStore(TMDBClient &client, std::function<bool()> isDemoMode, QObject *parent = nullptr);
    ~TMDBGenreStore() override;

    // The built-in list in demo mode, else the fetched one (empty until a fetch succeeded).
    [[nodiscard]] QList<TMDBGenre> genres() const;
    [[nodiscard]] QList<TMDBGenre> fetchedGenres() const { return m_fetchedGenres; }
    [[nodiscard]] std::optional<QString> fetchFailure() const { return m_fetchFailure; }

    // Fetches the list unless it is already here or demo mode is on; joins a fetch that is
    // running. Never fails: a failure ends up in fetchFailure().
    QCoro::Task<> loadIfNeeded();

signals:
    void fetchedGenresChanged();
    void fetchFailureChanged();

private:
    QCoro::Task<> fetchGenres();
    void setFetchFailure(std::optional<QString> failure);

    TMDBClient &m_client;
    std::function<bool()> m_isDemoMode;
    QList<TMDBGenre> m_fetchedGenres;
    std::optional<QString> m_fetchFailure;
    bool m_hasFetched = false;
    // The running fetch; callers that come meanwhile wait on it.
    std::shared_ptr<SharedResult<bool>> m_fetch;
};

} // namespace kivora::TMDB
