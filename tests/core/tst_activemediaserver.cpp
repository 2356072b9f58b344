#include "core/models/ActiveMediaServer.h"

#include <QJsonDocument>
#include <QTest>

using namespace kivora;
using namespace Qt::Literals::StringLiterals;

using WireError = ActiveMediaServer::WireError;
Q_DECLARE_METATYPE(ActiveMediaServer)
Q_DECLARE_METATYPE(WireError::Kind)

namespace {

QJsonObject object(const QByteArray &text)
{
    return QJsonDocument::fromJson(text).object();
}

JellyfinConfig den()
{
    return {u"jf-1"_s, u"Den"_s, QUrl(u"http://jellyfin.local:8096/"_s), std::nullopt};
}

} // namespace

class TestActiveMediaServer : public QObject
{
    Q_OBJECT

private slots:
    // Written and read back as the same value, in exactly this object form.
    void wireRoundTrip_data()
    {
        QTest::addColumn<ActiveMediaServer>("value");
        QTest::addColumn<QByteArray>("wire");

        QTest::newRow("plex without a server")
            << ActiveMediaServer::plex() << QByteArray(R"({"kind":"plex"})");
        QTest::newRow("plex with a server")
            << ActiveMediaServer::plex({u"m1"_s, u"Den"_s})
            << QByteArray(R"({"kind":"plex","server_id":"m1","server_name":"Den"})");
        // Addresses go in plain literals: moc (Qt 6.4) reads the "//" of an address inside a raw
        // string as a comment and then finds no test class.
        QTest::newRow("jellyfin without remote address")
            << ActiveMediaServer::jellyfin(den())
            << QByteArray(R"({"kind":"jellyfin","server_id":"jf-1","server_name":"Den",)"
                          "\"base_url\":\"http://jellyfin.local:8096/\",\"remote_url\":\"\"}");
        JellyfinConfig remote = den();
        remote.serverName.reset();
        remote.remoteURL = QUrl(u"https://jf.example.org/"_s);
        QTest::newRow("jellyfin with remote address")
            << ActiveMediaServer::jellyfin(remote)
            << QByteArray(R"({"kind":"jellyfin","server_id":"jf-1",)"
                          "\"base_url\":\"http://jellyfin.local:8096/\","
                          "\"remote_url\":\"https://jf.example.org/\"}");
        QTest::newRow("none") << ActiveMediaServer::none() << QByteArray(R"({"kind":"none"})");
    }
    void wireRoundTrip()
    {
        QFETCH(ActiveMediaServer, value);
        QFETCH(QByteArray, wire);
        QCOMPARE(value.wireObject(), object(wire));
        QCOMPARE(ActiveMediaServer::fromWire(object(wire)), value);
    }

    void readsTolerantly()
    {
        // Empty and non-text values count as absent; "none" ignores the rest.
        QCOMPARE(ActiveMediaServer::fromWire(
                     object(R"({"kind":"plex","server_id":"","server_name":7})")),
                 ActiveMediaServer::plex());
        QCOMPARE(ActiveMediaServer::fromWire(object(R"({"kind":"none","server_id":"m1"})")),
                 ActiveMediaServer::none());
        QCOMPARE(ActiveMediaServer().kind(), MediaServerKind::plex);
        QCOMPARE(ActiveMediaServer::none().displayName(), u"None"_s);
    }

    void refusesWire_data()
    {
        QTest::addColumn<QByteArray>("wire");
        QTest::addColumn<WireError::Kind>("kind");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("description");

        using K = WireError::Kind;
        QTest::newRow("kind in another case") << QByteArray(R"({"kind":"Plex"})") << K::unknownKind
                                              << u"Plex"_s << u"Unknown media server kind 'Plex'"_s;
        QTest::newRow("no kind") << QByteArray("{}") << K::unknownKind << u"nil"_s
                                 << u"Unknown media server kind 'nil'"_s;
        QTest::newRow("kind not text") << QByteArray(R"({"kind":1})") << K::unknownKind << u"nil"_s
                                       << u"Unknown media server kind 'nil'"_s;
        QTest::newRow("empty kind") << QByteArray(R"({"kind":""})") << K::unknownKind << QString()
                                    << u"Unknown media server kind ''"_s;
        QTest::newRow("jellyfin base address over ftp")
            << QByteArray(
                   "{\"kind\":\"jellyfin\",\"server_id\":\"jf\",\"base_url\":\"ftp://nas/\"}")
            << K::malformedURL << u"base_url"_s
            << u"The media server value's base_url is not an http or https URL"_s;
        QTest::newRow("jellyfin base address without host")
            << QByteArray("{\"kind\":\"jellyfin\",\"server_id\":\"jf\",\"base_url\":\"http://\"}")
            << K::malformedURL << u"base_url"_s
            << u"The media server value's base_url is not an http or https URL"_s;
        QTest::newRow("jellyfin remote address over ftp")
            << QByteArray("{\"kind\":\"jellyfin\",\"server_id\":\"jf\",\"base_url\":\"http://nas\","
                          "\"remote_url\":\"ftp://nas\"}")
            << K::malformedURL << u"remote_url"_s
            << u"The media server value's remote_url is not an http or https URL"_s;
        QTest::newRow("jellyfin empty server id")
            << QByteArray("{\"kind\":\"jellyfin\",\"server_id\":\"\",\"base_url\":\"http://nas\"}")
            << K::missing << u"server_id"_s << u"The media server value has no server_id"_s;
        QTest::newRow("jellyfin without base address")
            << QByteArray(R"({"kind":"jellyfin","server_id":"jf"})") << K::missing << u"base_url"_s
            << u"The media server value has no base_url"_s;
    }
    void refusesWire()
    {
        QFETCH(QByteArray, wire);
        QFETCH(WireError::Kind, kind);
        QFETCH(QString, value);
        QFETCH(QString, description);
        try {
            const ActiveMediaServer read = ActiveMediaServer::fromWire(object(wire));
            QFAIL(qPrintable(u"read as "_s + read.displayName()));
        } catch (const WireError &error) {
            QCOMPARE(error.kind(), kind);
            QCOMPARE(error.value(), value);
            QCOMPARE(error.errorDescription(), description);
        }
    }
};

QTEST_GUILESS_MAIN(TestActiveMediaServer)
#include "tst_activemediaserver.moc"
