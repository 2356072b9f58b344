#include "renamer/naming/ReleaseNameTags.h"

#include "renamer/parsing/RegexTools.h"
#include "renamer/shortcut/RequestItemMatching.h"

#include <QRegularExpression>

#include <initializer_list>

using namespace Qt::Literals::StringLiterals;

namespace kivora {
namespace {

struct TagRow
{
    QString label;
    QStringList aliases;
};

using TagTable = QList<TagRow>;

// Row order decides, not where an alias stands in the name: "Remux" beats "BluRay" in a name
// that holds both.
const TagTable &resolutionTable()
{
    static const TagTable table {
        {u"2160p"_s, {u"2160p"_s, u"4k"_s, u"uhd"_s}},
        {u"1080p"_s, {u"1080p"_s, u"1080i"_s}},
        {u"720p"_s, {u"720p"_s}},
        {u"576p"_s, {u"576p"_s}},
        {u"480p"_s, {u"480p"_s}},
    };
    return table;
}

const TagTable &sourceTable()
{
    static const TagTable table {
        {u"Remux"_s, {u"remux"_s, u"bdremux"_s}},
        {u"BluRay"_s, {u"bluray"_s, u"blu-ray"_s, u"bdrip"_s, u"brrip"_s}},
        {u"WEB-DL"_s, {u"web-dl"_s, u"webdl"_s}},
        {u"WEBRip"_s, {u"webrip"_s, u"web-rip"_s}},
        {u"WEB"_s, {u"web"_s}},
        {u"HDTV"_s, {u"hdtv"_s}},
        {u"DVD"_s, {u"dvdrip"_s, u"dvd"_s}},
    };
    return table;
}

const TagTable &videoCodecTable()
{
    static const TagTable table {
        {u"x265"_s, {u"x265"_s, u"h265"_s, u"h-265"_s, u"hevc"_s}},
        {u"x264"_s, {u"x264"_s, u"h264"_s, u"h-264"_s, u"avc"_s}},
        {u"AV1"_s, {u"av1"_s}},
        {u"VC-1"_s, {u"vc-1"_s, u"vc1"_s}},
    };
    return table;
}

const TagTable &audioCodecTable()
{
    static const TagTable table {
        {u"TrueHD"_s, {u"truehd"_s}},
        {u"DTS-HD MA"_s, {u"dts-hd"_s}},
        {u"DTS"_s, {u"dts"_s}},
        {u"DDP"_s, {u"ddp"_s, u"ddp5"_s, u"eac3"_s}},
        {u"AC3"_s, {u"ac3"_s, u"dd5"_s, u"dd"_s}},
        {u"AAC"_s, {u"aac"_s}},
        {u"FLAC"_s, {u"flac"_s}},
        {u"Opus"_s, {u"opus"_s}},
    };
    return table;
}

// `searchText` is the tokens between single blanks with a blank at each end, so an alias counts
// only as a whole token.
std::optional<QString> firstLabel(const TagTable &table, const QString &searchText)
{
    for (const TagRow &row : table) {
        for (const QString &alias : row.aliases) {
            if (searchText.contains(u' ' + alias + u' '))
                return row.label;
        }
    }
    return std::nullopt;
}

} // namespace

ReleaseNameTags::ReleaseNameTags(const QStringList &tokens)
{
    const QString searchText = u' ' + tokens.join(u' ') + u' ';
    resolution = firstLabel(resolutionTable(), searchText);
    source = firstLabel(sourceTable(), searchText);
    videoCodec = firstLabel(videoCodecTable(), searchText);
    audioCodec = firstLabel(audioCodecTable(), searchText);
    if (searchText.contains(u" atmos "_s))
        audioCodec = audioCodec ? *audioCodec + u" Atmos"_s : u"Atmos"_s;
}

ReleaseNameTags ReleaseNameTags::fromNames(const QStringList &names)
{
    ReleaseNameTags merged;
    for (const QString &name : names) {
        const ReleaseNameTags found(tokens(name));
        for (auto field : {&ReleaseNameTags::resolution, &ReleaseNameTags::source,
                           &ReleaseNameTags::videoCodec, &ReleaseNameTags::audioCodec}) {
            if (!(merged.*field))
                merged.*field = found.*field;
        }
    }
    return merged;
}

QStringList ReleaseNameTags::tokens(const QString &releaseName)
{
    static const QRegularExpression separators = safeRegex(uR"re([ ._\[\](){}+,])re"_s);
    static const QRegularExpression marker =
        safeRegex(uR"re(\A(?:(?:19|20)\d\d|s\d{1,4}e\d{1,4}|\d{1,2}x\d{2,4})\z)re"_s);

    QString lowered = releaseName.toLower();
    lowered.replace(u"dd+"_s, u"ddp"_s);
    QStringList pieces = lowered.split(separators, Qt::SkipEmptyParts);

    for (qsizetype i = pieces.size() - 1; i >= 0; --i) {
        if (marker.match(pieces.at(i)).hasMatch()) {
            pieces = pieces.mid(i + 1);
            break;
        }
    }

    QStringList out;
    for (const QString &piece : std::as_const(pieces)) {
        out.append(piece);
        if (piece.contains(u'-'))
            out.append(piece.split(u'-', Qt::SkipEmptyParts));
    }
    return out;
}

std::optional<QString> ReleaseNameTags::quality() const
{
    QStringList parts;
    if (source)
        parts.append(*source);
    if (resolution)
        parts.append(*resolution);
    if (parts.isEmpty())
        return std::nullopt;
    return parts.join(u' ');
}

QString tmdbToken(qint64 tmdbId)
{
    return u"{tmdb-"_s + QString::number(tmdbId) + u'}';
}

QString strippingTmdbToken(const QString &text)
{
    QString stripped = text;
    stripped.remove(tmdbTokenPattern());
    return stripped;
}

std::optional<WatchlistItem> watchlistItemForTmdbToken(const QString &text,
                                                       const QList<WatchlistItem> &items)
{
    return itemFromTmdbToken(text, items);
}

} // namespace kivora
