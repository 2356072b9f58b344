#pragma once

#include <QList>
#include <QString>

#include <optional>
#include <utility>

namespace kivora {

// Reads SubRip subtitles and picks moments of a film at which people are talking, so that
// spoken-language samples are taken where there is speech. Stateless; every function may run on
// any thread.
namespace SRTParser {

struct SubtitleEntry
{
    qint64 index =
        0; // the block's number, or its position when the number is missing or unreadable
    double startTime = 0; // seconds
    double endTime = 0; // seconds; not checked against startTime
    QString text; // lines joined with "\n", markup removed, trimmed

    bool operator==(const SubtitleEntry &) const = default;
};

// The readable entries of a whole file, by start time (entries starting together keep their file
// order). Unreadable blocks are skipped; malformed input never fails.
QList<SubtitleEntry> parse(const QString &text);

// Up to `count` sample times in seconds, ascending, each two seconds before a dialogue line in a
// busy stretch of the middle of the film, at least `minSpacing` apart where possible.
QList<double> dialogueSampleTimes(const QList<SubtitleEntry> &entries, int count,
                                  double minSpacing);

// False for song lines, sound descriptions, credits and subtitle-site adverts.
bool isDialogue(const QString &text);

// "00:00:01,000 --> 00:00:02,500" as (start, end) seconds.
std::optional<std::pair<double, double>> parseTimeRange(const QString &line);
// "hh:mm:ss,fff" (or with "."), anything after a space ignored, as seconds.
std::optional<double> parseTimestamp(const QString &timestamp);

} // namespace SRTParser
} // namespace kivora
