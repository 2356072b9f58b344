#pragma once

#include "core/Json.h"

#include <QDateTime>
#include <QMap>
#include <QString>

#include <chrono>

namespace kivora {

// Episodes for which another copy was asked of Sonarr, each with the time its window was last
// opened. While an episode's window is open the copy that Plex still lists is not taken as the
// delivered one. Status polling keeps the one instance and its file.
struct ReGrabWindows
{
    static constexpr std::chrono::seconds windowLength {43200};

    QMap<QString, QDateTime> entries;

    // "412-S01E05": the Sonarr series id, then season and episode with at least two digits.
    static QString key(int seriesId, int season, int episode);

    // Opening an episode's window again replaces its time.
    void open(const QString &key, const QDateTime &now);
    // Open while less than the window length has passed; a time after `now` (a clock set back)
    // counts as open.
    [[nodiscard]] bool isOpen(const QString &key, const QDateTime &now) const;
    // Drops every window opened at or before `now` minus the window length; true when one went.
    bool prune(const QDateTime &now);

    bool operator==(const ReGrabWindows &) const = default;
};

// {"entries": {key: seconds since 2001}}; "entries" is required.
void fromJson(const json::Value &value, ReGrabWindows &out);
QJsonValue toJson(const ReGrabWindows &windows, const json::EncodeOptions &options);

} // namespace kivora
