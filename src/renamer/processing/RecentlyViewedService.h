#pragma once

#include "core/Json.h"
#include "core/models/MediaType.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QUuid>

#include <optional>

namespace kivora {

namespace platform {
class Clock;
class UserDefaults;
} // namespace platform

// One title the user opened.
struct RecentlyViewedItem
{
    QUuid id; // fresh for every viewing
    int tmdbId = 0;
    QString title;
    MediaType mediaType = MediaType::movie;
    std::optional<QString> posterPath;
    std::optional<int> year;
    QDateTime viewedAt;

    bool operator==(const RecentlyViewedItem &) const = default;
};

void fromJson(const json::Value &value, RecentlyViewedItem &out);
QJsonValue toJson(const RecentlyViewedItem &item, const json::EncodeOptions &options);

// The last titles the user opened, most recent first, kept in the user defaults. Main thread.
class RecentlyViewedService : public QObject
{
    Q_OBJECT

public:
    static constexpr int maxItems = 20;
    static QString storageKey();

    static RecentlyViewedService &shared();

    // Loads what `defaults` holds; both must outlive the service.
    RecentlyViewedService(platform::UserDefaults &defaults, platform::Clock &clock,
                          QObject *parent = nullptr);

    [[nodiscard]] QList<RecentlyViewedItem> items() const { return m_items; }

    // Puts the title at the front. A film and a series are told apart even when their TMDB ids
    // are equal: TMDB counts films and series separately, so the same number names two titles.
    void add(int tmdbId, const QString &title, MediaType mediaType,
             const std::optional<QString> &posterPath, std::optional<int> year);

signals:
    void itemsChanged();

private:
    void load();
    void save();

    platform::UserDefaults &m_defaults;
    platform::Clock &m_clock;
    QList<RecentlyViewedItem> m_items;
};

} // namespace kivora
