#include "core/settings/SettingsValueTypes.h"

#include <QSet>

using namespace Qt::Literals::StringLiterals;

namespace kivora {

constexpr auto kMovieRatingRuleFields = std::tuple {
    json::field(u"id", &MovieRatingRule::id),
    json::field(u"certifications", &MovieRatingRule::certifications),
    json::field(u"targetDirectory", &MovieRatingRule::targetDirectory),
    json::field(u"bookmarkData", &MovieRatingRule::bookmarkData),
};
KIVORA_DEFINE_JSON_CODING(MovieRatingRule, kMovieRatingRuleFields)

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

constexpr auto kMovieCategoryRuleFields = std::tuple {
    json::field(u"id", &MovieCategoryRule::id),
    json::field(u"categoryType", &MovieCategoryRule::categoryType),
    json::field(u"name", &MovieCategoryRule::name),
    json::field(u"isEnabled", &MovieCategoryRule::isEnabled),
    json::field(u"icon", &MovieCategoryRule::icon),
    json::field(u"keywords", &MovieCategoryRule::keywords),
    json::field(u"targetDirectory", &MovieCategoryRule::targetDirectory),
    json::field(u"bookmarkData", &MovieCategoryRule::bookmarkData),
};
KIVORA_DEFINE_JSON_CODING(MovieCategoryRule, kMovieCategoryRuleFields)

constexpr auto kGenreSortRuleFields = std::tuple {
    json::field(u"id", &GenreSortRule::id),
    json::field(u"genres", &GenreSortRule::genres),
    json::field(u"targetDirectory", &GenreSortRule::targetDirectory),
    json::field(u"bookmarkData", &GenreSortRule::bookmarkData),
};
KIVORA_DEFINE_JSON_CODING(GenreSortRule, kGenreSortRuleFields)

constexpr auto kMatchInfoFields = std::tuple {
    json::field(u"tmdbId", &MatchInfo::tmdbId),
    json::field(u"title", &MatchInfo::title),
    json::field(u"year", &MatchInfo::year),
    json::field(u"kind", &MatchInfo::kind),
};
KIVORA_DEFINE_JSON_CODING(MatchInfo, kMatchInfoFields)

constexpr auto kUserRematchRecordFields = std::tuple {
    json::field(u"triggerTitle", &UserRematchRecord::triggerTitle),
    json::field(u"originalMatch", &UserRematchRecord::originalMatch),
    json::field(u"overrideMatch", &UserRematchRecord::overrideMatch),
};
KIVORA_DEFINE_JSON_CODING(UserRematchRecord, kUserRematchRecordFields)

constexpr auto kCustomFilenameTokenFields = std::tuple {
    json::field(u"id", &CustomFilenameToken::id),
    json::field(u"text", &CustomFilenameToken::text),
};
KIVORA_DEFINE_JSON_CODING(CustomFilenameToken, kCustomFilenameTokenFields)

} // namespace kivora
