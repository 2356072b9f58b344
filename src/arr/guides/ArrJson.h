#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <algorithm>
#include <cmath>
#include <optional>

// Reading the servers' open JSON records: a value counts only in the exact JSON type wanted.
namespace kivora::arrjson {

inline bool isArrayOfObjects(const QJsonValue &value)
{
    if (!value.isArray())
        return false;
    const QJsonArray array = value.toArray();
    return std::all_of(array.begin(), array.end(),
                       [](const QJsonValue &item) { return item.isObject(); });
}

// A whole number that fits a 64-bit integer; 2.5, "3" and true are none.
inline std::optional<qint64> integer(const QJsonValue &value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    if (std::trunc(number) != number || std::abs(number) > 9.0e15)
        return std::nullopt;
    return qint64(number);
}

inline std::optional<qint64> integerAt(const QJsonObject &object, const QString &key)
{
    return integer(object.value(key));
}

inline std::optional<QString> textAt(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    return value.isString() ? std::optional<QString>(value.toString()) : std::nullopt;
}

// The list under `key` when it is an array of objects, else an empty one.
inline QJsonArray objectListAt(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    return isArrayOfObjects(value) ? value.toArray() : QJsonArray();
}

} // namespace kivora::arrjson
