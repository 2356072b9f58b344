#pragma once

// Reading and writing stored lists and dictionaries that another version of the application may
// have written (the settings travel between machines through the settings sync). An element this
// version cannot read is never a reason to drop the rest, and it is never dropped from storage
// either: saving puts it back after the current elements, untouched.

#include "core/Json.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>

#include <optional>

namespace kivora {

template<class T>
struct LenientList
{
    // The elements that decode, in stored order.
    QList<T> readable;
    // The elements that do not, exactly as stored and in stored order.
    QJsonArray unreadable;
};

template<class T>
struct LenientMap
{
    QMap<QString, T> readable;
    // The members that do not decode, exactly as stored.
    QJsonObject unreadable;
};

namespace lenient_detail {
// The stored document, or nothing when the bytes are not JSON.
std::optional<json::Value> parse(const QByteArray &data);
// Joins the current elements (already encoded) and the unreadable stored ones into one array.
QByteArray joinArrays(const QJsonValue &current, const QJsonArray &unreadable);
// The current members plus every unreadable stored member whose key is not among them.
QByteArray joinObjects(const QJsonValue &current, const QJsonObject &unreadable);

// `current` encoded and joined by `join` with what `readLeniently` cannot read of `stored`.
// Nothing when `current` cannot be encoded.
template<class Current, class ReadLeniently, class Join>
std::optional<QByteArray> mergeWithUnreadable(const Current &current,
                                              const std::optional<QByteArray> &stored,
                                              ReadLeniently readLeniently, Join join)
{
    QJsonValue encoded;
    try {
        encoded = toJson(current, json::EncodeOptions {});
    } catch (const json::EncodingError &) {
        return std::nullopt;
    }
    decltype(readLeniently(*stored)->unreadable) unreadable;
    if (stored) {
        if (const auto read = readLeniently(*stored))
            unreadable = read->unreadable;
    }
    return join(encoded, unreadable);
}
} // namespace lenient_detail

// Reads `data` as a JSON array of T element by element. Nothing when the data is not JSON or not
// an array.
template<class T>
std::optional<LenientList<T>> readListLeniently(const QByteArray &data)
{
    const auto document = lenient_detail::parse(data);
    if (!document || !document->raw().isArray())
        return std::nullopt;
    LenientList<T> result;
    for (const json::Value &element : document->elements()) {
        try {
            result.readable.append(element.as<T>());
        } catch (const json::DecodingError &) {
            result.unreadable.append(element.raw());
        }
    }
    return result;
}

// Reads `data` as a JSON object of T member by member. Nothing when the data is not JSON or not
// an object.
template<class T>
std::optional<LenientMap<T>> readMapLeniently(const QByteArray &data)
{
    const auto document = lenient_detail::parse(data);
    if (!document || !document->raw().isObject())
        return std::nullopt;
    LenientMap<T> result;
    for (const auto &[key, member] : document->members()) {
        try {
            result.readable.insert(key, member.template as<T>());
        } catch (const json::DecodingError &) {
            result.unreadable.insert(key, member.raw());
        }
    }
    return result;
}

// The readable rules of a stored list, or nothing when it is not a JSON array.
template<class T>
std::optional<QList<T>> decodeRulesLeniently(const QByteArray &data)
{
    if (auto read = readListLeniently<T>(data))
        return std::move(read->readable);
    return std::nullopt;
}

// The number of elements of a stored list that do not decode as T; 0 when it is no JSON array.
template<class T>
qsizetype unreadableRuleCount(const QByteArray &data)
{
    const auto read = readListLeniently<T>(data);
    return read ? read->unreadable.size() : 0;
}

// What to store for `current` when `stored` is what the key holds now: the current elements,
// followed by the stored elements this version cannot read, in their stored order. Data that is
// absent, not an array, or without unreadable elements is simply replaced. Nothing when `current`
// cannot be encoded (the key is then left as it is).
template<class T>
std::optional<QByteArray> mergedRuleData(const QList<T> &current,
                                         const std::optional<QByteArray> &stored)
{
    return lenient_detail::mergeWithUnreadable(current, stored, readListLeniently<T>,
                                               lenient_detail::joinArrays);
}

// The same for a dictionary: the current members, plus each stored member this version cannot
// read whose key is not a current one.
template<class T>
std::optional<QByteArray> mergedMapData(const QMap<QString, T> &current,
                                        const std::optional<QByteArray> &stored)
{
    return lenient_detail::mergeWithUnreadable(current, stored, readMapLeniently<T>,
                                               lenient_detail::joinObjects);
}

} // namespace kivora
