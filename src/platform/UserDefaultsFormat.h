#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <optional>

// The file format of UserDefaults: a JSON object {"format": 1, "values": {...}} in which every
// value is tagged with its type, {"type": "integer", "value": 42}, so a reload gives back the exact
// type. Dictionaries and arrays hold tagged values in turn.
namespace kivora::platform::UserDefaultsFormat {

// The value in the form the store keeps it (qint64 for every integer type, double for float, UTC
// dates, nested containers converted likewise), or nothing when it holds a type, a non-finite
// double or an invalid date the file cannot represent. `problem` then says what.
std::optional<QVariant> normalized(const QVariant &value, QString *problem);

// Equality that also compares types: QVariant's own == finds 1 and 1.0 equal.
bool sameValue(const QVariant &a, const QVariant &b);

// `values` must hold normalized values only.
QByteArray encode(const QVariantMap &values);

// Strict: an unknown tag, a value of the wrong JSON type or a bad date or Base64 text fails the
// whole file, with `error` saying where.
std::optional<QVariantMap> decode(const QByteArray &json, QString *error);

} // namespace kivora::platform::UserDefaultsFormat
