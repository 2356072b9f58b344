#include "backend/ServerRetry.h"
#include "core/models/TMDBError.h"
#include "platform/Http.h"
#include "renamer/RenamerError.h"
#include "renamer/parsing/MatchingPredicates.h"

#include <QTest>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <vector>

using namespace kivora;
using namespace Qt::Literals::StringLiterals;

namespace {

struct Candidate
{
    QString name;
    std::optional<QString> year;
    int voteCount = 0;
};

TMDBSearchResult candidate(const QString &title, std::optional<QString> year)
{
    TMDBSearchResult row;
    row.title = title;
    row.year = std::move(year);
    return row;
}

// Records named after their place in a test, with one optional number set.
template<typename Record>
QList<Record> numbered(std::optional<qint64> Record::*number,
                       std::initializer_list<std::pair<QString, std::optional<qint64>>> rows)
{
    QList<Record> records;
    for (const auto &[name, value] : rows) {
        Record record;
        record.name = name;
        record.*number = value;
        records.append(record);
    }
    return records;
}

template<typename Record>
QStringList namesOf(const QList<Record> &records)
{
    QStringList names;
    for (const Record &record : records)
        names << record.name.value_or(QString());
    return names;
}

using SharedError = std::shared_ptr<const std::exception>;

} // namespace

Q_DECLARE_METATYPE(SharedError)

class TestMatchingPredicates : public QObject
{
    Q_OBJECT

private slots:
    void releaseGroupLists()
    {
        QCOMPARE(knownAnimeReleaseGroups().size(), 32);
        QCOMPARE(knownGeneralReleaseGroups().size(), 38);
        for (const QSet<QString> *list :
             {&knownAnimeReleaseGroups(), &knownGeneralReleaseGroups()}) {
            for (const QString &group : *list) {
                QCOMPARE(group, group.toLower());
                QVERIFY(!group.contains(u'-') && !group.contains(u'_') && !group.contains(u' '));
            }
        }
    }

    void classifyReleaseGroup_data()
    {
        QTest::addColumn<QString>("group");
        QTest::addColumn<ReleaseGroupKind>("expected");

        QTest::newRow("anime, separators dropped") << u"Erai-raws"_s << ReleaseGroupKind::anime;
        QTest::newRow("anime in capitals") << u"SUBS PLEASE"_s << ReleaseGroupKind::anime;
        QTest::newRow("general") << u"NTb"_s << ReleaseGroupKind::general;
        QTest::newRow("streaming tag") << u"AMZN"_s << ReleaseGroupKind::general;
        QTest::newRow("unknown") << u"SomeGroup"_s << ReleaseGroupKind::none;
        QTest::newRow("empty") << QString() << ReleaseGroupKind::none;
    }

    void classifyReleaseGroup()
    {
        QFETCH(QString, group);
        QFETCH(ReleaseGroupKind, expected);
        QCOMPARE(kivora::classifyReleaseGroup(group), expected);
    }

    void isNotAnInteger_data()
    {
        QTest::addColumn<QString>("word");
        QTest::addColumn<bool>("expected");

        QTest::newRow("digits") << u"2019"_s << false;
        QTest::newRow("plus sign") << u"+7"_s << false;
        QTest::newRow("minus sign") << u"-7"_s << false;
        QTest::newRow("64-bit maximum") << u"9223372036854775807"_s << false;
        QTest::newRow("64-bit minimum") << u"-9223372036854775808"_s << false;
        QTest::newRow("overflow") << u"9223372036854775808"_s << true;
        QTest::newRow("empty") << QString() << true;
        QTest::newRow("lone sign") << u"-"_s << true;
        QTest::newRow("blank around") << u" 7"_s << true;
        QTest::newRow("other script digits") << u"٣"_s << true;
        QTest::newRow("word") << u"part"_s << true;
    }

    void isNotAnInteger()
    {
        QFETCH(QString, word);
        QFETCH(bool, expected);
        QCOMPARE(kivora::isNotAnInteger(word), expected);
    }

    void franchiseMovieMatch_data()
    {
        QTest::addColumn<QString>("candidate");
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("full");
        QTest::addColumn<bool>("expected");

        QTest::newRow("other franchise before the keyword")
            << u"zephyr kestrel the movie"_s << u"kestrel"_s << u"kestrel movie 2"_s << false;
        QTest::newRow("query word and stop word")
            << u"kestrel storm the movie"_s << u"kestrel"_s << u"kestrel storm movie"_s << true;
        QTest::newRow("no keyword: plain containment")
            << u"zephyr kestrel returns"_s << u"kestrel"_s << u"kestrel movie 2"_s << true;
        QTest::newRow("no keyword, not contained")
            << u"zephyr returns"_s << u"kestrel"_s << u"kestrel movie 2"_s << false;
        QTest::newRow("extra word only after the keyword")
            << u"kestrel movie the final wing"_s << u"kestrel"_s << u"kestrel movie 2"_s << true;
        QTest::newRow("extra word is a fragment of the query")
            << u"kest kestrel movie"_s << u"kestrel"_s << u"kestrel movie 2"_s << true;
        QTest::newRow("no extra words")
            << u"kestrel the movie"_s << u"kestrel"_s << u"kestrel movie"_s << true;
    }

    void franchiseMovieMatch()
    {
        QFETCH(QString, candidate);
        QFETCH(QString, base);
        QFETCH(QString, full);
        QFETCH(bool, expected);
        QCOMPARE(kivora::franchiseMovieMatch(candidate, base, full), expected);
    }

    void yearProximityOrder()
    {
        std::vector<Candidate> candidates {
            {u"no year"_s, std::nullopt, 900},      {u"far"_s, u"1990"_s, 10},
            {u"bad year"_s, u"19x0"_s, 800},        {u"near, few votes"_s, u"2011"_s, 5},
            {u"near, many votes"_s, u"2009"_s, 50}, {u"huge year"_s, u"-9223372036854775808"_s, 1},
        };
        std::stable_sort(candidates.begin(), candidates.end(), [](const auto &a, const auto &b) {
            return kivora::yearProximityOrder(a, b, 2010);
        });
        QStringList order;
        for (const Candidate &c : candidates)
            order << c.name;
        QCOMPARE(order,
                 (QStringList {u"near, many votes"_s, u"near, few votes"_s, u"far"_s, u"no year"_s,
                               u"bad year"_s, u"huge year"_s}));
    }

    void sortedFranchiseCandidates()
    {
        const QList<TMDBSearchResult> sorted = kivora::sortedFranchiseCandidates({
            candidate(u"no year"_s, std::nullopt),
            candidate(u"third"_s, u"2010"_s),
            candidate(u"empty year"_s, QString()),
            candidate(u"first"_s, u"1999"_s),
            candidate(u"second"_s, u"2003"_s),
            candidate(u"first, listed later"_s, u"1999"_s),
        });
        QStringList titles;
        for (const TMDBSearchResult &row : sorted)
            titles << row.title;
        QCOMPARE(titles,
                 (QStringList {u"first"_s, u"first, listed later"_s, u"second"_s, u"third"_s,
                               u"no year"_s, u"empty year"_s}));
    }

    // In the three number orders a missing number counts as 0 and ties keep their places.
    void sortedByNumber()
    {
        const auto none = std::nullopt;
        QCOMPARE(
            namesOf(kivora::sortedByGroupOrder(numbered(
                &TMDB::TMDBEpisode::order,
                {{u"b"_s, 1}, {u"none"_s, none}, {u"c"_s, 2}, {u"zero"_s, 0}, {u"minus"_s, -1}}))),
            (QStringList {u"minus"_s, u"none"_s, u"zero"_s, u"b"_s, u"c"_s}));
        QCOMPARE(namesOf(kivora::sortedByGroupOrder(
                     numbered(&TMDB::TMDBGroupedSeason::order,
                              {{u"two"_s, 2}, {u"zero"_s, 0}, {u"none"_s, none}, {u"one"_s, 1}}))),
                 (QStringList {u"zero"_s, u"none"_s, u"one"_s, u"two"_s}));
        QCOMPARE(namesOf(kivora::sortedBySeasonNumber(
                     numbered(&TMDB::TMDBSeasonDetails::seasonNumber,
                              {{u"S10"_s, 10}, {u"S2"_s, 2}, {u"none"_s, none}, {u"S0"_s, 0}}))),
                 (QStringList {u"none"_s, u"S0"_s, u"S2"_s, u"S10"_s}));
    }

    void regularSeasons()
    {
        QCOMPARE(namesOf(kivora::regularSeasons(numbered(&TMDB::TMDBTVDetails::Season::seasonNumber,
                                                         {{u"Specials"_s, 0},
                                                          {u"Season 1"_s, 1},
                                                          {u"unnumbered"_s, std::nullopt},
                                                          {u"Season 2"_s, 2},
                                                          {u"More specials"_s, 0}}))),
                 (QStringList {u"Season 1"_s, u"unnumbered"_s, u"Season 2"_s}));
    }

    void arrKnownItems()
    {
        auto item = [](const QString &title, std::optional<int> radarrId,
                       std::optional<int> sonarrId) {
            WatchlistItem i;
            i.title = title;
            i.radarrId = radarrId;
            i.sonarrId = sonarrId;
            return i;
        };
        QStringList titles;
        for (const WatchlistItem &known : kivora::arrKnownItems({
                 item(u"film in Radarr"_s, 4, std::nullopt),
                 item(u"only requested"_s, std::nullopt, std::nullopt),
                 item(u"series in Sonarr"_s, std::nullopt, 7),
                 item(u"in both"_s, 1, 2),
                 item(u"id 0 is still an id"_s, 0, std::nullopt),
             }))
            titles << known.title;
        QCOMPARE(titles,
                 (QStringList {u"film in Radarr"_s, u"series in Sonarr"_s, u"in both"_s,
                               u"id 0 is still an id"_s}));
    }

    void isTMDBUnreachable_data()
    {
        using platform::HttpError;
        using TMDB::TMDBError;
        QTest::addColumn<SharedError>("error");
        QTest::addColumn<bool>("expected");

        auto tmdb = [](TMDBError error) {
            return std::make_shared<TMDBError>(std::move(error));
        };
        auto http = [](HttpError::Kind kind, QNetworkReply::NetworkError code) {
            return std::make_shared<HttpError>(kind, code, u"failed"_s);
        };
        QTest::newRow("503") << SharedError(tmdb(TMDBError::requestFailed(503))) << true;
        QTest::newRow("500 with the proxy's text")
            << SharedError(tmdb(TMDBError::requestFailed(500, u"Upstream down"_s))) << true;
        QTest::newRow("429") << SharedError(tmdb(TMDBError::requestFailed(429))) << true;
        QTest::newRow("404") << SharedError(tmdb(TMDBError::requestFailed(404))) << false;
        QTest::newRow("499") << SharedError(tmdb(TMDBError::requestFailed(499))) << false;
        QTest::newRow("failed request without a status")
            << SharedError(tmdb(TMDBError::requestFailed(-1))) << false;
        QTest::newRow("decoding failed") << SharedError(tmdb(TMDBError::decodingFailed(
            json::DecodingError(json::DecodingError::Kind::keyNotFound, {}, u"no id"_s))))
                                         << false;
        QTest::newRow("missing API key") << SharedError(tmdb(TMDBError::missingApiKey())) << false;
        QTest::newRow("connection refused")
            << SharedError(http(HttpError::Kind::transport, QNetworkReply::ConnectionRefusedError))
            << true;
        QTest::newRow("offline: host not found")
            << SharedError(http(HttpError::Kind::transport, QNetworkReply::HostNotFoundError))
            << true;
        QTest::newRow("timed out")
            << SharedError(http(HttpError::Kind::timedOut, QNetworkReply::TimeoutError)) << true;
        QTest::newRow("request refused offline")
            << SharedError(std::make_shared<ServerRetry::RetryError>(
                   ServerRetry::RetryError::networkUnavailable()))
            << true;
        QTest::newRow("backend kept failing")
            << SharedError(std::make_shared<ServerRetry::RetryError>(
                   ServerRetry::RetryError::serverError(503, u"busy"_s)))
            << true;
        QTest::newRow("renamer error")
            << SharedError(std::make_shared<RenamerError>(RenamerError::fileNotProcessable(u"x"_s)))
            << false;
        QTest::newRow("other error")
            << SharedError(std::make_shared<std::runtime_error>("boom")) << false;
    }

    void isTMDBUnreachable()
    {
        QFETCH(SharedError, error);
        QFETCH(bool, expected);
        QCOMPARE(kivora::isTMDBUnreachable(*error), expected);
    }
};

QTEST_GUILESS_MAIN(TestMatchingPredicates)
#include "tst_matchingpredicates.moc"
