#pragma once

#include "core/models/WatchlistItem.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace kivora {

// The technical tags of a release name (a download's file name or the folder it came in):
// resolution, source, video codec and audio codec, each as one fixed label. Pure; safe on any
// thread.
struct ReleaseNameTags
{
    std::optional<QString> resolution;
    std::optional<QString> source;
    std::optional<QString> videoCodec;
    // A codec label, "Atmos" alone, or a codec label followed by " Atmos".
    std::optional<QString> audioCodec;

    ReleaseNameTags() = default;
    // The tags found in a token list (see tokens()).
    explicit ReleaseNameTags(const QStringList &tokens);
    // The tags of several names: for each field the first name that yields one provides it.
    static ReleaseNameTags fromNames(const QStringList &names);

    // The lower-case tag tokens of a release name: the pieces after its last year or episode
    // marker, each followed by its hyphen-separated parts.
    static QStringList tokens(const QString &releaseName);

    // Source and resolution joined by a blank, leaving out the absent one.
    std::optional<QString> quality() const;

    bool operator==(const ReleaseNameTags &) const = default;
};

// The "{tmdb-N}" token a rendered name carries, so a name this program wrote can be told again.
QString tmdbToken(qint64 tmdbId);
// `text` without any "{tmdb-N}" token, each taken with the blanks in front of it.
QString strippingTmdbToken(const QString &text);
// The request item named by the first "{tmdb-N}" token of `text`: a film when the text has no
// episode marker, a series or anime item when it has one.
std::optional<WatchlistItem> watchlistItemForTmdbToken(const QString &text,
                                                       const QList<WatchlistItem> &items);

} // namespace kivora
