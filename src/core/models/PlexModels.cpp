#include "core/models/PlexModels.h"

#include <QUrlQuery>

using namespace Qt::Literals::StringLiterals;

namespace kivora {

QString PlexServer::baseURLString() const
{
    QString shownHost = host;
    if (shownHost.contains(u':') && !shownHost.startsWith(u'['))
        shownHost = u'[' + shownHost + u']';
    return scheme + u"://"_s + shownHost + u':' + QString::number(port);
}

std::optional<QUrl> PlexServer::url(const QString &path, const QList<QueryItem> &queryItems) const
{
    QUrl address(baseURLString(), QUrl::StrictMode);
    if (!address.isValid())
        return std::nullopt;
    address.setPath(path.startsWith(u'/') ? path : u'/' + path, QUrl::DecodedMode);
    if (!queryItems.isEmpty()) {
        QUrlQuery query;
        for (const auto &[name, value] : queryItems)
            query.addQueryItem(name, value.value_or(QString()));
        address.setQuery(query);
    }
    if (!address.isValid())
        return std::nullopt;
    return address;
}

constexpr auto kPlexServerFields = std::tuple {
    json::field(u"clientIdentifier", &PlexServer::id),
    json::field(u"name", &PlexServer::name),
    json::field(u"host", &PlexServer::host),
    json::field(u"port", &PlexServer::port),
    json::field(u"localAddresses", &PlexServer::localAddresses),
    json::field(u"scheme", &PlexServer::scheme),
    json::field(u"owned", &PlexServer::owned),
    json::field(u"accessToken", &PlexServer::accessToken),
};
KIVORA_DEFINE_JSON_CODING(PlexServer, kPlexServerFields)

constexpr auto kPlexLibraryLocationFields = std::tuple {
    json::field(u"path", &PlexLibrary::Location::path),
};
KIVORA_DEFINE_JSON_CODING(PlexLibrary::Location, kPlexLibraryLocationFields)

void fromJson(const json::Value &value, PlexLibrary &out)
{
    out.key = value.get<QString>(u"key");
    out.id = out.key;
    out.type = value.get<QString>(u"type");
    out.title = value.get<QString>(u"title");
    // A section whose folders cannot be read is still a section.
    out.locations.clear();
    const auto locations = value.tryGet<QList<PlexLibrary::Location>>(u"Location");
    for (const PlexLibrary::Location &location : locations.value_or(QList<PlexLibrary::Location>()))
        out.locations.append(location.path);
}

QJsonValue toJson(const PlexLibrary &record, const json::EncodeOptions &options)
{
    QList<PlexLibrary::Location> locations;
    for (const QString &path : record.locations)
        locations.append({path});
    return json::ObjectBuilder(options)
        .add(u"key", record.key)
        .add(u"type", record.type)
        .add(u"title", record.title)
        .add(u"Location", locations)
        .object();
}

constexpr auto kPlexLibraryItemFields = std::tuple {
    json::field(u"title", &PlexLibraryItem::title),
    json::field(u"year", &PlexLibraryItem::year),
    json::field(u"tmdbId", &PlexLibraryItem::tmdbId),
    json::field(u"ratingKey", &PlexLibraryItem::ratingKey),
};
KIVORA_DEFINE_JSON_CODING(PlexLibraryItem, kPlexLibraryItemFields)

constexpr auto kPlexUserFields = std::tuple {
    json::field(u"username", &PlexUser::username),
    json::field(u"email", &PlexUser::email),
    json::field(u"thumb", &PlexUser::thumb),
    json::field(u"plexAccountId", &PlexUser::plexAccountId),
};
KIVORA_DEFINE_JSON_CODING(PlexUser, kPlexUserFields)

constexpr auto kPlexPinResponseFields = std::tuple {
    json::field(u"id", &PlexPinResponse::id),
    json::field(u"code", &PlexPinResponse::code),
    json::field(u"expires_in", &PlexPinResponse::expiresIn),
};
KIVORA_DEFINE_JSON_CODING(PlexPinResponse, kPlexPinResponseFields)

DemoFixtureRefusal::DemoFixtureRefusal(const QString &path, const QString &subject)
    : m_path(path)
    , m_subject(subject)
    , m_what(errorDescription().toUtf8())
{ }

QString DemoFixtureRefusal::errorDescription() const
{
    return u"%1: refused %2, demo data never reaches the server"_s.arg(m_path, m_subject);
}

namespace PlexTransport {

NotActive::NotActive(std::optional<MediaServerKind> active)
    : m_active(active)
    , m_what(errorDescription().toUtf8())
{ }

QString NotActive::errorDescription() const
{
    QString server = u"none"_s;
    if (m_active == MediaServerKind::plex)
        server = u"Plex"_s;
    else if (m_active == MediaServerKind::jellyfin)
        server = u"Jellyfin"_s;
    return u"Plex is not this household's media server (%1 is), so Kivora does not contact it"_s
        .arg(server);
}

} // namespace PlexTransport

} // namespace kivora
