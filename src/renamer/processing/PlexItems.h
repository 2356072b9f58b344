#pragma once

#include "core/models/PlexModels.h"

#include <QList>
#include <QString>
#include <qcoro/qcorotask.h>

#include <optional>

namespace kivora {

// Plex's verdict on the match of a film it filed, after it was asked to correct a wrong one.
struct PlexMatchOutcome
{
    enum class Kind { corrected, refused, unverified, alreadyCorrect, unreachable };
    Kind kind = Kind::unreachable;
    QString detail; // corrected, unverified: the guid Plex uses; refused: the reason

    // The case and what it carries, as log lines show it: corrected(guid: "plex://movie/1").
    QString logText() const;
    // What the household is told about `title`; nothing when there is nothing to tell.
    static std::optional<QString> householdMessage(const QString &title,
                                                   const PlexMatchOutcome &outcome);

    bool operator==(const PlexMatchOutcome &) const = default;
};

// The Plex server as the work after a rename asks it about placed files. The Plex service
// implements it; none of the calls throws: a failure reads as "not found" or `unreachable`.
class PlexItems
{
public:
    virtual ~PlexItems() = default;

    virtual PlexConnectionState connectionState() const = 0;

    struct EpisodeCheck
    {
        bool inPlex = false;
        std::optional<QList<PlexEpisodeInfo>> episodes; // the series' episodes, in Plex's order
    };
    virtual QCoro::Task<EpisodeCheck> checkEpisodeInPlex(QString title, std::optional<int> year,
                                                         qint64 tmdbId, int season,
                                                         int episode) = 0;
    virtual QCoro::Task<PlexDuplicateCheck> checkTitleInPlex(QString title, std::optional<int> year,
                                                             qint64 tmdbId,
                                                             std::optional<QString> fileName) = 0;
    // Reads the item's external ids and, when it carries another title, has Plex match it to
    // the TMDB id.
    virtual QCoro::Task<PlexMatchOutcome> verifyMatch(QString ratingKey, qint64 tmdbId,
                                                      std::optional<int> year) = 0;
};

} // namespace kivora
