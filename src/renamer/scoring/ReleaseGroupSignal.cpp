#include "renamer/scoring/ReleaseGroupSignal.h"

#include "renamer/scoring/JapaneseOriginSignals.h"

#include <QSet>

using namespace Qt::Literals::StringLiterals;

namespace kivora {

namespace {

// Weights of the release-group signal. A Western group says less about a series than an anime
// fansub group does, so its amounts are smaller.
struct ReleaseGroupWeights
{
    qint64 animeGroupJapaneseAnimation = 100'000;
    qint64 animeGroupOtherOrigin = -50'000;
    qint64 westernGroupOtherOrigin = 50'000;
    qint64 westernGroupJapaneseAnimation = -30'000;
};
constexpr ReleaseGroupWeights releaseGroupWeights;

const QSet<QString> &animeReleaseGroups()
{
    static const QSet<QString> groups {
        u"subsplease"_s, u"erairaws"_s,  u"horriblesubs"_s, u"judas"_s,        u"yameii"_s,
        u"subsplus"_s,   u"ember"_s,     u"ggez"_s,         u"asw"_s,          u"dkb"_s,
        u"animetime"_s,  u"commie"_s,    u"ohysraws"_s,     u"leopardraws"_s,  u"doki"_s,
        u"coalgirls"_s,  u"thora"_s,     u"deadfish"_s,     u"kaidubs"_s,      u"golumpa"_s,
        u"cerberus"_s,   u"sallysubs"_s, u"setsugen"_s,     u"tsundereraws"_s, u"bdub"_s,
        u"vodes"_s,      u"asenshi"_s,   u"cleo"_s,         u"kawaikaraws"_s,  u"animekaizoku"_s,
        u"tenrai"_s,     u"hs"_s,
    };
    return groups;
}

const QSet<QString> &westernReleaseGroups()
{
    static const QSet<QString> groups {
        u"rarbg"_s,    u"yts"_s,   u"sparks"_s,  u"rovers"_s, u"dimension"_s, u"lol"_s,
        u"ettv"_s,     u"eztv"_s,  u"fgt"_s,     u"fleet"_s,  u"ntb"_s,       u"ctrlhd"_s,
        u"playback"_s, u"don"_s,   u"hulu"_s,    u"nf"_s,     u"amzn"_s,      u"dsnp"_s,
        u"atvp"_s,     u"pcok"_s,  u"max"_s,     u"pmtp"_s,   u"cakes"_s,     u"flux"_s,
        u"tepes"_s,    u"nogrp"_s, u"ntg"_s,     u"cmrg"_s,   u"evolve"_s,    u"kings"_s,
        u"sigma"_s,    u"hone"_s,  u"megusta"_s, u"yify"_s,   u"ganool"_s,    u"fum"_s,
        u"telly"_s,    u"glhf"_s,
    };
    return groups;
}

} // namespace

ReleaseGroupKind releaseGroupKind(const QString &group)
{
    QString key = group.toLower();
    key.remove(u'-').remove(u'_').remove(u' ');
    if (animeReleaseGroups().contains(key))
        return ReleaseGroupKind::anime;
    if (westernReleaseGroups().contains(key))
        return ReleaseGroupKind::western;
    return ReleaseGroupKind::unlisted;
}

void applyReleaseGroupSignal(ScoreSheet &sheet, const std::optional<QString> &releaseGroup,
                             const TMDB::TMDBTVDetails &details)
{
    if (!releaseGroup)
        return;
    const ReleaseGroupKind kind = releaseGroupKind(*releaseGroup);
    const bool japaneseOrigin = isJapaneseOrigin(details);
    const bool japaneseAnimation = isJapaneseAnimation(details);
    // A Japanese live-action series is left alone by both lists.
    if (kind == ReleaseGroupKind::anime) {
        if (japaneseAnimation) {
            sheet.change(
                releaseGroupWeights.animeGroupJapaneseAnimation,
                u"    - BONUS: Anime release group '%1' + Japanese Animation candidate"_s.arg(
                    *releaseGroup));
        } else if (!japaneseOrigin) {
            sheet.change(
                releaseGroupWeights.animeGroupOtherOrigin,
                u"    - PENALTY: Anime release group '%1' but non-Japanese candidate"_s.arg(
                    *releaseGroup));
        }
    } else if (kind == ReleaseGroupKind::western) {
        if (!japaneseOrigin) {
            sheet.change(releaseGroupWeights.westernGroupOtherOrigin,
                         u"    - BONUS: Western release group '%1' + non-Japanese candidate"_s.arg(
                             *releaseGroup));
        } else if (japaneseAnimation) {
            sheet.change(
                releaseGroupWeights.westernGroupJapaneseAnimation,
                u"    - PENALTY: Western release group '%1' but Japanese Animation candidate"_s.arg(
                    *releaseGroup));
        }
    }
}

} // namespace kivora
