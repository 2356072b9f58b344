#pragma once

#include "core/models/MediaServerKind.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QUrl>

#include <exception>
#include <optional>
#include <variant>

namespace kivora {

// The household chose Plex; it may not have named a server yet.
struct PlexConfig
{
    std::optional<QString> machineId;
    std::optional<QString> serverName;

    bool operator==(const PlexConfig &) const = default;
};

struct JellyfinConfig
{
    QString serverId;
    std::optional<QString> serverName;
    QUrl baseURL; // the address used at home
    std::optional<QUrl> remoteURL; // an address for use away from home

    bool operator==(const JellyfinConfig &) const = default;
};

// The one media server a household uses: Plex, Jellyfin or none. The default, used when nothing
// usable is known, is Plex without a named server.
struct ActiveMediaServer
{
    class WireError;
    struct None
    {
        bool operator==(const None &) const = default;
    };

    std::variant<PlexConfig, JellyfinConfig, None> server;

    static ActiveMediaServer plex(const PlexConfig &config = {}) { return {config}; }
    static ActiveMediaServer jellyfin(const JellyfinConfig &config) { return {config}; }
    static ActiveMediaServer none() { return {None {}}; }

    // Nothing for none.
    [[nodiscard]] std::optional<MediaServerKind> kind() const;
    [[nodiscard]] const PlexConfig *plexConfig() const { return std::get_if<PlexConfig>(&server); }
    [[nodiscard]] const JellyfinConfig *jellyfinConfig() const
    {
        return std::get_if<JellyfinConfig>(&server);
    }
    // "Plex", "Jellyfin" or "None", for log lines.
    [[nodiscard]] QString displayName() const;

    // The object form kept on the backend and in the settings:
    // {"kind", "server_id", "server_name", "base_url", "remote_url"}. A Jellyfin value always
    // writes "remote_url", as "" when there is none.
    [[nodiscard]] QJsonObject wireObject() const;
    // Reads the object form; throws WireError. Texts that are empty or not text count as absent
    // ("kind" only when not text), and kinds are matched exactly ("Plex" is unknown).
    static ActiveMediaServer fromWire(const QJsonObject &wire);
    // `text` as an http or https address with a host, or nothing.
    static std::optional<QUrl> validatedURL(const QString &text);

    bool operator==(const ActiveMediaServer &) const = default;
};

// Why an object form cannot be read.
class ActiveMediaServer::WireError : public std::exception
{
public:
    enum class Kind {
        unknownKind, // value(): the kind as read, "nil" when there is none
        missing, // value(): the missing key
        malformedURL, // value(): the key whose address is not http or https with a host
    };

    WireError(Kind kind, const QString &value);

    [[nodiscard]] Kind kind() const { return m_kind; }
    [[nodiscard]] const QString &value() const { return m_value; }
    [[nodiscard]] QString errorDescription() const;
    [[nodiscard]] const char *what() const noexcept override { return m_what.constData(); }

    bool operator==(const WireError &other) const
    {
        return m_kind == other.m_kind && m_value == other.m_value;
    }

private:
    Kind m_kind;
    QString m_value;
    QByteArray m_what;
};

} // namespace kivora
