#include "core/models/PlexModels.h"

#include <QTest>

using namespace kivora;
using namespace Qt::Literals::StringLiterals;

using QueryItems = QList<PlexServer::QueryItem>;
Q_DECLARE_METATYPE(QueryItems)

namespace {

PlexServer server(const QString &host, const QString &scheme = u"http"_s)
{
    return PlexServer {.id = u"abc"_s,
                       .name = u"Den"_s,
                       .host = host,
                       .port = 32400,
                       .localAddresses = u"192.168.1.4"_s,
                       .scheme = scheme,
                       .owned = true,
                       .accessToken = std::nullopt};
}

} // namespace

class TestPlexModels : public QObject
{
    Q_OBJECT

private slots:
    void serverAddresses_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QueryItems>("query");
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("expected");

        QTest::newRow("host name, path without slash, no query")
            << u"plex.local"_s << u"library/sections"_s << QueryItems()
            << u"http://plex.local:32400"_s << u"http://plex.local:32400/library/sections"_s;
        QTest::newRow("IPv4 is never wrapped")
            << u"10.0.0.5"_s << u"/identity"_s << QueryItems() << u"http://10.0.0.5:32400"_s
            << u"http://10.0.0.5:32400/identity"_s;
        QTest::newRow("IPv6 is wrapped")
            << u"fe80::1"_s << u"/identity"_s << QueryItems() << u"http://[fe80::1]:32400"_s
            << u"http://[fe80::1]:32400/identity"_s;
        QTest::newRow("bracketed IPv6 is not wrapped again")
            << u"[::1]"_s << u"/identity"_s << QueryItems() << u"http://[::1]:32400"_s
            << u"http://[::1]:32400/identity"_s;
        QTest::newRow("query items in order, a missing value as the bare name")
            << u"plex.local"_s << u"/library/sections/2/refresh"_s
            << QueryItems {{u"path"_s, u"/tv/Dark Show"_s}, {u"force"_s, std::nullopt}}
            << u"http://plex.local:32400"_s
            << u"http://plex.local:32400/library/sections/2/refresh?path=/tv/Dark%20Show&force"_s;
        QTest::newRow("path characters are escaped, not read as a query")
            << u"plex.local"_s << u"/a b?c"_s << QueryItems() << u"http://plex.local:32400"_s
            << u"http://plex.local:32400/a%20b%3Fc"_s;
    }
    void serverAddresses()
    {
        QFETCH(QString, host);
        QFETCH(QString, path);
        QFETCH(QueryItems, query);
        QFETCH(QString, base);
        QFETCH(QString, expected);
        const PlexServer plex = server(host);
        QCOMPARE(plex.baseURLString(), base);
        const std::optional<QUrl> url = plex.url(path, query);
        QVERIFY(url);
        QCOMPARE(url->toString(QUrl::FullyEncoded), expected);
    }

    void serverWithoutUsableAddressGivesNoUrl()
    {
        QCOMPARE(server(u"bad host"_s).url(u"/identity"_s), std::nullopt);
    }

    void decodesServer()
    {
        const QByteArray body = R"({"clientIdentifier":"abc","name":"Den","host":"plex.local",
            "port":32400,"localAddresses":"192.168.1.4","scheme":"http","owned":true})";
        const auto decoded = json::decode<PlexServer>(body);
        QCOMPARE(decoded, server(u"plex.local"_s));
        QCOMPARE(decoded.accessToken, std::nullopt);

        PlexServer withToken = decoded;
        withToken.accessToken = u"secret"_s;
        QCOMPARE(json::decode<PlexServer>(json::encode(withToken)), withToken);

        QVERIFY_THROWS_EXCEPTION(
            json::DecodingError,
            json::decode<PlexServer>(QByteArray(body).replace(R"(,"owned":true)", "")));
    }

    void decodesLibrary()
    {
        const auto bare = json::decode<PlexLibrary>(R"({"key":"2","type":"show","title":"TV"})");
        QCOMPARE(bare, (PlexLibrary {u"2"_s, u"2"_s, u"show"_s, u"TV"_s, {}}));
        const auto unreadable = json::decode<PlexLibrary>(
            R"({"key":"2","type":"show","title":"TV","Location":[{"id":1}]})");
        QCOMPARE(unreadable.locations, QStringList());

        const PlexLibrary library {u"3"_s, u"3"_s, u"movie"_s, u"Films"_s, {u"/b"_s, u"/a"_s}};
        const QByteArray encoded = json::encode(library);
        QCOMPARE(
            json::parse(encoded).raw()[u"Location"_s].toArray(),
            (QJsonArray {QJsonObject {{u"path"_s, u"/b"_s}}, QJsonObject {{u"path"_s, u"/a"_s}}}));
        QCOMPARE(json::decode<PlexLibrary>(encoded), library);

        PlexLibrary swapped = library;
        swapped.locations = {u"/a"_s, u"/b"_s};
        QVERIFY(swapped != library);
    }

    void decodesPinExpiryFromItsOwnKey()
    {
        const auto pin =
            json::decode<PlexPinResponse>(R"({"id":7,"code":"ABCD","expires_in":900})");
        QCOMPARE(pin, (PlexPinResponse {7, u"ABCD"_s, 900}));
        const auto camel =
            json::decode<PlexPinResponse>(R"({"id":7,"code":"ABCD","expiresIn":900})");
        QCOMPARE(camel.expiresIn, std::nullopt);
    }

    void errorTexts()
    {
        QCOMPARE(PlexTransport::NotActive(std::nullopt).errorDescription(),
                 u"Plex is not this household's media server (none is), so Kivora does not "
                 u"contact it"_s);
        QCOMPARE(PlexTransport::NotActive(MediaServerKind::jellyfin).errorDescription(),
                 u"Plex is not this household's media server (Jellyfin is), so Kivora does not "
                 u"contact it"_s);
        QCOMPARE(DemoFixtureRefusal(u"pipeline-events/save"_s, u"event for demo fixture %1"_s)
                     .errorDescription(),
                 u"pipeline-events/save: refused event for demo fixture %1, demo data never "
                 u"reaches the server"_s);
    }
};

QTEST_GUILESS_MAIN(TestPlexModels)
#include "tst_plexmodels.moc"
