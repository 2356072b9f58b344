#pragma once

#include "core/models/ParsedInfo.h"
#include "core/models/TMDBSearchResult.h"
#include "media/AudioTrackLanguages.h"

#include <QList>
#include <QString>
#include <QUrl>
#include <qcoro/qcorotask.h>

#include <optional>

namespace kivora {

// Finds the TMDB title a locally parsed file name stands for and chooses among the candidates.
class TitleSearch
{
public:
    struct Outcome
    {
        TMDBSearchResult match;
        QList<TMDBSearchResult> alternatives;
        ParsedInfo parsed; // as the search left it; it may have corrected the parse
        std::optional<AudioTrackLanguages> tracks; // present when the file's container was read

        bool operator==(const Outcome &) const = default;
    };

    virtual ~TitleSearch() = default;

    // `tvdbIdHint` is the TVDB id of the requested title the name belongs to, if any. Throws when
    // nothing fitting is found or TMDB fails.
    virtual QCoro::Task<Outcome> searchAndMatchTMDB(ParsedInfo parsed, QString fileName,
                                                    std::optional<QUrl> fileURL,
                                                    std::optional<int> tvdbIdHint) = 0;
};

} // namespace kivora
