#include "core/models/ActiveMediaServer.h"

using namespace Qt::Literals::StringLiterals;

namespace kivora {

namespace {

// A text value, or nothing when it is missing, not text or empty.
std::optional<QString> text(const QJsonObject &wire, const QString &key)
{
    const QJsonValue value = wire.value(key);
    if (!value.isString() || value.toString().isEmpty())
        return std::nullopt;
    return value.toString();
}

QString written(const QUrl &url)
{
    return url.toString(QUrl::FullyEncoded);
}

} // namespace

std::optional<MediaServerKind> ActiveMediaServer::kind() const
{
    if (plexConfig())
        return MediaServerKind::plex;
    if (jellyfinConfig())
        return MediaServerKind::jellyfin;
    return std::nullopt;
}

QString ActiveMediaServer::displayName() const
{
    if (plexConfig())
        return u"Plex"_s;
    if (jellyfinConfig())
        return u"Jellyfin"_s;
    return u"None"_s;
}

QJsonObject ActiveMediaServer::wireObject() const
{
    QJsonObject wire;
    if (const PlexConfig *plex = plexConfig()) {
        wire.insert(u"kind"_s, json::rawValue(MediaServerKind::plex));
        if (plex->machineId)
            wire.insert(u"server_id"_s, *plex->machineId);
        if (plex->serverName)
            wire.insert(u"server_name"_s, *plex->serverName);
    } else if (const JellyfinConfig *jellyfin = jellyfinConfig()) {
        wire.insert(u"kind"_s, json::rawValue(MediaServerKind::jellyfin));
        wire.insert(u"server_id"_s, jellyfin->serverId);
        if (jellyfin->serverName)
            wire.insert(u"server_name"_s, *jellyfin->serverName);
        wire.insert(u"base_url"_s, written(jellyfin->baseURL));
        wire.insert(u"remote_url"_s,
                    jellyfin->remoteURL ? written(*jellyfin->remoteURL) : QString());
    } else {
        wire.insert(u"kind"_s, u"none"_s);
    }
    return wire;
}

ActiveMediaServer ActiveMediaServer::fromWire(const QJsonObject &wire)
{
    using Kind = WireError::Kind;
    const QJsonValue kindValue = wire.value(u"kind"_s);
    if (!kindValue.isString())
        throw WireError(Kind::unknownKind, u"nil"_s);
    const QString kind = kindValue.toString();
    if (kind == u"none"_s)
        return none();

    const std::optional<QString> serverId = text(wire, u"server_id"_s);
    const std::optional<QString> serverName = text(wire, u"server_name"_s);
    const std::optional<MediaServerKind> known = json::fromRawValue<MediaServerKind>(kind);
    if (known == MediaServerKind::plex)
        return plex({serverId, serverName});
    if (known == MediaServerKind::jellyfin) {
        if (!serverId)
            throw WireError(Kind::missing, u"server_id"_s);
        const std::optional<QString> base = text(wire, u"base_url"_s);
        if (!base)
            throw WireError(Kind::missing, u"base_url"_s);
        const std::optional<QUrl> baseURL = validatedURL(*base);
        if (!baseURL)
            throw WireError(Kind::malformedURL, u"base_url"_s);
        std::optional<QUrl> remoteURL;
        if (const std::optional<QString> remote = text(wire, u"remote_url"_s)) {
            remoteURL = validatedURL(*remote);
            if (!remoteURL)
                throw WireError(Kind::malformedURL, u"remote_url"_s);
        }
        return jellyfin({*serverId, serverName, *baseURL, remoteURL});
    }
    throw WireError(Kind::unknownKind, kind);
}

std::optional<QUrl> ActiveMediaServer::validatedURL(const QString &text)
{
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    const QString scheme = url.scheme().toLower();
    if (scheme != u"http"_s && scheme != u"https"_s)
        return std::nullopt;
    if (url.host().isEmpty())
        return std::nullopt;
    return url;
}

ActiveMediaServer::WireError::WireError(Kind kind, const QString &value)
    : m_kind(kind)
    , m_value(value)
    , m_what(errorDescription().toUtf8())
{ }

QString ActiveMediaServer::WireError::errorDescription() const
{
    switch (m_kind) {
    case Kind::unknownKind:
        return u"Unknown media server kind '%1'"_s.arg(m_value);
    case Kind::missing:
        return u"The media server value has no %1"_s.arg(m_value);
    case Kind::malformedURL:
        return u"The media server value's %1 is not an http or https URL"_s.arg(m_value);
    }
    return {};
}

} // namespace kivora
