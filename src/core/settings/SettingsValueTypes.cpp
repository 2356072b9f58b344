#include "core/settings/SettingsValueTypes.h"

#include <QSet>

using namespace Qt::Literals::StringLiterals;

namespace kivora {

void fromJson(const json::Value &value, MovieRatingRule &out)
{
    out.id = value.get<QUuid>(u"id");
    out.certifications = value.get<QList<ContentCertification>>(u"certifications");
    out.targetDirectory = value.get<QString>(u"targetDirectory");
    out.bookmarkData = value.getIfPresent<QByteArray>(u"bookmarkData");
}

QJsonValue toJson(const MovieRatingRule &rule, const json::EncodeOptions &options)
{
    return json::ObjectBuilder(options)
        .add(u"id", rule.id)
        .add(u"certifications", rule.certifications)
        .add(u"targetDirectory", rule.targetDirectory)
        .add(u"bookmarkData", rule.bookmarkData)
        .object();
}

QString MovieCategoryRule::defaultIcon()
{
    return u"folder.badge.gearshape"_s;
}

QString MovieCategoryRule::suggestedIcon(const QStringList &keywords)
{
    struct Group
    {
        std::initializer_list<const char16_t *> words;
        const char16_t *icon;
    };
    // Tried in this order; the first group with a whole-text match wins, whatever the order of
    // the user's keywords.
    static const Group groups[] = {
        {{u"christmas", u"xmas", u"santa", u"santa claus", u"holiday", u"noel", u"yuletide",
          u"yule"},
         u"snowflake"},
        {{u"ghost", u"vampire", u"zombie", u"horror", u"haunt", u"haunted", u"demon", u"exorcism",
          u"slasher"},
         u"theatermask.and.paintbrush"},
        {{u"family", u"animation", u"kids", u"children", u"cartoon", u"pixar", u"disney"},
         u"figure.and.child.holdinghands"},
        {{u"romance", u"love", u"romantic", u"wedding", u"valentine"}, u"heart.fill"},
        {{u"space", u"alien", u"sci-fi", u"robot", u"future", u"dystopia"}, u"sparkles"},
        {{u"action", u"adventure", u"superhero", u"martial arts", u"war"}, u"flame.fill"},
    };

    QSet<QString> lowered;
    for (const QString &keyword : keywords)
        lowered.insert(keyword.toLower());
    for (const Group &group : groups) {
        for (const char16_t *word : group.words) {
            if (lowered.contains(QString::fromUtf16(word)))
                return QString::fromUtf16(group.icon);
        }
    }
    return defaultIcon();
}

MovieCategoryRule MovieCategoryRule::christmasPreset()
{
    MovieCategoryRule rule;
    rule.categoryType = MovieCategoryType::christmas;
    rule.name = u"Christmas"_s;
    rule.isEnabled = false;
    rule.icon = u"snowflake"_s;
    rule.keywords = {u"christmas"_s,  u"xmas"_s,     u"santa claus"_s, u"holiday"_s,
                     u"mistletoe"_s,  u"reindeer"_s, u"yuletide"_s,    u"noel"_s,
                     u"yule"_s,       u"elf"_s,      u"elves"_s,       u"north pole"_s,
                     u"nutcracker"_s, u"grinch"_s,   u"scrooge"_s,     u"rudolph"_s};
    for (int version = 1; version <= presetKeywordVersion; ++version)
        rule.keywords += presetKeywordAdditions(version);
    return rule;
}

QStringList MovieCategoryRule::presetKeywordAdditions(int version)
{
    if (version == 1)
        return {u"st. nick"_s, u"saint nick"_s, u"kris kringle"_s};
    return {};
}

void fromJson(const json::Value &value, MovieCategoryRule &out)
{
    out.id = value.get<QUuid>(u"id");
    out.categoryType = value.get<MovieCategoryType>(u"categoryType");
    out.name = value.get<QString>(u"name");
    out.isEnabled = value.get<bool>(u"isEnabled");
    out.icon = value.get<QString>(u"icon");
    out.keywords = value.get<QStringList>(u"keywords");
    out.targetDirectory = value.get<QString>(u"targetDirectory");
    out.bookmarkData = value.getIfPresent<QByteArray>(u"bookmarkData");
}

QJsonValue toJson(const MovieCategoryRule &rule, const json::EncodeOptions &options)
{
    return json::ObjectBuilder(options)
        .add(u"id", rule.id)
        .add(u"categoryType", rule.categoryType)
        .add(u"name", rule.name)
        .add(u"isEnabled", rule.isEnabled)
        .add(u"icon", rule.icon)
        .add(u"keywords", rule.keywords)
        .add(u"targetDirectory", rule.targetDirectory)
        .add(u"bookmarkData", rule.bookmarkData)
        .object();
}

void fromJson(const json::Value &value, GenreSortRule &out)
{
    out.id = value.get<QUuid>(u"id");
    out.genres = value.get<QStringList>(u"genres");
    out.targetDirectory = value.get<QString>(u"targetDirectory");
    out.bookmarkData = value.getIfPresent<QByteArray>(u"bookmarkData");
}

QJsonValue toJson(const GenreSortRule &rule, const json::EncodeOptions &options)
{
    return json::ObjectBuilder(options)
        .add(u"id", rule.id)
        .add(u"genres", rule.genres)
        .add(u"targetDirectory", rule.targetDirectory)
        .add(u"bookmarkData", rule.bookmarkData)
        .object();
}

void fromJson(const json::Value &value, MatchInfo &out)
{
    out.tmdbId = value.get<qint64>(u"tmdbId");
    out.title = value.get<QString>(u"title");
    out.year = value.getIfPresent<QString>(u"year");
}

QJsonValue toJson(const MatchInfo &match, const json::EncodeOptions &options)
{
    return json::ObjectBuilder(options)
        .add(u"tmdbId", match.tmdbId)
        .add(u"title", match.title)
        .add(u"year", match.year)
        .object();
}

void fromJson(const json::Value &value, UserRematchRecord &out)
{
    out.triggerTitle = value.get<QString>(u"triggerTitle");
    out.originalMatch = value.getIfPresent<MatchInfo>(u"originalMatch");
    out.overrideMatch = value.get<MatchInfo>(u"overrideMatch");
}

QJsonValue toJson(const UserRematchRecord &record, const json::EncodeOptions &options)
{
    return json::ObjectBuilder(options)
        .add(u"triggerTitle", record.triggerTitle)
        .add(u"originalMatch", record.originalMatch)
        .add(u"overrideMatch", record.overrideMatch)
        .object();
}

void fromJson(const json::Value &value, CustomFilenameToken &out)
{
    out.id = value.get<QUuid>(u"id");
    out.text = value.get<QString>(u"text");
}

QJsonValue toJson(const CustomFilenameToken &token, const json::EncodeOptions &options)
{
    return json::ObjectBuilder(options).add(u"id", token.id).add(u"text", token.text).object();
}

} // namespace kivora
