#pragma once

#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

namespace kivora {

// Placed episode files that were named without an episode title ("Night Shift - S01E02.mkv"),
// so a later pass can look for a title TMDB has published since. Pure; reads no file.
namespace EpisodeTitleBackfill {

struct Candidate
{
    QUrl url;
    QString show; // as written in the name, trimmed
    int season = 0;
    int episode = 0;

    bool operator==(const Candidate &) const = default;
};

// The file's show, season and episode when its name (without extension) is exactly
// "<show> - S<season>E<episode>" with an upper-case marker and 1 to 4 digits per number.
std::optional<Candidate> candidate(const QUrl &url);
// The candidates among `urls`, in order, one per show (letter case ignored), season and episode,
// at most `limit` of them.
QList<Candidate> candidates(const QList<QUrl> &urls, qsizetype limit);
// False for no title, a blank one and a stand-in such as "Episode 5" or "TBA".
bool isRealEpisodeTitle(const std::optional<QString> &title);

} // namespace EpisodeTitleBackfill

} // namespace kivora
