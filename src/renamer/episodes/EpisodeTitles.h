#pragma once

#include <QString>
#include <qcoro/qcorotask.h>

#include <optional>

namespace kivora {

class AppRenamerEngine;

// One TMDB episode as the engine names it.
struct EpisodeMatchResult
{
    QString title; // trimmed; never empty and never a placeholder
    std::optional<qint64> runtime; // minutes
    std::optional<QString> overview;
    std::optional<qint64> seasonNumber;
    std::optional<qint64> episodeNumber;

    bool operator==(const EpisodeMatchResult &) const = default;
};

// Whether TMDB's title is a stand-in for a title not known yet ("Episode 7", "Episode IV", "TBA"),
// in any letter case, once spaces and tabs are trimmed. An empty text is no placeholder.
bool isPlaceholderEpisodeTitle(const QString &title);

// True when the text holds no apostrophe (straight or typographic) and no colon.
bool hasNoApostropheOrColon(const QString &text);

// Whether a title already in hand is kept as it is instead of asking TMDB: it must be there, be no
// placeholder and hold an apostrophe or a colon, the marks a parsed file name tends to lose.
bool episodeTitleInHandStands(const std::optional<QString> &title);

// TMDB's title of one episode, asked in English: the episode itself first and, only when that
// request fails, the season's list by episode number and then by position. A placeholder never
// comes back. `absoluteEpisode` only names the file's flat number in the log. Never throws; the
// engine must be alive when it is called and may go away while it waits.
QCoro::Task<std::optional<EpisodeMatchResult>>
episodeTitle(AppRenamerEngine *engine, qint64 seriesID, qint64 season, qint64 episode,
             std::optional<qint64> absoluteEpisode = std::nullopt);

} // namespace kivora
