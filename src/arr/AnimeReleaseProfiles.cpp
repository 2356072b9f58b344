#include "arr/AnimeReleaseProfiles.h"

#include "arr/ReleaseTitleClassifiers.h"

#include <QHash>
#include <QJsonArray>

using namespace Qt::Literals::StringLiterals;

namespace kivora::animeprofiles {
namespace {

using Preferred = AnimeReleaseProfileSpec::Preferred;

const QList<Preferred> englishDubbedPreferred {
    {u"dub"_s, 100},         {u"golumpa"_s, 100},   {u"bdub"_s, 100},       {u"KaiDubs"_s, 100},
    {u"dual audio"_s, 80},   {u"dual-audio"_s, 80}, {u"dual.audio"_s, 80},  {u"cr-dub"_s, 80},
    {u"English Dub"_s, 100}, {u"funidub"_s, 60},    {u"multi.audio"_s, 60}, {u"multi-audio"_s, 60},
    {u"multiaudio"_s, 60},
};

const QHash<QString, QList<Preferred>> &dubbedPreferredByLanguage()
{
    static const QHash<QString, QList<Preferred>> table {
        {u"fr"_s,
         {{u"VF"_s, 100},
          {u"TRUEFRENCH"_s, 100},
          {u"VFF"_s, 90},
          {u"VFQ"_s, 80},
          {u"FRENCH"_s, 80},
          {u"french dub"_s, 80},
          {u"dual audio"_s, 60},
          {u"multi-audio"_s, 60},
          {u"multi.audio"_s, 60}}},
        {u"de"_s,
         {{u"German"_s, 100},
          {u"Deutsch"_s, 100},
          {u"german dub"_s, 80},
          {u"dual audio"_s, 60},
          {u"multi-audio"_s, 60},
          {u"multi.audio"_s, 60}}},
        {u"es"_s,
         {{u"Castellano"_s, 100},
          {u"Latino"_s, 100},
          {u"spanish dub"_s, 80},
          {u"Spanish"_s, 80},
          {u"dual audio"_s, 60},
          {u"multi-audio"_s, 60},
          {u"multi.audio"_s, 60}}},
        {u"pt"_s,
         {{u"Dublado"_s, 100},
          {u"portuguese dub"_s, 80},
          {u"Portuguese"_s, 80},
          {u"dual audio"_s, 60},
          {u"multi-audio"_s, 60},
          {u"multi.audio"_s, 60}}},
        {u"it"_s,
         {{u"Italian"_s, 100},
          {u"italian dub"_s, 80},
          {u"ITA"_s, 80},
          {u"dual audio"_s, 60},
          {u"multi-audio"_s, 60},
          {u"multi.audio"_s, 60}}},
        {u"ru"_s,
         {{u"Russian"_s, 100},
          {u"russian dub"_s, 80},
          {u"dual audio"_s, 60},
          {u"multi-audio"_s, 60},
          {u"multi.audio"_s, 60}}},
    };
    return table;
}

// Follows every language's own dubbed terms but English's.
const QList<Preferred> dubbedPreferredTail {
    {u"dub"_s, 80},         {u"dual.audio"_s, 60}, {u"multi.audio"_s, 60},
    {u"multi-audio"_s, 60}, {u"multiaudio"_s, 60},
};

// The release groups and formats a dubbed release never comes as.
const QStringList dubbedIgnoredGroups {
    u"Mp4"_s,           u"Erai-raws"_s,  u"SubsPlease"_s, u"SubsPlus+"_s,  u"ASW"_s,
    u"Tsundere-Raws"_s, u"Anime Time"_s, u"B-Global"_s,   u"[MultiSub]"_s,
};

const QHash<QString, QList<Preferred>> &subbedPreferredByLanguage()
{
    static const QHash<QString, QList<Preferred>> table {
        {u"fr"_s, {{u"VOSTFR"_s, 100}, {u"french sub"_s, 80}, {u"sous-titres"_s, 60}}},
        {u"de"_s, {{u"GerSub"_s, 100}, {u"german sub"_s, 80}}},
        {u"es"_s, {{u"subtitulado"_s, 100}, {u"spanish sub"_s, 80}, {u"SpaSub"_s, 80}}},
        {u"pt"_s, {{u"legendado"_s, 100}, {u"portuguese sub"_s, 80}, {u"PtSub"_s, 80}}},
        {u"it"_s, {{u"ItaSub"_s, 100}, {u"italian sub"_s, 80}}},
        {u"ru"_s, {{u"RusSub"_s, 100}, {u"russian sub"_s, 80}}},
        {u"ar"_s, {{u"arabic sub"_s, 80}, {u"AraSub"_s, 80}}},
        {u"pl"_s, {{u"napisy"_s, 100}, {u"polish sub"_s, 80}, {u"PlSub"_s, 80}}},
        {u"nl"_s, {{u"DutchSub"_s, 100}, {u"dutch sub"_s, 80}, {u"NlSub"_s, 80}}},
    };
    return table;
}

const QList<Preferred> subbedPreferredCommon {
    {u"multisub"_s, 80},
    {u"erai-raws"_s, 60},
    {u"SubsPlease"_s, 60},
    {u"subbed"_s, 40},
};

QSet<QString> asSet(const QStringList &terms)
{
    return QSet<QString>(terms.cbegin(), terms.cend());
}

} // namespace

AnimeReleaseProfileSpec dubbedAnimeProfile(const QString &language)
{
    const QString code = language.toLower();
    AnimeReleaseProfileSpec spec;
    spec.name = dubbedProfileName;
    spec.required = DubReleaseTitle::releaseProfileTerms(code);
    spec.ignored = dubbedIgnoredGroups;
    spec.ignored.append(u"/"_s + DubReleaseTitle::dubPattern(code) + u"/i"_s);
    if (code == u"en"_s) {
        spec.preferred = englishDubbedPreferred;
        return spec;
    }
    const auto row = dubbedPreferredByLanguage().constFind(code);
    if (row != dubbedPreferredByLanguage().cend())
        spec.preferred = *row;
    else
        spec.preferred = {
            {language + u" dub"_s, 100}, {u"dual audio"_s, 80}, {u"dual-audio"_s, 80}};
    spec.preferred += dubbedPreferredTail;
    return spec;
}

AnimeReleaseProfileSpec subbedAnimeProfile(const QString &language)
{
    const QString code = language.toLower();
    AnimeReleaseProfileSpec spec;
    spec.name = subbedProfileName;
    spec.ignored = QStringList {u"Mp4"_s} + animeDubTerms(language);
    if (code != u"en"_s)
        spec.preferred = subbedPreferredByLanguage().value(code);
    spec.preferred += subbedPreferredCommon;
    return spec;
}

const AnimeReleaseProfileSpec &unwantedFormatsProfile()
{
    static const AnimeReleaseProfileSpec spec {
        unwantedFormatsName, {}, {u"Mp4"_s, u"mp4"_s, u"x265.mp4"_s}, {}};
    return spec;
}

QList<AnimeReleaseProfileSpec> animeReleaseProfiles(const std::optional<QString> &preference,
                                                    const QString &language)
{
    if (preference == dubbedLabel)
        return {dubbedAnimeProfile(language), unwantedFormatsProfile()};
    if (preference == subbedLabel)
        return {subbedAnimeProfile(language), unwantedFormatsProfile()};
    return {unwantedFormatsProfile()};
}

QStringList releaseProfileTermList(const QJsonValue &value)
{
    QStringList terms;
    if (value.isArray()) {
        for (const QJsonValue &term : value.toArray()) {
            if (!term.isString())
                return {};
            terms.append(term.toString());
        }
        return terms;
    }
    if (!value.isString())
        return {};
    for (const QString &piece : value.toString().split(u',')) {
        const QString term = piece.trimmed();
        if (!term.isEmpty())
            terms.append(term);
    }
    return terms;
}

bool releaseProfileIsCurrent(const QJsonObject &profile, const QStringList &required,
                             const QStringList &ignored)
{
    const QJsonValue tags = profile.value(u"tags"_s);
    return asSet(releaseProfileTermList(profile.value(u"required"_s))) == asSet(required)
        && asSet(releaseProfileTermList(profile.value(u"ignored"_s))) == asSet(ignored)
        && tags.isArray() && !tags.toArray().isEmpty();
}

QString preferenceLabel(const std::optional<QString> &preference)
{
    return preference && preference->toLower() == dubbedLabel ? dubbedLabel : subbedLabel;
}

QList<qint64> mergedPreferenceTags(const QList<qint64> &tags, std::optional<qint64> wantedTagId,
                                   const QSet<qint64> &preferenceTagIds)
{
    QList<qint64> kept;
    for (const qint64 tag : tags) {
        if (preferenceTagIds.contains(tag) && tag != wantedTagId)
            continue;
        if (!kept.contains(tag))
            kept.append(tag);
    }
    if (wantedTagId && !kept.contains(*wantedTagId))
        kept.append(*wantedTagId);
    return kept;
}

} // namespace kivora::animeprofiles
