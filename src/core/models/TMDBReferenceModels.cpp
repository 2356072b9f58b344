#include "core/models/TMDBReferenceModels.h"

#include <QHashFunctions>

namespace kivora::TMDB {

namespace {

using json::field;

constexpr auto kImageFields = std::tuple {
    field(u"filePath", &Image::filePath),
    field(u"iso6391", &Image::iso6391),
    field(u"voteAverage", &Image::voteAverage),
};

constexpr auto kNamedEntityFields = std::tuple {
    field(u"id", &TMDBNamedEntity::id),
    field(u"name", &TMDBNamedEntity::name),
};

constexpr auto kKeywordFields = std::tuple {
    field(u"id", &TMDBKeyword::id),
    field(u"name", &TMDBKeyword::name),
};

constexpr auto kCompanyFields = std::tuple {
    field(u"id", &TMDBCompany::id),
    field(u"name", &TMDBCompany::name),
    field(u"logoPath", &TMDBCompany::logoPath),
    field(u"originCountry", &TMDBCompany::originCountry),
};

constexpr auto kWatchProviderFields = std::tuple {
    field(u"providerId", &TMDBWatchProvider::providerId),
    field(u"providerName", &TMDBWatchProvider::providerName),
    field(u"logoPath", &TMDBWatchProvider::logoPath),
    field(u"displayPriority", &TMDBWatchProvider::displayPriority),
    field(u"displayPriorities", &TMDBWatchProvider::displayPriorities),
};

constexpr auto kWatchProviderListFields = std::tuple {
    field(u"results", &TMDBWatchProviderList::results),
};

constexpr auto kContentRatingEntryFields = std::tuple {
    field(u"iso31661", &TMDBContentRatings::Entry::iso31661),
    field(u"rating", &TMDBContentRatings::Entry::rating),
};

constexpr auto kContentRatingsFields = std::tuple {
    field(u"results", &TMDBContentRatings::results),
};

constexpr auto kCertificationFields = std::tuple {
    field(u"certification", &TMDBCertification::certification),
    field(u"meaning", &TMDBCertification::meaning),
    field(u"order", &TMDBCertification::order),
};

constexpr auto kCertificationListFields = std::tuple {
    field(u"certifications", &TMDBCertificationList::certifications),
};

constexpr auto kLanguageFields = std::tuple {
    field(u"iso6391", &TMDBLanguage::iso6391),
    field(u"englishName", &TMDBLanguage::englishName),
    field(u"name", &TMDBLanguage::name),
};

constexpr auto kCountryFields = std::tuple {
    field(u"iso31661", &TMDBCountry::iso31661),
    field(u"englishName", &TMDBCountry::englishName),
    field(u"nativeName", &TMDBCountry::nativeName),
};

// An optional member adds whether it is present before its value, so an absent value and an
// empty one hash differently.
template<class T>
size_t hashOptional(const std::optional<T> &value, size_t seed)
{
    return qHashMulti(seed, value.has_value(), value.value_or(T {}));
}

} // namespace

void fromJson(const json::Value &value, ImagesResponse &out)
{
    out.logos = value.getIfPresent<QList<Image>>(u"logos").value_or(QList<Image> {});
}

size_t qHash(const TMDBNamedEntity &value, size_t seed) noexcept
{
    return qHashMulti(seed, value.id, value.name);
}

size_t qHash(const TMDBKeyword &value, size_t seed) noexcept
{
    return qHashMulti(seed, value.id, value.name);
}

size_t qHash(const TMDBCompany &value, size_t seed) noexcept
{
    seed = qHashMulti(seed, value.id, value.name);
    return hashOptional(value.originCountry, hashOptional(value.logoPath, seed));
}

size_t qHash(const TMDBWatchProvider &value, size_t seed) noexcept
{
    seed = qHashMulti(seed, value.providerId, value.providerName);
    seed = hashOptional(value.displayPriority, hashOptional(value.logoPath, seed));
    seed = qHashMulti(seed, value.displayPriorities.has_value());
    if (value.displayPriorities) {
        // Summed so that the entries' order plays no part.
        size_t entries = 0;
        for (auto it = value.displayPriorities->cbegin(); it != value.displayPriorities->cend();
             ++it)
            entries += qHashMulti(0, it.key(), it.value());
        seed = qHashMulti(seed, entries);
    }
    return seed;
}

size_t qHash(const TMDBCertification &value, size_t seed) noexcept
{
    seed = hashOptional(value.meaning, qHashMulti(seed, value.certification));
    return qHashMulti(seed, value.order);
}

size_t qHash(const TMDBLanguage &value, size_t seed) noexcept
{
    return hashOptional(value.name, qHashMulti(seed, value.iso6391, value.englishName));
}

size_t qHash(const TMDBCountry &value, size_t seed) noexcept
{
    return hashOptional(value.nativeName, qHashMulti(seed, value.iso31661, value.englishName));
}

KIVORA_DEFINE_JSON_DECODING(Image, kImageFields)
KIVORA_DEFINE_JSON_CODING(TMDBNamedEntity, kNamedEntityFields)
KIVORA_DEFINE_JSON_CODING(TMDBKeyword, kKeywordFields)
KIVORA_DEFINE_JSON_CODING(TMDBCompany, kCompanyFields)
KIVORA_DEFINE_JSON_CODING(TMDBWatchProvider, kWatchProviderFields)
KIVORA_DEFINE_JSON_CODING(TMDBWatchProviderList, kWatchProviderListFields)
KIVORA_DEFINE_JSON_CODING(TMDBContentRatings::Entry, kContentRatingEntryFields)
KIVORA_DEFINE_JSON_CODING(TMDBContentRatings, kContentRatingsFields)
KIVORA_DEFINE_JSON_CODING(TMDBCertification, kCertificationFields)
KIVORA_DEFINE_JSON_CODING(TMDBCertificationList, kCertificationListFields)
KIVORA_DEFINE_JSON_CODING(TMDBLanguage, kLanguageFields)
KIVORA_DEFINE_JSON_CODING(TMDBCountry, kCountryFields)

} // namespace kivora::TMDB
