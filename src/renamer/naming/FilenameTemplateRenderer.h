#pragma once

#include "core/models/MediaType.h"
#include "renamer/naming/ReleaseNameTags.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace kivora {

class AppRenamerEngine;
struct ParsedInfo;
struct TMDBSearchResult;

// Turns a naming template and the values of one file into a file name (without extension). The
// same rendering serves the engine, the template editor's preview and the translation of the
// templates into the Arrs' naming formats. Pure; safe on any thread.
namespace FilenameTemplateRenderer {

struct Values
{
    QString title;
    std::optional<QString> year;
    std::optional<int> season;
    std::optional<int> episode;
    std::optional<int> endEpisode;
    std::optional<QString> airDate;
    std::optional<QString> episodeTitle;
    std::optional<qint64> tmdbId;
    ReleaseNameTags tags;
    // The texts of the user's custom tokens, in the settings' order.
    QStringList customTokens;

    bool operator==(const Values &) const = default;
};

// The template rendering uses: one without the kind's title token gets it in front.
QString ensuringTitleToken(const QString &templateText, MediaType kind);

// The name for `values`. Never fails: unknown tokens and stray braces stay as literal text. The
// name never starts with "." and is never empty.
QString render(const QString &templateText, MediaType kind, const Values &values);

// render() plus "." and `extension`, shortened when over 255 bytes: first the episode title, then
// the title, each cut between characters, so the extension and the "{tmdb-N}" token stay.
QString renderWithinNameLimit(const QString &templateText, MediaType kind, Values values,
                              const QString &extension);

} // namespace FilenameTemplateRenderer

// The whole new file name of a file matched to `match`: the user's template for the parse's media
// type, tags read from `releaseNames` (the file's own name first, then its folder's), then "." and
// `fileExtension`. A name longer than the file system allows is shortened in its episode title,
// then in its title, keeping its extension and "{tmdb-N}" token.
QString renderNewFileName(const AppRenamerEngine &engine, const TMDBSearchResult &match,
                          const ParsedInfo &parsedInfo, const QString &fileExtension,
                          const QStringList &releaseNames);

} // namespace kivora
