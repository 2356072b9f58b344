#pragma once

#include <QHash>

#include <list>
#include <utility>

namespace kivora::TMDB {

// A map bounded by its number of entries and by the total cost of their values: past either
// limit it drops its least recently used entries, the new one included when that alone costs
// more than the whole budget. Reading a key and writing it count as uses. Main thread only.
template<typename Key, typename Value>
class CostLimitedCache
{
public:
    CostLimitedCache(qsizetype maxCount, qint64 maxCost)
        : m_maxCount(maxCount)
        , m_maxCost(maxCost)
    { }

    // The value under `key`, now the most recently used; valid until the next write.
    Value *find(const Key &key)
    {
        const auto it = m_index.constFind(key);
        if (it == m_index.cend())
            return nullptr;
        m_entries.splice(m_entries.end(), m_entries, *it);
        return &(*it)->value;
    }

    void insert(const Key &key, Value value, qint64 cost)
    {
        remove(key);
        m_totalCost += cost;
        m_entries.push_back(Entry {key, std::move(value), cost});
        m_index.insert(key, std::prev(m_entries.end()));
        while (!m_entries.empty()
               && (qsizetype(m_entries.size()) > m_maxCount || m_totalCost > m_maxCost)) {
            m_totalCost -= m_entries.front().cost;
            m_index.remove(m_entries.front().key);
            m_entries.pop_front();
        }
    }

    void remove(const Key &key)
    {
        const auto it = m_index.constFind(key);
        if (it == m_index.cend())
            return;
        m_totalCost -= (*it)->cost;
        m_entries.erase(*it);
        m_index.erase(it);
    }

    void clear()
    {
        m_index.clear();
        m_entries.clear();
        m_totalCost = 0;
    }

    [[nodiscard]] qint64 totalCost() const { return m_totalCost; }

private:
    struct Entry
    {
        Key key;
        Value value;
        qint64 cost = 0;
    };
    using Entries = std::list<Entry>; // least recently used first

    qsizetype m_maxCount;
    qint64 m_maxCost;
    Entries m_entries;
    QHash<Key, typename Entries::iterator> m_index;
    qint64 m_totalCost = 0;
};

} // namespace kivora::TMDB
