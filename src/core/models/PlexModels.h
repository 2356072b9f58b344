#pragma once

#include "core/Json.h"
#include "core/JsonFields.h"
#include "core/models/MediaServerKind.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QUuid>

#include <exception>
#include <optional>
#include <utility>

namespace kivora {

// One Plex media server the signed-in account can reach. The access token is a credential: these
// values stay in memory, the token store keeps tokens.
struct PlexServer
{
    // A query item; a missing value is written as the bare name.
    using QueryItem = std::pair<QString, std::optional<QString>>;

    QString id; // the client (machine) identifier
    QString name;
    QString host; // of the connection in use
    int port = 0;
    QString localAddresses; // as the account service lists them, in one string
    QString scheme; // of the connection in use
    bool owned = false;
    std::optional<QString> accessToken;

    // scheme://host:port, an IPv6 host in square brackets.
    [[nodiscard]] QString baseURLString() const;
    // The base address with `path` (a leading "/" added when missing) and, when there are any,
    // the query items. Nothing when the base address does not read as one.
    [[nodiscard]] std::optional<QUrl> url(const QString &path,
                                          const QList<QueryItem> &queryItems = {}) const;

    bool operator==(const PlexServer &) const = default;
};
KIVORA_DECLARE_JSON_CODING(PlexServer);

// One library section of a Plex server; `id` is its key.
struct PlexLibrary
{
    struct Location
    {
        QString path;
        bool operator==(const Location &) const = default;
    };

    QString id;
    QString key;
    QString type; // "movie", "show"
    QString title;
    QStringList locations; // the section's folders, in the server's order

    bool operator==(const PlexLibrary &) const = default;
};
KIVORA_DECLARE_JSON_CODING(PlexLibrary);
KIVORA_DECLARE_JSON_CODING(PlexLibrary::Location);

// A title found in a Plex library.
struct PlexLibraryItem
{
    QString title;
    std::optional<int> year;
    std::optional<qint64> tmdbId;
    std::optional<QString> ratingKey;

    bool operator==(const PlexLibraryItem &) const = default;
};
KIVORA_DECLARE_JSON_CODING(PlexLibraryItem);

// One episode of a show as the Plex server lists it.
struct PlexEpisodeInfo
{
    int seasonNumber = 0;
    int episodeNumber = 0;
    std::optional<QString> title;
    std::optional<QString> ratingKey;
    int viewCount = 0; // 0 when the server gives none
    std::optional<QDateTime> addedAt;
    std::optional<QString> filePath; // on the server

    bool operator==(const PlexEpisodeInfo &) const = default;
};

// The signed-in Plex account.
struct PlexUser
{
    QString username;
    std::optional<QString> email;
    std::optional<QString> thumb; // address of the account picture
    std::optional<qint64> plexAccountId;

    bool operator==(const PlexUser &) const = default;
};
KIVORA_DECLARE_JSON_CODING(PlexUser);

// The account service's answer to a sign-in PIN request.
struct PlexPinResponse
{
    qint64 id = 0; // polled with
    QString code;
    std::optional<qint64> expiresIn; // seconds, read from "expires_in"

    bool operator==(const PlexPinResponse &) const = default;
};
KIVORA_DECLARE_JSON_CODING(PlexPinResponse);

// Whether a title or an episode is already in Plex.
struct PlexDuplicateCheck
{
    QUuid id = QUuid::createUuid();
    QString title;
    std::optional<int> year;
    bool existsInPlex = false;
    std::optional<QString> plexItemId; // the rating key of the item found

    bool operator==(const PlexDuplicateCheck &) const = default;
};

// The Plex connection as the user is shown it.
struct PlexConnectionState
{
    enum class Kind { disconnected, authenticating, connected, error };

    Kind kind = Kind::disconnected;
    QString message; // for error: the text for the user

    static PlexConnectionState error(const QString &message) { return {Kind::error, message}; }

    bool operator==(const PlexConnectionState &) const = default;
};

// Thrown by a backend client asked to send the demonstration mode's sample data to the backend.
class DemoFixtureRefusal : public std::exception
{
public:
    // `path`: the operation that refused ("pipeline-events/save"); `subject`: what was refused.
    DemoFixtureRefusal(const QString &path, const QString &subject);

    [[nodiscard]] const QString &path() const { return m_path; }
    [[nodiscard]] const QString &subject() const { return m_subject; }
    // "<path>: refused <subject>, demo data never reaches the server"
    [[nodiscard]] QString errorDescription() const;
    [[nodiscard]] const char *what() const noexcept override { return m_what.constData(); }

    bool operator==(const DemoFixtureRefusal &other) const
    {
        return m_path == other.m_path && m_subject == other.m_subject;
    }

private:
    QString m_path;
    QString m_subject;
    QByteArray m_what;
};

namespace PlexTransport {

// Thrown instead of sending a request to a Plex server while Plex is not the household's media
// server.
class NotActive : public std::exception
{
public:
    // `active`: the household's media server, none when it has none.
    explicit NotActive(std::optional<MediaServerKind> active);

    [[nodiscard]] std::optional<MediaServerKind> active() const { return m_active; }
    [[nodiscard]] QString errorDescription() const;
    [[nodiscard]] const char *what() const noexcept override { return m_what.constData(); }

    bool operator==(const NotActive &other) const { return m_active == other.m_active; }

private:
    std::optional<MediaServerKind> m_active;
    QByteArray m_what;
};

} // namespace PlexTransport

} // namespace kivora
