#pragma once

#include "support/FakeHttpServer.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

namespace kivora::test {

// A Sonarr or Radarr (API v3), or a Prowlarr (API v1), on FakeHttpServer, answering the routes the
// clients call the way the services' public API describes them:
//
//     FakeArr radarr(FakeArr::Kind::radarr, u"key"_s);
//     radarr.qualityProfiles = {QJsonObject{{u"id"_s, 1}, {u"name"_s, u"Any"_s}}};
//     service.testConnection(radarr.baseUrl(), u"key"_s);
//     QCOMPARE(radarr.server().requests("GET", u"/api/v3/system/status"_s).size(), 1);
//
// Every /api/** request must carry the key in "X-Api-Key" (or the "apikey" query item), else it
// gets 401 with an empty body. Lists are the public members, read at each request, so a test can
// change them between calls. Routes:
//   GET  /api/v3/system/status         {"appName": "Sonarr"|"Radarr", "version", ...}
//   GET  /api/v3/customformat          customFormats; POST adds one with the next id (201);
//        /api/v3/customformat/<id>     PUT replaces it (202), DELETE drops it; 404 when none
//   GET  /api/v3/qualitydefinition     qualityDefinitions; PUT .../update replaces the list
//   GET  /api/v3/qualityprofile        qualityProfiles; POST adds one with the next id (201);
//        /api/v3/qualityprofile/<id>   GET reads one, PUT replaces it (202); 404 when none
//   GET  /api/v3/rootfolder            rootFolders; POST adds {"path"} with the next id
//   GET  /api/v3/tag                   tags; POST adds {"label"} with the next id
//   POST /api/v3/downloadclient/testall  downloadClientResults, with downloadClientStatus
//   GET  /api/v3/queue, /api/v3/history  paged: page (from 1), pageSize (default 10);
//                                      {"page", "pageSize", "totalRecords", "records", ...}
//   DELETE /api/v3/queue/<id>          drops that row of queue; 404 when there is none
//   GET  /api/v3/movie[?tmdbId=]       movies (those of that TMDB id); GET, PUT and DELETE
//        /api/v3/movie/<id>            read, replace or drop one (404 when there is none)
//   GET  /api/v3/movie/lookup/tmdb?tmdbId=  the lookups entry of that TMDB id, else 404
//   POST /api/v3/movie                 adds to movies with the next id (201); a TMDB id already
//                                      there gets 400 with Radarr's MovieExistsValidator answer
//   POST /api/v3/command               201 with the command and an id
//   GET  /api/v3/moviefile?movieId=    movieFiles of that film; DELETE /api/v3/moviefile/<id>
//   GET  /api/v3/history/movie?movieId=  the history records of that film
//   GET  /api/v3/parse?title=          parses[title] with "title" added, else {"title"}; the
//                                      title is read as Radarr reads it, "+" as a blank
// Sonarr's own:
//   GET  /api/v3/series[?tvdbId=]      series (those of that TVDb id); GET /api/v3/series/<id>
//   GET  /api/v3/series/lookup?term=   seriesLookups[term] ("tvdb:<id>", "tmdb:<id>"), else []
//   POST /api/v3/series                adds to series with the next id (201); a TVDb id already
//                                      there gets 400 with Sonarr's SeriesExistsValidator answer
//   GET  /api/v3/episode?seriesId=     episodes of that series; GET, PUT /api/v3/episode/<id>
//   PUT  /api/v3/episode/monitor       sets "monitored" of the episodes of "episodeIds" (202)
//   DELETE /api/v3/series/<id>         drops that series (404 when there is none)
//   DELETE /api/v3/episodefile/<id>    clears the episode holding that file (404 when none)
//   POST /api/v3/history/failed/<id>   200 when history holds that record, else 404
//   GET  /api/v3/history/series?seriesId=  the history records of that series
//   GET  /api/v3/languageprofile       languageProfiles
//   PUT  /api/v3/series/<id>           replaces that series (404 when there is none)
//   GET  /api/v3/releaseprofile        releaseProfiles; POST adds one with the next id (201);
//        PUT /api/v3/releaseprofile/<id> replaces it (404 when there is none)
// A Prowlarr (API v1) answers only these, the way Prowlarr's public API describes them:
//   GET  /api/v1/system/status         {"appName": "Prowlarr", "version", ...}
//   GET  /api/v1/indexer               indexers; POST adds the body with the next id (201)
//   GET  /api/v1/indexer/schema        indexerSchema
//   GET  /api/v1/applications          applications; POST adds the body with the next id (201)
//   PUT  /api/v1/applications/<id>     replaces that entry (202); 404 when there is none
//   GET  /api/v1/applications/schema   applicationSchema
//   POST /api/v1/applications/test     applicationTest(body): 200 with an empty body unless set
// A test overrides any route with server().on(...), which wins over these.
class FakeArr
{
public:
    enum class Kind { sonarr, radarr, prowlarr };

    FakeArr(Kind kind, QString apiKey);
    FakeArr(const FakeArr &) = delete;
    FakeArr &operator=(const FakeArr &) = delete;

    FakeHttpServer &server() { return m_server; }
    // The address as a user enters it: "http://127.0.0.1:<port>", no trailing slash.
    QString baseUrl() const;
    QString appName() const;

    QString apiKey;
    QString version = QStringLiteral("4.0.0.0");
    QJsonArray customFormats;
    QJsonArray qualityDefinitions;
    QJsonArray qualityProfiles;
    QJsonArray rootFolders;
    QJsonArray tags;
    QJsonArray queue;
    QJsonArray history;
    QJsonArray movies;
    QJsonArray movieFiles;
    QHash<qint64, QJsonObject> lookups;
    QHash<QString, QJsonObject> parses;
    QJsonArray episodes;
    QJsonArray languageProfiles;
    QJsonArray series;
    QHash<QString, QJsonArray> seriesLookups;
    QJsonArray releaseProfiles;
    // The titles the parse route received, decoded the way Radarr decodes them.
    QStringList parsedTitles;
    QJsonArray downloadClientResults;
    int downloadClientStatus = 200;
    // Prowlarr's.
    QJsonArray indexers;
    QJsonArray indexerSchema;
    QJsonArray applications;
    QJsonArray applicationSchema;
    std::function<FakeAnswer(const QJsonObject &entry)> applicationTest;

    // A 400 as Prowlarr, Radarr and Sonarr answer a failed validation: one error per pair of
    // property name and message, in order.
    static FakeAnswer validationFailures(const QList<std::pair<QString, QString>> &failures);

private:
    bool authorised(const RecordedRequest &request) const;
    void addProwlarrRoutes();
    void route(const QByteArray &method, const QString &path,
               std::function<FakeAnswer(const RecordedRequest &)> answer);

    Kind m_kind;
    FakeHttpServer m_server;
};

} // namespace kivora::test
