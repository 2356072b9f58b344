#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace kivora {

// One release profile as this program wants it on a Sonarr server. A term written "/.../i" is a
// case-insensitive regular expression for Sonarr; any other is a plain word or phrase.
struct AnimeReleaseProfileSpec
{
    struct Preferred
    {
        QString key;
        qint64 value = 0;
        bool operator==(const Preferred &) const = default;
    };

    QString name;
    QStringList required;
    QStringList ignored;
    QList<Preferred> preferred;

    bool operator==(const AnimeReleaseProfileSpec &) const = default;
};

// The household's choice of dubbed or subtitled anime as Sonarr carries it: release profiles
// bound to the tags "dubbed" and "subbed", and one of those tags on every anime series. Language
// codes are looked up in lower case.
namespace animeprofiles {

inline const QString dubbedProfileName = QStringLiteral("Dubbed Anime Profile");
inline const QString subbedProfileName = QStringLiteral("Subbed Anime Profile");
inline const QString unwantedFormatsName = QStringLiteral("Unwanted Formats");
inline const QString dubbedLabel = QStringLiteral("dubbed");
inline const QString subbedLabel = QStringLiteral("subbed");

// Requires a dub of the language and ignores the groups that release subtitled only.
AnimeReleaseProfileSpec dubbedAnimeProfile(const QString &language);
// Ignores every dub marker of the language and prefers subtitle markers.
AnimeReleaseProfileSpec subbedAnimeProfile(const QString &language);
const AnimeReleaseProfileSpec &unwantedFormatsProfile();
// The profiles a preference writes, in order; the preference is compared exactly, so anything
// but "dubbed" and "subbed" writes "Unwanted Formats" alone.
QList<AnimeReleaseProfileSpec> animeReleaseProfiles(const std::optional<QString> &preference,
                                                    const QString &language);

// A stored term list: Sonarr 4 answers a list of texts, Sonarr 3 one comma-separated text.
// Anything else (undefined included) is an empty list.
QStringList releaseProfileTermList(const QJsonValue &value);
// Whether a stored profile (as the server answers it) holds the wanted required and ignored
// terms, in any order, and is bound to at least one tag. Preferred terms are not compared:
// Sonarr 4 no longer keeps them.
bool releaseProfileIsCurrent(const QJsonObject &profile, const QStringList &required,
                             const QStringList &ignored);

// "dubbed" when the preference says so in any letter case, "subbed" otherwise.
QString preferenceLabel(const std::optional<QString> &preference);
// A series' tags with the preference tags other than the wanted one dropped (all of them
// without a wanted one), each tag kept once in its first place, and the wanted tag appended when
// missing.
QList<qint64> mergedPreferenceTags(const QList<qint64> &tags, std::optional<qint64> wantedTagId,
                                   const QSet<qint64> &preferenceTagIds);

} // namespace animeprofiles
} // namespace kivora
