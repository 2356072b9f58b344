#pragma once

#include <QSet>
#include <QString>
#include <qcoro/qcorotask.h>

#include <optional>

namespace kivora {

class AppRenamerEngine;

// A special found in the series' season 0 by its title.
struct SeasonZeroMatch
{
    qint64 episode = 0;
    QString title; // TMDB's name without a bracketed part at its end

    bool operator==(const SeasonZeroMatch &) const = default;
};

// The distinct lower-case words of `text` made of the letters a to z and digits; every other
// character is dropped, so "don't" is "dont" and "café" is "caf".
QSet<QString> specialTitleWords(const QString &text);

// The season 0 episode of the series whose name holds the largest share of the title's words, at
// least half of them; of equal shares the first listed wins. Asks TMDB in English and logs each
// scored episode and the outcome; a failed request is logged and finds nothing. Never throws; the
// engine must be alive when it is called.
QCoro::Task<std::optional<SeasonZeroMatch>> matchSeasonZeroEpisode(AppRenamerEngine *engine,
                                                                   QString title, qint64 seriesID);

} // namespace kivora
