#include "support/FakeArr.h"

using namespace Qt::Literals::StringLiterals;

namespace kivora::test {
namespace {

qint64 nextId(const QJsonArray &items)
{
    qint64 highest = 0;
    for (const QJsonValue &item : items)
        highest = std::max(highest, item.toObject().value(u"id"_s).toInteger());
    return highest + 1;
}

// One page of `records` as the services page them: page counts from 1.
FakeAnswer page(const RecordedRequest &request, const QJsonArray &records)
{
    bool ok = false;
    qint64 pageNumber = request.query.queryItemValue(u"page"_s).toLongLong(&ok);
    if (!ok || pageNumber < 1)
        pageNumber = 1;
    qint64 pageSize = request.query.queryItemValue(u"pageSize"_s).toLongLong(&ok);
    if (!ok || pageSize < 1)
        pageSize = 10;
    QJsonArray slice;
    for (qint64 i = (pageNumber - 1) * pageSize;
         i < std::min<qint64>(records.size(), pageNumber * pageSize); ++i)
        slice.append(records.at(i));
    return FakeAnswer::json(
        200,
        QJsonObject {
            {u"page"_s, pageNumber},
            {u"pageSize"_s, pageSize},
            {u"sortKey"_s, request.query.queryItemValue(u"sortKey"_s)},
            {u"sortDirection"_s, request.query.queryItemValue(u"sortDirection"_s)},
            {u"totalRecords"_s, records.size()},
            {u"records"_s, slice},
        });
}

qint64 lastId(const RecordedRequest &request)
{
    return request.path.section(u'/', -1).toLongLong();
}

qsizetype indexOfId(const QJsonArray &items, qint64 id)
{
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (items.at(i).toObject().value(u"id"_s).toInteger() == id)
            return i;
    }
    return -1;
}

// The items whose `key` equals the request's query item of that name, or all without one.
QJsonArray matching(const QJsonArray &items, const RecordedRequest &request, const QString &key)
{
    if (!request.query.hasQueryItem(key))
        return items;
    const qint64 wanted = request.query.queryItemValue(key).toLongLong();
    QJsonArray found;
    for (const QJsonValue &item : items) {
        if (item.toObject().value(key).toInteger() == wanted)
            found.append(item);
    }
    return found;
}

} // namespace

FakeArr::FakeArr(Kind kind, QString key)
    : apiKey(std::move(key))
    , m_kind(kind)
{
    m_server.on("*", u"/api/**"_s).reply(404);
    if (kind == Kind::prowlarr) {
        addProwlarrRoutes();
        return;
    }
    route("GET", u"/api/v3/system/status"_s, [this](const RecordedRequest &) {
        return FakeAnswer::json(200,
                                QJsonObject {{u"appName"_s, appName()},
                                             {u"instanceName"_s, appName()},
                                             {u"version"_s, version},
                                             {u"urlBase"_s, QString()}});
    });
    for (QJsonArray *records : {&customFormats, &qualityProfiles}) {
        const QString path = records == &customFormats ? u"/api/v3/customformat"_s
                                                       : u"/api/v3/qualityprofile"_s;
        route("GET", path, [records](const RecordedRequest &) {
            return FakeAnswer::json(200, *records);
        });
        route("POST", path, [records](const RecordedRequest &request) {
            QJsonObject record = request.json().object();
            record.insert(u"id"_s, nextId(*records));
            records->append(record);
            return FakeAnswer::json(201, record);
        });
        route("GET", path + u"/*"_s, [records](const RecordedRequest &request) {
            const qsizetype at = indexOfId(*records, lastId(request));
            return at < 0 ? FakeAnswer(404) : FakeAnswer::json(200, records->at(at).toObject());
        });
        route("PUT", path + u"/*"_s, [records](const RecordedRequest &request) {
            const qsizetype at = indexOfId(*records, lastId(request));
            if (at < 0)
                return FakeAnswer(404);
            records->replace(at, request.json().object());
            return FakeAnswer::json(202, records->at(at).toObject());
        });
        route("DELETE", path + u"/*"_s, [records](const RecordedRequest &request) {
            const qsizetype at = indexOfId(*records, lastId(request));
            if (at < 0)
                return FakeAnswer(404);
            records->removeAt(at);
            return FakeAnswer(200);
        });
    }
    route("GET", u"/api/v3/qualitydefinition"_s,
          [this](const RecordedRequest &) { return FakeAnswer::json(200, qualityDefinitions); });
    route("PUT", u"/api/v3/qualitydefinition/update"_s, [this](const RecordedRequest &request) {
        qualityDefinitions = request.json().array();
        return FakeAnswer::json(202, qualityDefinitions);
    });
    route("GET", u"/api/v3/rootfolder"_s,
          [this](const RecordedRequest &) { return FakeAnswer::json(200, rootFolders); });
    route("POST", u"/api/v3/rootfolder"_s, [this](const RecordedRequest &request) {
        const QJsonObject folder {{u"id"_s, nextId(rootFolders)},
                                  {u"path"_s, request.json().object().value(u"path"_s)},
                                  {u"accessible"_s, true},
                                  {u"freeSpace"_s, qint64(1) << 40}};
        rootFolders.append(folder);
        return FakeAnswer::json(201, folder);
    });
    route("GET", u"/api/v3/tag"_s,
          [this](const RecordedRequest &) { return FakeAnswer::json(200, tags); });
    route("POST", u"/api/v3/tag"_s, [this](const RecordedRequest &request) {
        const QJsonObject tag {{u"id"_s, nextId(tags)},
                               {u"label"_s, request.json().object().value(u"label"_s)}};
        tags.append(tag);
        return FakeAnswer::json(201, tag);
    });
    route("POST", u"/api/v3/downloadclient/testall"_s, [this](const RecordedRequest &) {
        return FakeAnswer::json(downloadClientStatus, downloadClientResults);
    });
    route("GET", u"/api/v3/queue"_s,
          [this](const RecordedRequest &request) { return page(request, queue); });
    route("GET", u"/api/v3/history"_s,
          [this](const RecordedRequest &request) { return page(request, history); });
    route("DELETE", u"/api/v3/queue/*"_s, [this](const RecordedRequest &request) {
        const qint64 id = request.path.section(u'/', -1).toLongLong();
        for (qsizetype i = 0; i < queue.size(); ++i) {
            if (queue.at(i).toObject().value(u"id"_s).toInteger() == id) {
                queue.removeAt(i);
                return FakeAnswer(200);
            }
        }
        return FakeAnswer(404);
    });
    route("GET", u"/api/v3/movie"_s, [this](const RecordedRequest &request) {
        return FakeAnswer::json(200, matching(movies, request, u"tmdbId"_s));
    });
    route("GET", u"/api/v3/movie/lookup/tmdb"_s, [this](const RecordedRequest &request) {
        const qint64 tmdbId = request.query.queryItemValue(u"tmdbId"_s).toLongLong();
        return lookups.contains(tmdbId) ? FakeAnswer::json(200, lookups.value(tmdbId))
                                        : FakeAnswer(404);
    });
    route("POST", u"/api/v3/movie"_s, [this](const RecordedRequest &request) {
        QJsonObject movie = request.json().object();
        for (const QJsonValue &held : std::as_const(movies)) {
            if (held.toObject().value(u"tmdbId"_s) == movie.value(u"tmdbId"_s))
                return FakeAnswer::json(
                    400, QJsonArray {QJsonObject {
                             {u"propertyName"_s, u"TmdbId"_s},
                             {u"errorMessage"_s, u"This movie has already been added"_s},
                             {u"errorCode"_s, u"MovieExistsValidator"_s}}});
        }
        movie.insert(u"id"_s, nextId(movies));
        movies.append(movie);
        return FakeAnswer::json(201, movie);
    });
    route("POST", u"/api/v3/command"_s, [](const RecordedRequest &request) {
        QJsonObject command = request.json().object();
        command.insert(u"id"_s, 1);
        return FakeAnswer::json(201, command);
    });
    route("GET", u"/api/v3/movie/*"_s, [this](const RecordedRequest &request) {
        const qsizetype at = indexOfId(movies, lastId(request));
        return at < 0 ? FakeAnswer(404) : FakeAnswer::json(200, movies.at(at).toObject());
    });
    route("PUT", u"/api/v3/movie/*"_s, [this](const RecordedRequest &request) {
        const qsizetype at = indexOfId(movies, lastId(request));
        if (at < 0)
            return FakeAnswer(404);
        movies.replace(at, request.json().object());
        return FakeAnswer::json(202, movies.at(at).toObject());
    });
    route("DELETE", u"/api/v3/movie/*"_s, [this](const RecordedRequest &request) {
        const qsizetype at = indexOfId(movies, lastId(request));
        if (at < 0)
            return FakeAnswer(404);
        movies.removeAt(at);
        return FakeAnswer(200);
    });
    route("GET", u"/api/v3/moviefile"_s, [this](const RecordedRequest &request) {
        return FakeAnswer::json(200, matching(movieFiles, request, u"movieId"_s));
    });
    route("DELETE", u"/api/v3/moviefile/*"_s, [this](const RecordedRequest &request) {
        const qsizetype at = indexOfId(movieFiles, lastId(request));
        if (at < 0)
            return FakeAnswer(404);
        movieFiles.removeAt(at);
        return FakeAnswer(200);
    });
    route("GET", u"/api/v3/history/movie"_s, [this](const RecordedRequest &request) {
        return FakeAnswer::json(200, matching(history, request, u"movieId"_s));
    });
    route("GET", u"/api/v3/series"_s, [this](const RecordedRequest &request) {
        return FakeAnswer::json(200, matching(series, request, u"tvdbId"_s));
    });
    route("GET", u"/api/v3/series/*"_s, [this](const RecordedRequest &request) {
        const qsizetype at = indexOfId(series, lastId(request));
        return at < 0 ? FakeAnswer(404) : FakeAnswer::json(200, series.at(at).toObject());
    });
    route("GET", u"/api/v3/series/lookup"_s, [this](const RecordedRequest &request) {
        return FakeAnswer::json(200, seriesLookups.value(request.query.queryItemValue(u"term"_s)));
    });
    route("POST", u"/api/v3/series"_s, [this](const RecordedRequest &request) {
        QJsonObject added = request.json().object();
        for (const QJsonValue &held : std::as_const(series)) {
            if (held.toObject().value(u"tvdbId"_s) == added.value(u"tvdbId"_s))
                return FakeAnswer::json(
                    400,
                    QJsonArray {
                        QJsonObject {{u"propertyName"_s, u"TvdbId"_s},
                                     {u"errorMessage"_s, u"This series has already been added"_s},
                                     {u"errorCode"_s, u"SeriesExistsValidator"_s}}});
        }
        added.insert(u"id"_s, nextId(series));
        series.append(added);
        return FakeAnswer::json(201, added);
    });
    route("GET", u"/api/v3/episode"_s, [this](const RecordedRequest &request) {
        return FakeAnswer::json(200, matching(episodes, request, u"seriesId"_s));
    });
    route("GET", u"/api/v3/episode/*"_s, [this](const RecordedRequest &request) {
        const qsizetype at = indexOfId(episodes, lastId(request));
        return at < 0 ? FakeAnswer(404) : FakeAnswer::json(200, episodes.at(at).toObject());
    });
    route("PUT", u"/api/v3/episode/*"_s, [this](const RecordedRequest &request) {
        const qsizetype at = indexOfId(episodes, lastId(request));
        if (at < 0)
            return FakeAnswer(404);
        episodes.replace(at, request.json().object());
        return FakeAnswer::json(202, episodes.at(at).toObject());
    });
    route("PUT", u"/api/v3/episode/monitor"_s, [this](const RecordedRequest &request) {
        const QJsonObject body = request.json().object();
        for (const QJsonValue &id : body.value(u"episodeIds"_s).toArray()) {
            const qsizetype at = indexOfId(episodes, id.toInteger());
            if (at < 0)
                continue;
            QJsonObject episode = episodes.at(at).toObject();
            episode.insert(u"monitored"_s, body.value(u"monitored"_s));
            episodes.replace(at, episode);
        }
        return FakeAnswer(202);
    });
    route("DELETE", u"/api/v3/series/*"_s, [this](const RecordedRequest &request) {
        const qsizetype at = indexOfId(series, lastId(request));
        if (at < 0)
            return FakeAnswer(404);
        series.removeAt(at);
        return FakeAnswer(200);
    });
    route("DELETE", u"/api/v3/episodefile/*"_s, [this](const RecordedRequest &request) {
        for (qsizetype at = 0; at < episodes.size(); ++at) {
            QJsonObject episode = episodes.at(at).toObject();
            if (episode.value(u"episodeFileId"_s).toInteger() != lastId(request))
                continue;
            episode.insert(u"episodeFileId"_s, 0);
            episode.insert(u"hasFile"_s, false);
            episodes.replace(at, episode);
            return FakeAnswer(200);
        }
        return FakeAnswer(404);
    });
    route("POST", u"/api/v3/history/failed/*"_s, [this](const RecordedRequest &request) {
        return FakeAnswer(indexOfId(history, lastId(request)) < 0 ? 404 : 200);
    });
    route("GET", u"/api/v3/history/series"_s, [this](const RecordedRequest &request) {
        return FakeAnswer::json(200, matching(history, request, u"seriesId"_s));
    });
    route("GET", u"/api/v3/languageprofile"_s,
          [this](const RecordedRequest &) { return FakeAnswer::json(200, languageProfiles); });
    route("PUT", u"/api/v3/series/*"_s, [this](const RecordedRequest &request) {
        const qsizetype at = indexOfId(series, lastId(request));
        if (at < 0)
            return FakeAnswer(404);
        series.replace(at, request.json().object());
        return FakeAnswer::json(202, series.at(at).toObject());
    });
    route("GET", u"/api/v3/releaseprofile"_s,
          [this](const RecordedRequest &) { return FakeAnswer::json(200, releaseProfiles); });
    route("POST", u"/api/v3/releaseprofile"_s, [this](const RecordedRequest &request) {
        QJsonObject profile = request.json().object();
        profile.insert(u"id"_s, nextId(releaseProfiles));
        releaseProfiles.append(profile);
        return FakeAnswer::json(201, profile);
    });
    route("PUT", u"/api/v3/releaseprofile/*"_s, [this](const RecordedRequest &request) {
        const qsizetype at = indexOfId(releaseProfiles, lastId(request));
        if (at < 0)
            return FakeAnswer(404);
        releaseProfiles.replace(at, request.json().object());
        return FakeAnswer::json(202, releaseProfiles.at(at).toObject());
    });
    route("GET", u"/api/v3/parse"_s, [this](const RecordedRequest &request) {
        QString encoded = request.query.queryItemValue(u"title"_s, QUrl::FullyEncoded);
        encoded.replace(u'+', u' ');
        const QString title = QUrl::fromPercentEncoding(encoded.toUtf8());
        parsedTitles.append(title);
        QJsonObject answer = parses.value(title);
        answer.insert(u"title"_s, title);
        return FakeAnswer::json(200, answer);
    });
}

QString FakeArr::baseUrl() const
{
    QString url = m_server.url().toString();
    while (url.endsWith(u'/'))
        url.chop(1);
    return url;
}

QString FakeArr::appName() const
{
    switch (m_kind) {
    case Kind::sonarr:
        return u"Sonarr"_s;
    case Kind::radarr:
        return u"Radarr"_s;
    case Kind::prowlarr:
        return u"Prowlarr"_s;
    }
    return {};
}

void FakeArr::addProwlarrRoutes()
{
    route("GET", u"/api/v1/system/status"_s, [this](const RecordedRequest &) {
        return FakeAnswer::json(200,
                                QJsonObject {{u"appName"_s, appName()},
                                             {u"instanceName"_s, appName()},
                                             {u"version"_s, version},
                                             {u"urlBase"_s, QString()}});
    });
    route("GET", u"/api/v1/indexer"_s,
          [this](const RecordedRequest &) { return FakeAnswer::json(200, indexers); });
    route("POST", u"/api/v1/indexer"_s, [this](const RecordedRequest &request) {
        QJsonObject indexer = request.json().object();
        indexer.insert(u"id"_s, nextId(indexers));
        indexers.append(indexer);
        return FakeAnswer::json(201, indexer);
    });
    route("GET", u"/api/v1/indexer/schema"_s,
          [this](const RecordedRequest &) { return FakeAnswer::json(200, indexerSchema); });
    route("GET", u"/api/v1/applications"_s,
          [this](const RecordedRequest &) { return FakeAnswer::json(200, applications); });
    route("POST", u"/api/v1/applications"_s, [this](const RecordedRequest &request) {
        QJsonObject entry = request.json().object();
        entry.insert(u"id"_s, nextId(applications));
        applications.append(entry);
        return FakeAnswer::json(201, entry);
    });
    route("PUT", u"/api/v1/applications/*"_s, [this](const RecordedRequest &request) {
        const qsizetype at = indexOfId(applications, lastId(request));
        if (at < 0)
            return FakeAnswer(404);
        applications.replace(at, request.json().object());
        return FakeAnswer::json(202, applications.at(at).toObject());
    });
    route("GET", u"/api/v1/applications/schema"_s,
          [this](const RecordedRequest &) { return FakeAnswer::json(200, applicationSchema); });
    route("POST", u"/api/v1/applications/test"_s, [this](const RecordedRequest &request) {
        return applicationTest ? applicationTest(request.json().object()) : FakeAnswer(200);
    });
}

FakeAnswer FakeArr::validationFailures(const QList<std::pair<QString, QString>> &failures)
{
    QJsonArray answer;
    for (const auto &[property, message] : failures)
        answer.append(QJsonObject {{u"propertyName"_s, property},
                                   {u"errorMessage"_s, message},
                                   {u"severity"_s, u"error"_s},
                                   {u"isWarning"_s, false}});
    return FakeAnswer::json(400, answer);
}

bool FakeArr::authorised(const RecordedRequest &request) const
{
    const QByteArray header = request.headers.value("X-Api-Key");
    return (!header.isEmpty() && QString::fromUtf8(header) == apiKey)
        || (request.query.hasQueryItem(u"apikey"_s)
            && request.query.queryItemValue(u"apikey"_s) == apiKey);
}

void FakeArr::route(const QByteArray &method, const QString &path,
                    std::function<FakeAnswer(const RecordedRequest &)> answer)
{
    m_server.on(method, path)
        .handle([this, answer = std::move(answer)](const RecordedRequest &request) {
            if (!authorised(request))
                return FakeAnswer(401);
            return answer(request);
        });
}

} // namespace kivora::test
