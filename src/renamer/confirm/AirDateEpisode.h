#pragma once

#include "core/models/ParsedInfo.h"

#include <qcoro/qcorotask.h>

namespace kivora {

class AppRenamerEngine;

// A file named by its air date: the regular episode of the series that aired on `parsed.airDate`
// (compared as text, lowest season first, then TMDB's order) gives the parse its season, episode
// and title, and the date leaves the name. When no episode is found, or TMDB cannot be asked, the
// parse comes back unchanged and the name keeps the date. Logs the outcome; never throws. The
// engine must be alive when it is called.
QCoro::Task<ParsedInfo> resolveAirDateEpisode(AppRenamerEngine *engine, qint64 seriesID,
                                              ParsedInfo parsed);

} // namespace kivora
