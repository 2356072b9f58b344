#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QVariant>

#include <optional>
#include <utility>

// The file format of UserDefaults: a JSON object {"format": 1, "values": {...}} in which every
// value is tagged with its type, {"type": "integer", "value": 42}, so a reload gives back the exact
// type. Dictionaries and arrays hold tagged values in turn. A value that cannot be read costs only
// its own key, never the rest of the file.
namespace kivora::platform::UserDefaultsFormat {

// The value in the form the store keeps it (qint64 for every integer type, double for float, UTC
// dates, nested containers converted likewise), or nothing when it holds a type, a non-finite
// double, or an invalid date or one outside the years 1 to 9999 (which ISO 8601 text cannot
// hold), that the file cannot represent. `problem` then says what.
std::optional<QVariant> normalized(const QVariant &value, QString *problem);

// Equality that also compares types: QVariant's own == finds 1 and 1.0 equal.
bool sameValue(const QVariant &a, const QVariant &b);

// What a defaults file holds, as far as this version can read it.
struct Contents
{
    enum class Kind {
        readable, // a file of this format
        newer, // a file of a later format: read as far as its values look like ours
        damaged, // nothing in it can be read; `error` says why
    };
    Kind kind = Kind::readable;
    QString error;
    // Every stored value as it is in the file, tagged, the unreadable ones included: a write
    // replaces only the keys it changes and keeps the rest exactly as they were.
    QJsonObject stored;
    // The values read.
    QVariantMap values;
    // The keys whose values cannot be read (an unknown tag, a value of the wrong JSON type, a bad
    // date or Base64 text), each with what is wrong with it.
    QList<std::pair<QString, QString>> unreadable;
};

Contents read(const QByteArray &json);

// A file of this format with the values of `stored`, except for the keys of `changes`: each of
// those holds its value from `changes`, or is left out when that value is invalid. `changes`
// must hold normalized values (or invalid ones) only.
QByteArray encode(QJsonObject stored, const QVariantMap &changes);

} // namespace kivora::platform::UserDefaultsFormat
