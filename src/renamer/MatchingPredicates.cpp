#include "renamer/MatchingPredicates.h"

#include "renamer/RegexTools.h"

#include <QList>

#include <limits>

using namespace Qt::Literals::StringLiterals;

namespace kivora {

const QSet<QString> &knownAnimeReleaseGroups()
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

const QSet<QString> &knownGeneralReleaseGroups()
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

ReleaseGroupKind classifyReleaseGroup(const QString &group)
{
    QString key = group.toLower();
    key.remove(u'-');
    key.remove(u'_');
    key.remove(u' ');
    if (knownAnimeReleaseGroups().contains(key))
        return ReleaseGroupKind::anime;
    if (knownGeneralReleaseGroups().contains(key))
        return ReleaseGroupKind::general;
    return ReleaseGroupKind::none;
}

QString lettersOnly(const QString &text)
{
    QString letters;
    letters.reserve(text.size());
    for (qsizetype i = 0, length = 0; i < text.size(); i += length) {
        if (isLetterOrMark(codePointAt(text, i, &length)))
            letters += QStringView(text).mid(i, length);
    }
    return letters;
}

bool isNotAnInteger(const QString &word)
{
    return !parseSignedInteger(word).has_value();
}

bool franchiseMovieMatch(const QString &candidateTitle, const QString &baseTitle,
                         const QString &fullTitle)
{
    static const QSet<QString> stopWords {
        u"the"_s, u"a"_s,     u"an"_s,   u"of"_s,         u"in"_s,
        u"no"_s,  u"movie"_s, u"film"_s, u"gekijouban"_s,
    };

    const bool containment = candidateTitle.contains(baseTitle);
    const QStringList queryList = fullTitle.split(u' ', Qt::SkipEmptyParts);
    const QSet<QString> queryWords(queryList.cbegin(), queryList.cend());
    const QStringList candidateWords = candidateTitle.split(u' ', Qt::SkipEmptyParts);

    QStringList extraWords;
    for (const QString &word : candidateWords) {
        if (!queryWords.contains(word) && !stopWords.contains(word))
            extraWords.append(word);
    }
    if (extraWords.isEmpty())
        return containment;

    qsizetype keywordPosition = -1;
    for (qsizetype i = 0; i < candidateWords.size(); ++i) {
        const QString &word = candidateWords.at(i);
        if (word == u"movie"_s || word == u"film"_s || word == u"gekijouban"_s) {
            keywordPosition = i;
            break;
        }
    }
    if (keywordPosition < 0)
        return containment;

    // A word before "movie" that the query does not have names another franchise; after the
    // keyword it is only the entry's subtitle.
    for (const QString &extra : std::as_const(extraWords)) {
        if (candidateWords.indexOf(extra) < keywordPosition) {
            for (const QString &word : std::as_const(extraWords)) {
                if (!fullTitle.contains(word))
                    return false;
            }
            return containment;
        }
    }
    return containment;
}

std::int64_t yearDistance(const std::optional<QString> &year, int targetYear)
{
    using Limits = std::numeric_limits<std::int64_t>;
    const std::int64_t value = year ? parseSignedInteger(*year).value_or(0) : 0;
    const std::int64_t target = targetYear;
    // A year text near the ends of the 64-bit range would overflow the difference.
    if ((target > 0 && value < Limits::min() + target)
        || (target < 0 && value > Limits::max() + target))
        return Limits::max();
    const std::int64_t difference = value - target;
    if (difference == Limits::min())
        return Limits::max();
    return difference < 0 ? -difference : difference;
}

} // namespace kivora
