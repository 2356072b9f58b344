#include "tmdb/SearchingStateManager.h"

#include "core/text/StrictParsing.h"
#include "platform/Clock.h"
#include "platform/UserDefaults.h"

#include <QPointer>
#include <QRegularExpression>
#include <QTimeZone>
#include <qcoro/qcorotask.h>

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace kivora::TMDB {
namespace {

// Marks are stored as seconds since the start of 2001 (UTC), the reference date of the stored
// form other builds of the program read.
const QDateTime &referenceDate()
{
    static const QDateTime date(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
    return date;
}

double storedSeconds(const QDateTime &mark)
{
    return double(referenceDate().msecsTo(mark)) / 1000.0;
}

QString uuidText(const QUuid &id)
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

// The 36-character form with hyphens, in either case; nothing else.
std::optional<QUuid> uuidFromText(const QString &text)
{
    static const QRegularExpression pattern(
        u"^[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}$"_s);
    if (!pattern.match(text).hasMatch())
        return std::nullopt;
    return QUuid::fromString(text);
}

double secondsBetween(const QDateTime &from, const QDateTime &to)
{
    return double(from.msecsTo(to)) / 1000.0;
}

// Holds the manager weakly: a timer left behind by a deleted manager does nothing.
QCoro::Task<> expireLater(QPointer<SearchingStateManager> manager, platform::Clock *clock,
                          std::chrono::milliseconds duration, platform::CancellationToken token,
                          std::function<void()> expire)
{
    const bool slept = co_await clock->sleep(duration, token);
    if (!slept || token.isCancelled() || !manager)
        co_return;
    expire();
}

} // namespace

SearchingStateManager &SearchingStateManager::shared()
{
    static SearchingStateManager manager(platform::UserDefaults::standard(),
                                         platform::Clock::system());
    return manager;
}

SearchingStateManager::SearchingStateManager(platform::UserDefaults &defaults,
                                             platform::Clock &clock, QObject *parent)
    : QObject(parent)
    , m_defaults(defaults)
    , m_clock(clock)
{
    load();
}

SearchingStateManager::~SearchingStateManager()
{
    for (const auto &timer : std::as_const(m_timers))
        timer->cancel();
}

QString SearchingStateManager::titleKey(qint64 tmdbID, bool isTV)
{
    return mediaKey(tmdbID, isTV);
}

void SearchingStateManager::markSearching(const QUuid &itemID, std::optional<qint64> tmdbID,
                                          MediaType mediaType)
{
    m_searchingItems.insert(itemID, m_clock.now());
    if (tmdbID)
        m_titleToItemId.insert(titleKey(*tmdbID, mediaType != MediaType::movie), itemID);
    emit searchingItemsChanged();
    save();
    startTimer(itemID, markLifetime);
}

bool SearchingStateManager::isSearching(const QUuid &itemID)
{
    const auto mark = m_searchingItems.constFind(itemID);
    if (mark == m_searchingItems.cend())
        return false;
    if (secondsBetween(*mark, m_clock.now()) >= double(markLifetime.count())) {
        clearSearching(itemID);
        return false;
    }
    return true;
}

bool SearchingStateManager::isSearching(qint64 tmdbID, bool isTV)
{
    const auto item = m_titleToItemId.constFind(titleKey(tmdbID, isTV));
    // A copy: clearing an old mark removes the index entry the reference would point into.
    return item != m_titleToItemId.cend() && isSearching(QUuid(*item));
}

void SearchingStateManager::clearSearching(const QUuid &itemID)
{
    if (!m_searchingItems.remove(itemID))
        return;
    emit searchingItemsChanged();
    cancelTimer(itemID);
    removeIndexEntry(itemID);
    save();
}

void SearchingStateManager::clearSearching(qint64 tmdbID, bool isTV)
{
    const auto item = m_titleToItemId.constFind(titleKey(tmdbID, isTV));
    if (item != m_titleToItemId.cend())
        clearSearching(QUuid(*item));
}

void SearchingStateManager::clearResolved(const QList<WatchlistItem> &items,
                                          const QSet<qint64> &movieIDs,
                                          const QSet<qint64> &seriesIDs)
{
    static const QSet<WatchlistStatus> movedOn {
        WatchlistStatus::downloading, WatchlistStatus::downloaded, WatchlistStatus::processing,
        WatchlistStatus::organized};
    bool removed = false;
    for (const WatchlistItem &item : items) {
        if (!m_searchingItems.contains(item.id))
            continue;
        const bool isMovie = item.mediaType == MediaType::movie;
        const bool resolved = item.isDownloadedInPlex || (isMovie && movieIDs.contains(item.tmdbId))
            || (!isMovie && seriesIDs.contains(item.tmdbId)) || movedOn.contains(item.status);
        if (!resolved)
            continue;
        m_searchingItems.remove(item.id);
        cancelTimer(item.id);
        removeIndexEntry(item.id);
        removed = true;
    }
    if (removed) {
        emit searchingItemsChanged();
        save();
    }
}

void SearchingStateManager::startTimer(const QUuid &itemID, std::chrono::milliseconds duration)
{
    cancelTimer(itemID);
    auto source = std::make_shared<platform::CancellationSource>();
    m_timers.insert(itemID, source);
    expireLater(QPointer(this), &m_clock, duration, source->token(),
                [this, itemID] { expire(itemID); });
}

void SearchingStateManager::cancelTimer(const QUuid &itemID)
{
    if (const auto timer = m_timers.take(itemID))
        timer->cancel();
}

void SearchingStateManager::expire(const QUuid &itemID)
{
    m_timers.remove(itemID);
    if (m_searchingItems.remove(itemID))
        emit searchingItemsChanged();
    removeIndexEntry(itemID);
    save();
}

void SearchingStateManager::removeIndexEntry(const QUuid &itemID)
{
    for (auto it = m_titleToItemId.begin(); it != m_titleToItemId.end(); ++it) {
        if (*it == itemID) {
            m_titleToItemId.erase(it);
            return;
        }
    }
}

void SearchingStateManager::save()
{
    QVariantMap items;
    for (auto it = m_searchingItems.cbegin(); it != m_searchingItems.cend(); ++it)
        items.insert(uuidText(it.key()), storedSeconds(it.value()));
    QVariantMap index;
    for (auto it = m_titleToItemId.cbegin(); it != m_titleToItemId.cend(); ++it)
        index.insert(it.key(), uuidText(it.value()));
    m_defaults.set(QString::fromLatin1(itemsKey), items);
    m_defaults.set(QString::fromLatin1(indexKey), index);
}

void SearchingStateManager::load()
{
    if (const std::optional<QVariantMap> stored =
            m_defaults.dictionaryValue(QString::fromLatin1(indexKey))) {
        const bool allText = std::all_of(stored->cbegin(), stored->cend(), [](const QVariant &v) {
            return v.typeId() == QMetaType::QString;
        });
        for (auto it = stored->cbegin(); allText && it != stored->cend(); ++it) {
            // A bare number is a key from before series and films were told apart.
            if (text::parseInteger(it.key()))
                continue;
            if (const std::optional<QUuid> id = uuidFromText(it.value().toString()))
                m_titleToItemId.insert(it.key(), *id);
        }
    }

    const std::optional<QVariantMap> stored =
        m_defaults.dictionaryValue(QString::fromLatin1(itemsKey));
    const bool allNumbers =
        stored && std::all_of(stored->cbegin(), stored->cend(), [](const QVariant &v) {
            return v.typeId() == QMetaType::Double || v.typeId() == QMetaType::LongLong;
        });
    if (!allNumbers)
        return;

    const QDateTime now = m_clock.now();
    const double lifetime = double(markLifetime.count());
    QSet<QUuid> restored;
    for (auto it = stored->cbegin(); it != stored->cend(); ++it) {
        const std::optional<QUuid> id = uuidFromText(it.key());
        const double seconds = it.value().toDouble();
        // Beyond a few thousand years a stored number is damage, not a mark.
        if (!id || !std::isfinite(seconds) || std::abs(seconds) > 1e11)
            continue;
        const QDateTime mark = referenceDate().addMSecs(qint64(std::llround(seconds * 1000.0)));
        const double elapsed = secondsBetween(mark, now);
        if (elapsed >= lifetime)
            continue;
        m_searchingItems.insert(*id, mark);
        restored.insert(*id);
        startTimer(*id,
                   std::chrono::milliseconds(qint64(std::ceil((lifetime - elapsed) * 1000.0))));
    }
    for (auto it = m_titleToItemId.begin(); it != m_titleToItemId.end();) {
        if (restored.contains(*it))
            ++it;
        else
            it = m_titleToItemId.erase(it);
    }
    if (restored.size() != stored->size())
        save();
}

} // namespace kivora::TMDB
