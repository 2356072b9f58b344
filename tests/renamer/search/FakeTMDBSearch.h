#pragma once

#include "backend/NetworkMonitor.h"
#include "backend/ServerRetry.h"
#include "core/models/TMDBSearchResult.h"
#include "platform/ManualClock.h"
#include "platform/NetworkPathSource.h"
#include "support/FakeHttpServer.h"
#include "support/ScriptedTokenSource.h"
#include "tmdb/TMDBClient.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QSet>
#include <QStringList>

#include <memory>

namespace kivora::test {

// A TMDB proxy that answers film and series searches from tables keyed "query|year" (no year:
// "query|"), an empty list for anything else, and serves details by id. A key in `failing`
// answers 404, which the client turns into an error. Searches are recorded in order as
// "movie:query|year" or "tv:query|year".
class FakeTMDBSearch
{
public:
    QHash<QString, QList<TMDBSearchResult>> movies;
    QHash<QString, QList<TMDBSearchResult>> series;
    QSet<QString> failing; // "movie:query|year", "tv:query|year", "movie/<id>", "tv/<id>"
    QHash<QString, int> failingWith; // a search key as in `failing`, answered with this status
    QHash<qint64, QJsonObject> movieDetails;
    QHash<qint64, QJsonObject> tvDetails;

    FakeTMDBSearch()
    {
        using namespace Qt::Literals::StringLiterals;
        const QString proxy = u"/v1/renamer/tmdb/"_s;
        m_server.on("GET", proxy + u"search/movie"_s).handle([this](const RecordedRequest &r) {
            return searchAnswer(u"movie"_s, r, u"year"_s, movies);
        });
        m_server.on("GET", proxy + u"search/tv"_s).handle([this](const RecordedRequest &r) {
            return searchAnswer(u"tv"_s, r, u"first_air_date_year"_s, series);
        });
        m_server.on("GET", proxy + u"movie/*"_s).handle([this](const RecordedRequest &r) {
            return detailsAnswer(u"movie/"_s, r, movieDetails);
        });
        m_server.on("GET", proxy + u"tv/*"_s).handle([this](const RecordedRequest &r) {
            return detailsAnswer(u"tv/"_s, r, tvDetails);
        });
        m_network =
            std::make_unique<NetworkMonitor>(std::make_unique<platform::ManualNetworkPathSource>());
        m_retry = std::make_unique<ServerRetry>(m_tokens, *m_network, m_server.url(), m_clock);
        m_client = std::make_unique<TMDB::TMDBClient>(m_server.url(), u"1.0"_s, m_tokens, *m_retry,
                                                      m_clock);
    }

    TMDB::TMDBClient &client() { return *m_client; }
    const QStringList &searches() const { return m_searches; }
    // Every request path after the proxy prefix, searches and details alike, in order.
    const QStringList &requests() const { return m_requests; }

    static TMDBSearchResult row(qint64 id, const QString &title, std::optional<QString> year = {},
                                qint64 votes = 0)
    {
        TMDBSearchResult result;
        result.id = id;
        result.title = title;
        result.year = std::move(year);
        result.voteCount = votes;
        return result;
    }

private:
    FakeAnswer searchAnswer(const QString &kind, const RecordedRequest &request,
                            const QString &yearItem,
                            const QHash<QString, QList<TMDBSearchResult>> &table)
    {
        using namespace Qt::Literals::StringLiterals;
        const QString key = request.query.queryItemValue(u"query"_s, QUrl::FullyDecoded) + u'|'
            + request.query.queryItemValue(yearItem, QUrl::FullyDecoded);
        m_searches << kind + u':' + key;
        m_requests << kind + u':' + key;
        if (failing.contains(kind + u':' + key))
            return FakeAnswer(404);
        if (const auto status = failingWith.constFind(kind + u':' + key);
            status != failingWith.cend())
            return FakeAnswer(*status);
        QJsonArray rows;
        for (const TMDBSearchResult &result : table.value(key)) {
            QJsonObject row {{u"id"_s, result.id}, {u"vote_count"_s, result.voteCount}};
            row.insert(kind == u"movie"_s ? u"title"_s : u"name"_s, result.title);
            if (result.year)
                row.insert(kind == u"movie"_s ? u"release_date"_s : u"first_air_date"_s,
                           result.year->isEmpty() ? QString() : *result.year + u"-01-01"_s);
            rows.append(row);
        }
        return FakeAnswer::json(200, QJsonObject {{u"results"_s, rows}});
    }

    FakeAnswer detailsAnswer(const QString &prefix, const RecordedRequest &request,
                             const QHash<qint64, QJsonObject> &table)
    {
        const QString id = request.path.section(u'/', -1);
        m_requests << prefix + id;
        const auto found = table.constFind(id.toLongLong());
        if (failing.contains(prefix + id) || found == table.cend())
            return FakeAnswer(404);
        return FakeAnswer::json(200, *found);
    }

    FakeHttpServer m_server;
    ScriptedTokenSource m_tokens;
    platform::ManualClock m_clock;
    std::unique_ptr<NetworkMonitor> m_network;
    std::unique_ptr<ServerRetry> m_retry;
    std::unique_ptr<TMDB::TMDBClient> m_client;
    QStringList m_searches;
    QStringList m_requests;
};

} // namespace kivora::test
