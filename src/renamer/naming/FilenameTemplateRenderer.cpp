#include "renamer/naming/FilenameTemplateRenderer.h"

#include "core/models/ParsedInfo.h"
#include "core/models/TMDBSearchResult.h"
#include "core/settings/KivoSettingsStore.h"
#include "core/text/VisibleText.h"
#include "renamer/engine/AppRenamerEngine.h"
#include "renamer/episodes/NamingUtilities.h"
#include "renamer/parsing/RegexTools.h"

#include <QRegularExpression>

#include <array>

using namespace Qt::Literals::StringLiterals;

namespace kivora {
namespace FilenameTemplateRenderer {
namespace {

// The longest name most Linux file systems take (NAME_MAX), in bytes.
constexpr qsizetype maximumNameBytes = 255;

QString requiredTitleToken(MediaType kind)
{
    return kind == MediaType::movie ? u"{Title}"_s : u"{Series Title}"_s;
}

void removeWithSeparators(QString &name, const QString &token)
{
    name.remove(u" - "_s + token);
    name.remove(u"-"_s + token);
    name.remove(u" "_s + token);
    name.remove(token);
}

void replaceSeasonAndEpisode(QString &name, const Values &values)
{
    if (values.season) {
        name.replace(u"{s}"_s, QString::asprintf("%02d", *values.season));
        if (!values.episode) {
            name.remove(u"E{e}"_s);
            return;
        }
        QString episode = formatEpisodeNumber(*values.episode);
        if (values.endEpisode && *values.endEpisode != *values.episode)
            episode += u'-' + formatEpisodeNumber(*values.endEpisode);
        name.replace(u"{e}"_s, episode);
    } else if (values.airDate) {
        name.replace(u"S{s}E{e}"_s, *values.airDate);
        name.replace(u"S{s} E{e}"_s, *values.airDate);
    } else if (!values.episode) {
        name.remove(u"S{s}E{e}"_s);
        name.remove(u"S{s} E{e}"_s);
    } else {
        name.replace(u"{s}"_s, u"01"_s);
        name.replace(u"{e}"_s, formatEpisodeNumber(*values.episode));
    }
}

std::optional<QString> nonEmpty(const std::optional<QString> &text)
{
    if (text && !text->isEmpty())
        return text;
    return std::nullopt;
}

void replaceTagTokens(QString &name, const Values &values)
{
    std::optional<QString> tmdbValue;
    if (values.tmdbId)
        tmdbValue = *values.tmdbId > 0 ? tmdbToken(*values.tmdbId) : QString();
    const ReleaseNameTags &tags = values.tags;
    const std::array<std::pair<QString, std::optional<QString>>, 9> tokens {{
        {u"{TMDB ID}"_s, tmdbValue},
        {u"{Resolution}"_s, tags.resolution},
        {u"{Source}"_s, tags.source},
        {u"{Quality}"_s, tags.quality()},
        {u"{Video Codec}"_s, tags.videoCodec},
        {u"{Audio Codec}"_s, tags.audioCodec},
        // Nothing reads these from a release name yet; the tokens are still taken out cleanly.
        {u"{HDR}"_s, std::nullopt},
        {u"{Edition}"_s, std::nullopt},
        {u"{Release Group}"_s, std::nullopt},
    }};
    for (const auto &[token, value] : tokens) {
        if (const std::optional<QString> text = nonEmpty(value))
            name.replace(token, *text);
        else
            removeWithSeparators(name, token);
    }
}

// A name starting with "." is hidden: media servers and our own scans pass it by.
QString visibleName(const QString &name)
{
    qsizetype start = 0;
    while (start < name.size() && name.at(start) == u'.')
        ++start;
    const QString visible = text::trimmedSpacesAndTabs(name.mid(start));
    return visible.isEmpty() ? u"Untitled"_s : visible;
}

} // namespace

QString ensuringTitleToken(const QString &templateText, MediaType kind)
{
    const QString required = requiredTitleToken(kind);
    const QString trimmed = text::trimmedSpacesAndTabs(templateText);
    if (trimmed.contains(required))
        return templateText;
    if (trimmed.isEmpty())
        return required;
    return required + (trimmed.startsWith(u'(') ? u" "_s : u" - "_s) + trimmed;
}

QString render(const QString &templateText, MediaType kind, const Values &values)
{
    static const QRegularExpression slashes = safeRegex(u"/+"_s);
    static const QRegularExpression emptyBrackets = safeRegex(uR"re(\[\s*\]|\(\s*\))re"_s);
    static const QRegularExpression blanksAfterBracket = safeRegex(uR"re(\[\s+)re"_s);
    static const QRegularExpression blanksBeforeBracket = safeRegex(uR"re(\s+\])re"_s);

    // The order of these steps is the format: values inserted early pass through the colon and
    // slash clean-up, and custom tokens win over the tag tokens spelled like them.
    QString name = ensuringTitleToken(templateText, kind);
    name.replace(u"{Title}"_s, values.title);
    name.replace(u"{Series Title}"_s, values.title);

    if (values.year) {
        name.replace(u"{Year}"_s, *values.year);
    } else {
        name.remove(u" ({Year})"_s);
        name.remove(u"{Year}"_s);
    }

    replaceSeasonAndEpisode(name, values);

    if (const std::optional<QString> episodeTitle = nonEmpty(values.episodeTitle)) {
        name.replace(u"{Episode Title}"_s, *episodeTitle);
    } else {
        name.remove(u" - {Episode Title}"_s);
        name.remove(u" {Episode Title}"_s);
        name.remove(u"{Episode Title}"_s);
    }

    for (const QString &custom : values.customTokens) {
        if (!custom.isEmpty())
            name.replace(u'{' + custom + u'}', custom);
    }

    name.remove(u':');
    name.replace(slashes, u"-"_s);
    replaceTagTokens(name, values);
    name.remove(emptyBrackets);
    name.replace(blanksAfterBracket, u"["_s);
    name.replace(blanksBeforeBracket, u"]"_s);
    name = text::trimmedSpacesAndTabs(name);
    while (name.contains(u"  "_s))
        name.replace(u"  "_s, u" "_s);
    return visibleName(name);
}

namespace {

QString withExtension(const QString &stem, const QString &extension)
{
    return stem + u'.' + extension;
}

bool fits(const QString &fileName)
{
    return fileName.toUtf8().size() <= maximumNameBytes;
}

// Shortens one text of `values` (read and written through `assign`) to the longest start, cut
// between characters as the user sees them, for which the whole name fits; true when one fits.
template<typename Assign>
bool shortenToFit(Values &values, const QString &full, Assign assign, const QString &templateText,
                  MediaType kind, const QString &extension)
{
    const auto fitsWith = [&](qsizetype kept) {
        Values candidate = values;
        assign(candidate, text::graphemePrefix(full, kept).trimmed());
        return fits(withExtension(render(templateText, kind, candidate), extension));
    };
    if (!fitsWith(0))
        return false;
    // The most characters kept that fit: the name only grows with the part kept.
    qsizetype low = 0;
    qsizetype high = text::graphemeCount(full);
    while (low < high) {
        const qsizetype middle = (low + high + 1) / 2;
        if (fitsWith(middle))
            low = middle;
        else
            high = middle - 1;
    }
    assign(values, text::graphemePrefix(full, low).trimmed());
    return true;
}

} // namespace

QString renderWithinNameLimit(const QString &templateText, MediaType kind, Values values,
                              const QString &extension)
{
    const QString whole = withExtension(render(templateText, kind, values), extension);
    if (fits(whole))
        return whole;
    const auto assignEpisodeTitle = [](Values &v, const QString &text) {
        v.episodeTitle = text;
    };
    const auto assignTitle = [](Values &v, const QString &text) {
        v.title = text;
    };
    const QString episodeTitle = values.episodeTitle.value_or(QString());
    if (!shortenToFit(values, episodeTitle, assignEpisodeTitle, templateText, kind, extension)) {
        values.episodeTitle.reset();
        const QString title = values.title;
        if (!shortenToFit(values, title, assignTitle, templateText, kind, extension))
            return whole; // only the extension or the template's own text is too long
    }
    return withExtension(render(templateText, kind, values), extension);
}

} // namespace FilenameTemplateRenderer

QString renderNewFileName(const AppRenamerEngine &engine, const TMDBSearchResult &match,
                          const ParsedInfo &parsedInfo, const QString &fileExtension,
                          const QStringList &releaseNames)
{
    const KivoSettingsStore &settings = engine.settings();
    QString templateText;
    switch (parsedInfo.mediaType) {
    case MediaType::movie:
        templateText = settings.movieFilenameTemplate();
        break;
    case MediaType::series:
        templateText = settings.seriesFilenameTemplate();
        break;
    case MediaType::anime:
        templateText = settings.animeFilenameTemplate();
        break;
    }

    FilenameTemplateRenderer::Values values;
    values.title = match.title;
    values.year = match.year;
    values.tmdbId = match.id;
    values.season = parsedInfo.season;
    values.episode = parsedInfo.episode;
    values.endEpisode = parsedInfo.endEpisode;
    values.airDate = parsedInfo.airDate;
    values.episodeTitle = parsedInfo.episodeTitle;
    values.tags = ReleaseNameTags::fromNames(releaseNames);
    for (const CustomFilenameToken &token : settings.customFilenameTokens())
        values.customTokens.append(token.text);

    return FilenameTemplateRenderer::renderWithinNameLimit(templateText, parsedInfo.mediaType,
                                                           values, fileExtension);
}

} // namespace kivora
