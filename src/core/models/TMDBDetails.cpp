#include "core/models/TMDBDetails.h"

#include <QSet>
#include <QStringList>

using namespace Qt::Literals::StringLiterals;

namespace kivora::TMDB {

namespace {

const QSet<QString> &eastAsianCountryCodes()
{
    static const QSet<QString> codes {u"jp"_s, u"cn"_s, u"kr"_s};
    return codes;
}

const QSet<QString> &eastAsianLanguages()
{
    static const QSet<QString> codes {u"ja"_s, u"zh"_s, u"ko"_s};
    return codes;
}

// Matched as substrings of the lower-cased network name ("Tokyo MX2" is "tokyo mx").
const QStringList &animeNetworkNames()
{
    static const QStringList names {
        u"crunchyroll"_s, u"funimation"_s, u"at-x"_s,          u"tokyo mx"_s, u"animax"_s,
        u"animeism"_s,    u"aniplex"_s,    u"anime network"_s, u"hidive"_s,   u"noitamina"_s,
    };
    return names;
}

const QStringList &japaneseBroadcasterNames()
{
    static const QStringList names {
        u"tbs"_s, u"mbs"_s,   u"tv tokyo"_s, u"tv asahi"_s, u"fuji tv"_s, u"nippon tv"_s,
        u"nhk"_s, u"nhk g"_s, u"bs11"_s,     u"wowow"_s,    u"abc tv"_s,  u"ytv"_s,
    };
    return names;
}

bool containsAnyOf(const QString &text, const QStringList &needles)
{
    for (const QString &needle : needles) {
        if (text.contains(needle))
            return true;
    }
    return false;
}

} // namespace

bool TMDBTVDetails::isAnime() const
{
    QSet<QString> genreNames;
    for (const Genre &genre : genres.value_or(QList<Genre> {})) {
        if (genre.name)
            genreNames.insert(genre.name->toLower());
    }
    if (!genreNames.contains(u"animation"_s))
        return false;
    if (genreNames.contains(u"anime"_s))
        return true;

    QSet<QString> countries;
    for (const QString &country : originCountry.value_or(QList<QString> {}))
        countries.insert(country.toLower());
    const QString language = originalLanguage.value_or(QString()).toLower();

    if (!countries.isEmpty()) {
        const bool allEastAsian =
            std::all_of(countries.cbegin(), countries.cend(),
                        [](const QString &c) { return eastAsianCountryCodes().contains(c); });
        if (allEastAsian)
            return true;
    } else if (eastAsianLanguages().contains(language)) {
        return true;
    }

    QStringList networkNames;
    QSet<QString> networkCountries;
    for (const Network &network : networks.value_or(QList<Network> {})) {
        if (network.name)
            networkNames.append(network.name->toLower());
        if (network.originCountry)
            networkCountries.insert(network.originCountry->toLower());
    }
    for (const QString &network : std::as_const(networkNames)) {
        if (containsAnyOf(network, animeNetworkNames()))
            return true;
    }
    if (networkCountries.contains(u"jp"_s)) {
        for (const QString &network : std::as_const(networkNames)) {
            if (containsAnyOf(network, japaneseBroadcasterNames()))
                return true;
        }
    }

    // A company from Japan, China or Korea decides only when the series names neither an origin
    // country nor another language.
    bool eastAsianCompany = false;
    for (const ProductionCompany &company :
         productionCompanies.value_or(QList<ProductionCompany> {})) {
        if (company.originCountry
            && eastAsianCountryCodes().contains(company.originCountry->toLower()))
            eastAsianCompany = true;
    }
    return eastAsianCompany && countries.isEmpty()
        && (language.isEmpty() || eastAsianLanguages().contains(language));
}

} // namespace kivora::TMDB
