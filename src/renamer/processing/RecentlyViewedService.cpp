#include "renamer/processing/RecentlyViewedService.h"

#include "platform/Clock.h"
#include "platform/UserDefaults.h"

using namespace Qt::Literals::StringLiterals;

namespace kivora {

void fromJson(const json::Value &value, RecentlyViewedItem &out)
{
    out.id = value.get<QUuid>(u"id");
    out.tmdbId = value.get<int>(u"tmdbId");
    out.title = value.get<QString>(u"title");
    out.mediaType = value.get<MediaType>(u"mediaType");
    out.posterPath = value.getIfPresent<QString>(u"posterPath");
    out.year = value.getIfPresent<int>(u"year");
    out.viewedAt = value.get<QDateTime>(u"viewedAt");
}

QJsonValue toJson(const RecentlyViewedItem &item, const json::EncodeOptions &options)
{
    return json::ObjectBuilder(options)
        .add(u"id", item.id)
        .add(u"tmdbId", item.tmdbId)
        .add(u"title", item.title)
        .add(u"mediaType", item.mediaType)
        .add(u"posterPath", item.posterPath)
        .add(u"year", item.year)
        .add(u"viewedAt", item.viewedAt)
        .object();
}

QString RecentlyViewedService::storageKey()
{
    return u"recentlyViewedItems"_s;
}

RecentlyViewedService &RecentlyViewedService::shared()
{
    static RecentlyViewedService service(platform::UserDefaults::standard(),
                                         platform::Clock::system());
    return service;
}

RecentlyViewedService::RecentlyViewedService(platform::UserDefaults &defaults,
                                             platform::Clock &clock, QObject *parent)
    : QObject(parent)
    , m_defaults(defaults)
    , m_clock(clock)
{
    load();
}

void RecentlyViewedService::add(int tmdbId, const QString &title, MediaType mediaType,
                                const std::optional<QString> &posterPath, std::optional<int> year)
{
    const bool isFilm = mediaType == MediaType::movie;
    m_items.removeIf([&](const RecentlyViewedItem &item) {
        return item.tmdbId == tmdbId && (item.mediaType == MediaType::movie) == isFilm;
    });
    m_items.prepend(
        {QUuid::createUuid(), tmdbId, title, mediaType, posterPath, year, m_clock.now()});
    if (m_items.size() > maxItems)
        m_items.resize(maxItems);
    emit itemsChanged();
    save();
}

void RecentlyViewedService::load()
{
    const std::optional<QByteArray> data = m_defaults.dataValue(storageKey());
    if (!data)
        return;
    try {
        m_items = json::decode<QList<RecentlyViewedItem>>(*data);
    } catch (const json::DecodingError &) {
        // Left in place: the next viewing stores a fresh list over it.
        m_items.clear();
    }
}

void RecentlyViewedService::save()
{
    try {
        m_defaults.set(storageKey(), json::encode(m_items));
    } catch (const json::EncodingError &) {
        // A list that cannot be written keeps what was stored; the next viewing tries again.
    }
}

} // namespace kivora
