#pragma once

#include "backend/OpenAIClientProtocol.h"
#include "core/models/AINormalization.h"
#include "core/models/MediaType.h"
#include "core/models/ParsedInfo.h"

#include <QString>
#include <qcoro/qcorotask.h>

#include <optional>
#include <variant>

// The local parse of one file name: regular expressions over the name, reconciled with the AI's
// reading of the same name, give the ParsedInfo that TMDB search works from. Numbers written in
// the name win over the AI's.
//
// The parse is one straight sequence of stages over one working state. A stage either hands on
// to a later stage or ends the parse with a result. All stages but the acronym fallback are plain
// functions run by runLocalParseStages(); parseLocally() runs the whole parse, the AI call
// included.
namespace kivora {

// The stages in the order they run.
enum class LocalParseStep {
    primaryPatterns = 1, // SxxEyy, then NxNN
    seasonHint, // "S1 - 05", while no season is known
    seasonZeroSpecial, // "S00.03", "S00SP03", while no season is known
    ordinalSeasonEpisode, // "2nd Season - 05"
    localResult, // ends the parse with the numbers from the name
    airDate, // a date ends the parse with the air-date result
    specialKeyword, // OVA, NCOP, NCED, SPn, Special: the file is a special
    seasonZeroTitle, // keyword path: "S00E05 (Title)"
    ovaTitle, // keyword path: the words after or before the keyword
    categoryMediaType, // the AI's category becomes the media type; specials go to season 0
    titleCheck, // an empty title fails the parse
    acronymFallback, // a title that still looks like an acronym is expanded by the AI
    episodeRanges, // "05-06" in the name
    missingEpisode, // a series without an episode: a local fallback, else a movie
    yearGuard, // an episode number that is really a year is cleared
    seasonFromName, // Roman-numeral or ordinal season
    defaultSeason, // a series that still has no season
    episodeTitle,
    fullResult, // release group and the full result
};

// The working state of one parse, created per call and dropped when it ends.
struct LocalParseState
{
    LocalParseState(const AINormalizationResult &ai, const QString &name);

    // The inputs, never changed. `fileName` is the last path component, extension included.
    QString fileName;
    AINormalizationResult aiResult;

    // Numbers from the pattern stages.
    std::optional<int> localSeason;
    std::optional<int> localEpisode;
    std::optional<int> localEndEpisode; // a range's end written right after the episode
    bool seasonFromSxxExxPattern = false;
    std::optional<QString> airDate;

    // The special-keyword path.
    QString lowercasedName;
    bool hasSpecialKeyword = false;
    std::optional<int> specialEpisode;
    std::optional<QString> specialTitle;

    // The AI path; the category stage gives season, episode and endEpisode their first values.
    bool isSpecial = false;
    MediaType mediaType = MediaType::series;
    QString title; // the AI's title, or empty
    std::optional<int> season;
    std::optional<int> episode;
    std::optional<int> endEpisode;
    std::optional<QString> episodeTitle;
    bool seasonExplicitInFilename = false;
};

// What a stage hands on: the step to run next, or the parse's result.
using LocalParseHandover = std::variant<LocalParseStep, ParsedInfo>;

// Runs the stages from `from` on, following each stage's hand-over, until one ends the parse (its
// result is returned) or the next step is one that is not run here (that step is returned, with
// `state` ready for it). The stages that need no AI call run here: from the primary patterns
// through the keyword path, the AI category and the title check, where the parse stops for the
// acronym fallback; and from the episode-range stage on to the full result. An empty AI title fails
// the parse: the title check throws RenamerError::fileNotProcessable. A name longer than
// maximumParsedNameLength is not read: nothing is taken from it.
LocalParseHandover runLocalParseStages(LocalParseState &state,
                                       LocalParseStep from = LocalParseStep::primaryPatterns);

// Whether `title` still reads as an abbreviation that TMDB would not find: the name is a short
// release tag and an abbreviation ("abc-xyz.05.mkv"), the title is one word of 2 to 6 capitals,
// a word of the title is 2 to 6 characters that upper-casing leaves alone, or, for a file with an
// episode, the title is one lower-case word of at most 14 characters. Country and format words
// ("TV", "UK", "VS") do not count.
bool looksLikeAcronym(const QString &title, const QString &fileName, bool hasEpisode);

// The whole local parse of `fileName` (a last path component, extension included) against the
// AI's reading of it: the stages of runLocalParseStages(), with the acronym fallback in between,
// where a series title that still looks like an acronym is sent to `ai` once more to be written
// out in full (a failed or cancelled request keeps the title). `ai` must outlive the call.
// Throws RenamerError::fileNotProcessable when the AI gave no title.
QCoro::Task<ParsedInfo> parseLocally(AINormalizationResult aiResult, QString fileName,
                                     OpenAIClientProtocol *ai,
                                     platform::CancellationToken cancellation = {});

// The result at the end of the AI path: everything the stages worked out, the AI's year and the
// release group of the name. (The stages here end early with the local result, numbers from the
// name, or the air-date result; neither carries a release group.)
ParsedInfo fullResult(const LocalParseState &state);

} // namespace kivora
