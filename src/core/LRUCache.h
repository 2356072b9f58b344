#pragma once

#include <QHash>
#include <QList>

#include <list>
#include <optional>
#include <utility>

namespace kivora {

// A map of at most `maxCount` entries that forgets its least recently used entry when a new
// key would go beyond that. Reading a key that is there and writing a key both count as a use.
// Main thread only: it takes no lock. Key needs qHash() and ==.
template<typename Key, typename Value>
class LRUCache
{
public:
    explicit LRUCache(qsizetype maxCount)
        : m_maxCount(maxCount)
    { }

    // The value under `key`, now the most recently used; none when absent.
    std::optional<Value> value(const Key &key)
    {
        Value *found = find(key);
        return found ? std::optional<Value>(*found) : std::nullopt;
    }

    // The same without a copy (for values that cannot be copied); valid until the next write.
    Value *find(const Key &key)
    {
        const auto it = m_index.constFind(key);
        if (it == m_index.cend())
            return nullptr;
        m_order.splice(m_order.end(), m_order, *it);
        return &(*it)->second;
    }

    // Stores `value` under `key` as the most recently used entry. A new key in a full cache
    // first drops the least recently used one; overwriting a key never drops another.
    void insert(const Key &key, Value value)
    {
        if (const auto it = m_index.constFind(key); it != m_index.cend()) {
            (*it)->second = std::move(value);
            m_order.splice(m_order.end(), m_order, *it);
            return;
        }
        if (!m_order.empty() && qsizetype(m_order.size()) >= m_maxCount) {
            m_index.remove(m_order.front().first);
            m_order.pop_front();
        }
        m_order.emplace_back(key, std::move(value));
        m_index.insert(key, std::prev(m_order.end()));
    }

    // Writing "no value" removes the key.
    void set(const Key &key, std::optional<Value> value)
    {
        if (value)
            insert(key, std::move(*value));
        else
            remove(key);
    }

    void remove(const Key &key)
    {
        const auto it = m_index.constFind(key);
        if (it == m_index.cend())
            return;
        m_order.erase(*it);
        m_index.erase(it);
    }

    void removeAll()
    {
        m_index.clear();
        m_order.clear();
    }

    // Every key, least recently used first, without counting as a use.
    QList<Key> keys() const
    {
        QList<Key> result;
        result.reserve(qsizetype(m_order.size()));
        for (const auto &entry : m_order)
            result.append(entry.first);
        return result;
    }

    // Looks without counting as a use.
    bool contains(const Key &key) const { return m_index.contains(key); }
    qsizetype count() const { return m_index.size(); }
    qsizetype maxCount() const { return m_maxCount; }

private:
    using Entries = std::list<std::pair<Key, Value>>; // least recently used first

    qsizetype m_maxCount;
    Entries m_order;
    QHash<Key, typename Entries::iterator> m_index;
};

} // namespace kivora
