#pragma once

// JSON coding for Kivora's value types, with the rules of the JSON coder the stored and exchanged
// forms were first written with:
//
// - strict types: nothing is coerced between JSON types ("2019" is not an integer, 1 is not a
//   bool, 1.5 does not fit an integer field, out-of-range integers fail);
// - four error kinds (key not found, type mismatch, value not found, data corrupted), each with
//   the coding path of the offending value ("results[2].releaseDate");
// - absent optionals are left out when writing, never written as null;
// - keys as they are, or converted from / to snake_case;
// - dates as seconds since 2001-01-01T00:00:00Z by default (seconds since 1970 and ISO 8601 on
//   request), UUIDs written as upper-case canonical text and read in either case, URLs as text,
//   byte arrays as Base64.
//
// A record opts in with two free functions next to it, found by argument-dependent lookup (a
// hidden friend inside the struct works as well):
//
//     struct Job
//     {
//         QString jobId;
//         std::optional<int> progress;
//         MediaType kind = MediaType::Movie;
//         bool operator==(const Job &) const = default;
//     };
//
//     void fromJson(const json::Value &value, Job &out)
//     {
//         // Required: a missing key, a null or a wrong type fails.
//         out.jobId = value.get<QString>(u"jobId");
//         // Absent or null gives nullopt; a wrong type still fails.
//         out.progress = value.getIfPresent<int>(u"progress");
//         out.kind = value.get<MediaType>(u"kind");
//     }
//
//     QJsonValue toJson(const Job &job, const json::EncodeOptions &options)
//     {
//         return json::ObjectBuilder(options)
//             .add(u"jobId", job.jobId)
//             .add(u"progress", job.progress) // left out when empty
//             .add(u"kind", job.kind)
//             .object();
//     }
//
//     const auto job = json::decode<Job>(body, {.keys = json::KeyDecoding::convertFromSnakeCase});
//     const QByteArray bytes = json::encode(job);
//
// An enumeration with raw values declares its table next to it; it is then coded as its raw
// string (or integer), and an unknown raw value fails as data corrupted:
//
//     enum class MediaType { Movie, Series, Anime };
//     constexpr auto jsonRawValues(MediaType)
//     {
//         return std::array{json::RawValue{MediaType::Movie, u"movie"},
//                           json::RawValue{MediaType::Series, u"series"},
//                           json::RawValue{MediaType::Anime, u"anime"}};
//     }
//     // json::rawValue(MediaType::Anime) == u"anime"_s
//     // json::fromRawValue<MediaType>(u"movie") == MediaType::Movie
//
// Records with their own tolerance rules read the raw value (`raw()`, `find()`, `members()`) or
// use `tryGet()`, and report their own failures with `throw value.dataCorrupted(...)`.

#include <QByteArray>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <array>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <type_traits>
#include <utility>

class QDateTime;
class QUrl;
class QUuid;

namespace kivora::json {

// How object keys in the JSON map to a record's field names when reading.
enum class KeyDecoding {
    useDefaultKeys,
    // Every key of an object is converted before it is matched ("job_id" -> "jobId"); a key
    // without an inner underscore passes unchanged, so "jobId" fills `jobId` as well.
    convertFromSnakeCase,
};

// How field names become object keys when writing.
enum class KeyEncoding {
    useDefaultKeys,
    convertToSnakeCase, // "myURLProperty" -> "my_url_property"
};

// How a QDateTime is coded. The same strategy applies to reading and writing.
enum class DateStrategy {
    secondsSince2001, // a number with fraction: seconds since 2001-01-01T00:00:00Z
    secondsSince1970, // a number with fraction: seconds since 1970-01-01T00:00:00Z
    iso8601, // "2024-03-01T09:30:00Z": whole seconds; any zone offset is read
    iso8601WithFractionalSeconds, // "2024-03-01T09:30:00.250Z": a fraction is required
};

struct DecodeOptions
{
    KeyDecoding keys = KeyDecoding::useDefaultKeys;
    DateStrategy dates = DateStrategy::secondsSince2001;
};

struct EncodeOptions
{
    KeyEncoding keys = KeyEncoding::useDefaultKeys;
    DateStrategy dates = DateStrategy::secondsSince2001;
};

// One step of a coding path: an object key, or an array index.
struct CodingKey
{
    QString stringValue; // the key; for an index its decimal text
    std::optional<qsizetype> intValue; // set for an array index

    static CodingKey key(const QString &name) { return {name, std::nullopt}; }
    static CodingKey index(qsizetype i) { return {QString::number(i), i}; }
    bool operator==(const CodingKey &) const = default;
};
using CodingPath = QList<CodingKey>;

// "results[2].releaseDate"; the empty text for the top level.
QString formatPath(const CodingPath &path);

// Every failure to read a value into a type.
class DecodingError : public std::exception
{
public:
    enum class Kind {
        keyNotFound, // a required key is missing
        typeMismatch, // the value has another JSON type than the field needs
        valueNotFound, // null where a value is required
        dataCorrupted, // the right JSON type, but not a valid value (1.5 for an integer,
                       // an unknown raw value, an invalid UUID, text that is not JSON ...)
    };

    DecodingError(Kind kind, CodingPath codingPath, QString debugDescription);

    Kind kind() const { return m_kind; }
    // Points at the offending value, the missing key included for keyNotFound.
    const CodingPath &codingPath() const { return m_codingPath; }
    QString path() const { return formatPath(m_codingPath); }
    const QString &debugDescription() const { return m_debugDescription; }
    // "Type mismatch at results[2].id: Expected to decode integer but found a string instead."
    const char *what() const noexcept override { return m_what.constData(); }

    static QString kindName(Kind kind);

private:
    Kind m_kind;
    CodingPath m_codingPath;
    QString m_debugDescription;
    QByteArray m_what;
};

// A value that cannot be written: a non-finite number, an invalid date, an enum value missing
// from its table. It means a bug in the caller, not bad input.
class EncodingError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The key conversions of the options, exposed for the clients that map their own snake_case
// objects.
QString convertFromSnakeCase(QStringView key);
QString convertToSnakeCase(QStringView key);

// ISO 8601 internet date-time ("2024-03-01T09:30:00Z"). Reading takes "Z" or a "+hh:mm" offset;
// with `fractionalSeconds` a fraction of one or more digits is required (kept to the
// millisecond), without it a fraction is refused. Writing takes a valid date and writes it in
// UTC, with exactly three digits of fraction when asked for.
std::optional<QDateTime> parseIso8601(QStringView text, bool fractionalSeconds);
QString formatIso8601(const QDateTime &dateTime, bool fractionalSeconds);

namespace detail {
struct PathNode;
template<class T>
inline constexpr bool isOptional = false;
template<class T>
inline constexpr bool isOptional<std::optional<T>> = true;
} // namespace detail

// A JSON value being read, with its coding path and the reading options. Cheap to copy.
class Value
{
public:
    Value() = default;
    explicit Value(QJsonValue raw, const DecodeOptions &options = {});

    const QJsonValue &raw() const { return m_raw; }
    bool isNull() const { return m_raw.isNull() || m_raw.isUndefined(); }
    const DecodeOptions &options() const { return m_options; }
    CodingPath codingPath() const;
    QString path() const { return formatPath(codingPath()); }

    // This value as T. Throws DecodingError.
    template<class T>
    T as() const;

    // --- objects (each throws a type mismatch when this is not an object, value not found when
    // it is null); keys are field names, matched after the key conversion of the options.

    // The required field `key` as T: key not found when missing, value not found when null.
    // For T = std::optional<U> it is getIfPresent<U>().
    template<class T>
    T get(QStringView key) const;
    // Absent or null gives nullopt; a present value of the wrong type still fails.
    template<class T>
    std::optional<T> getIfPresent(QStringView key) const;
    // Any failure (absent, null, wrong type, invalid) gives nullopt: for tolerant fields.
    template<class T>
    std::optional<T> tryGet(QStringView key) const;

    bool contains(QStringView key) const; // present, null included
    Value at(QStringView key) const; // present (may be null), else key not found
    std::optional<Value> find(QStringView key) const; // present (may be null), else nullopt
    QStringList keys() const; // the keys as matching sees them, converted
    // Every member with its key exactly as written (no conversion): for maps keyed by data.
    QList<std::pair<QString, Value>> members() const;

    // --- arrays: each element carries its index in the path. Throws a type mismatch when this
    // is not an array, value not found when it is null.
    QList<Value> elements() const;

    // --- errors at this value's path, to be thrown by the caller:
    //     throw value.dataCorrupted(u"Unknown media kind"_s);
    DecodingError dataCorrupted(const QString &description) const;
    DecodingError dataCorrupted(QStringView key, const QString &description) const;
    DecodingError typeMismatch(const QString &expectedType) const;
    DecodingError valueNotFound(const QString &expectedType) const;

private:
    Value(QJsonValue raw, const DecodeOptions &options,
          std::shared_ptr<const detail::PathNode> path);
    Value child(const QJsonValue &raw, CodingKey key) const;
    const QJsonObject &fields() const; // throws unless this is an object

    QJsonValue m_raw;
    QJsonObject m_fields; // the object's members under their converted keys
    DecodeOptions m_options;
    std::shared_ptr<const detail::PathNode> m_path;
};

// Writes one JSON object. Keys are field names, converted by the options' key strategy.
class ObjectBuilder
{
public:
    explicit ObjectBuilder(const EncodeOptions &options = {})
        : m_options(options)
    { }

    // Writes `value` under `key`; an empty std::optional is left out (never written as null).
    template<class T>
    ObjectBuilder &add(QStringView key, const T &value);
    ObjectBuilder &addRaw(QStringView key, const QJsonValue &value);

    const EncodeOptions &options() const { return m_options; }
    const QJsonObject &object() const { return m_object; }

private:
    EncodeOptions m_options;
    QJsonObject m_object;
};

// --- enumerations with raw values

template<class E, class R>
struct RawValue
{
    E value;
    R raw;
};
template<class E>
RawValue(E, const char16_t *) -> RawValue<E, std::u16string_view>;
template<class E>
RawValue(E, int) -> RawValue<E, qint64>;

template<class E>
concept RawValueEnum = std::is_enum_v<E> && requires(E e)
{
    jsonRawValues(e);
};
template<class E>
concept StringRawValueEnum =
    RawValueEnum<E> && std::is_same_v<decltype(jsonRawValues(E {})[0].raw), std::u16string_view>;

// The raw value of `value`: QString for a string table, qint64 for an integer table.
template<RawValueEnum E>
auto rawValue(E value);
// The case with this raw value, or nullopt.
template<RawValueEnum E>
std::optional<E> fromRawValue(QStringView raw) requires StringRawValueEnum<E>;
template<RawValueEnum E>
std::optional<E> fromRawValue(qint64 raw) requires(!StringRawValueEnum<E>);

// --- reading: built-in types. Records add their own overload next to the record.

void fromJson(const Value &value, QString &out);
void fromJson(const Value &value, bool &out);
void fromJson(const Value &value, int &out);
void fromJson(const Value &value, qint64 &out);
void fromJson(const Value &value, double &out);
void fromJson(const Value &value, QUrl &out);
void fromJson(const Value &value, QDateTime &out);
void fromJson(const Value &value, QUuid &out);
void fromJson(const Value &value, QByteArray &out);
void fromJson(const Value &value, QJsonValue &out);
void fromJson(const Value &value, QJsonObject &out);
void fromJson(const Value &value, QJsonArray &out);
inline void fromJson(const Value &value, Value &out)
{
    out = value;
}
template<class T>
void fromJson(const Value &value, std::optional<T> &out);
template<class T>
void fromJson(const Value &value, QList<T> &out);
template<class T>
void fromJson(const Value &value, QMap<QString, T> &out);
template<class T>
void fromJson(const Value &value, QHash<QString, T> &out);
template<RawValueEnum E>
void fromJson(const Value &value, E &out);

// --- writing: built-in types

QJsonValue toJson(const QString &value, const EncodeOptions &options);
QJsonValue toJson(bool value, const EncodeOptions &options);
QJsonValue toJson(int value, const EncodeOptions &options);
QJsonValue toJson(qint64 value, const EncodeOptions &options);
QJsonValue toJson(double value, const EncodeOptions &options);
QJsonValue toJson(const QUrl &value, const EncodeOptions &options);
QJsonValue toJson(const QDateTime &value, const EncodeOptions &options);
QJsonValue toJson(const QUuid &value, const EncodeOptions &options);
QJsonValue toJson(const QByteArray &value, const EncodeOptions &options);
QJsonValue toJson(const QJsonValue &value, const EncodeOptions &options);
QJsonValue toJson(const QJsonObject &value, const EncodeOptions &options);
QJsonValue toJson(const QJsonArray &value, const EncodeOptions &options);
template<class T>
QJsonValue toJson(const std::optional<T> &value, const EncodeOptions &options);
template<class T>
QJsonValue toJson(const QList<T> &value, const EncodeOptions &options);
template<class T>
QJsonValue toJson(const QMap<QString, T> &value, const EncodeOptions &options);
template<class T>
QJsonValue toJson(const QHash<QString, T> &value, const EncodeOptions &options);
template<RawValueEnum E>
QJsonValue toJson(E value, const EncodeOptions &options);

// --- documents

// Parses `data` (an object, an array or a single value); text that is not JSON fails as data
// corrupted at the top level.
Value parse(const QByteArray &data, const DecodeOptions &options = {});

template<class T>
T decode(const QByteArray &data, const DecodeOptions &options = {})
{
    return parse(data, options).template as<T>();
}

// Compact UTF-8 JSON of a single value of any kind.
QByteArray serialize(const QJsonValue &value);

template<class T>
QByteArray encode(const T &value, const EncodeOptions &options = {})
{
    return serialize(toJson(value, options));
}

// ===== implementation of the templates above

namespace detail {
[[noreturn]] void throwUnknownRawValue(const Value &value, const QString &raw);
[[noreturn]] void throwUnknownEnumValue(qint64 value);
QString readRawString(const Value &value);
qint64 readRawInteger(const Value &value);
} // namespace detail

template<class T>
T Value::as() const
{
    if constexpr (detail::isOptional<T>) {
        if (isNull())
            return std::nullopt;
        return as<typename T::value_type>();
    } else {
        T out {};
        fromJson(*this, out);
        return out;
    }
}

template<class T>
T Value::get(QStringView key) const
{
    if constexpr (detail::isOptional<T>)
        return getIfPresent<typename T::value_type>(key);
    else
        return at(key).as<T>();
}

template<class T>
std::optional<T> Value::getIfPresent(QStringView key) const
{
    const std::optional<Value> child = find(key);
    if (!child || child->isNull())
        return std::nullopt;
    return child->as<T>();
}

template<class T>
std::optional<T> Value::tryGet(QStringView key) const
{
    try {
        return getIfPresent<T>(key);
    } catch (const DecodingError &) {
        return std::nullopt;
    }
}

template<class T>
ObjectBuilder &ObjectBuilder::add(QStringView key, const T &value)
{
    if constexpr (detail::isOptional<T>) {
        if (value)
            addRaw(key, toJson(*value, m_options));
    } else {
        addRaw(key, toJson(value, m_options));
    }
    return *this;
}

template<RawValueEnum E>
auto rawValue(E value)
{
    for (const auto &entry : jsonRawValues(value)) {
        if (entry.value == value) {
            if constexpr (StringRawValueEnum<E>)
                return QStringView(entry.raw).toString();
            else
                return entry.raw;
        }
    }
    detail::throwUnknownEnumValue(static_cast<qint64>(value));
}

template<RawValueEnum E>
std::optional<E> fromRawValue(QStringView raw) requires StringRawValueEnum<E>
{
    for (const auto &entry : jsonRawValues(E {})) {
        if (QStringView(entry.raw) == raw)
            return entry.value;
    }
    return std::nullopt;
}

template<RawValueEnum E>
std::optional<E> fromRawValue(qint64 raw) requires(!StringRawValueEnum<E>)
{
    for (const auto &entry : jsonRawValues(E {})) {
        if (entry.raw == raw)
            return entry.value;
    }
    return std::nullopt;
}

template<class T>
void fromJson(const Value &value, std::optional<T> &out)
{
    out = value.as<std::optional<T>>();
}

template<class T>
void fromJson(const Value &value, QList<T> &out)
{
    const QList<Value> elements = value.elements();
    out.clear();
    out.reserve(elements.size());
    for (const Value &element : elements)
        out.append(element.as<T>());
}

namespace detail {
template<class Map>
void readMap(const Value &value, Map &out)
{
    out.clear();
    for (const auto &[key, member] : value.members())
        out.insert(key, member.template as<typename Map::mapped_type>());
}

template<class Map>
QJsonValue writeMap(const Map &value, const EncodeOptions &options)
{
    // Map keys are data, not field names: no key conversion.
    QJsonObject object;
    for (auto it = value.cbegin(); it != value.cend(); ++it)
        object.insert(it.key(), toJson(it.value(), options));
    return object;
}
} // namespace detail

template<class T>
void fromJson(const Value &value, QMap<QString, T> &out)
{
    detail::readMap(value, out);
}

template<class T>
void fromJson(const Value &value, QHash<QString, T> &out)
{
    detail::readMap(value, out);
}

template<RawValueEnum E>
void fromJson(const Value &value, E &out)
{
    std::optional<E> found;
    if constexpr (StringRawValueEnum<E>) {
        const QString raw = detail::readRawString(value);
        found = fromRawValue<E>(raw);
        if (!found)
            detail::throwUnknownRawValue(value, raw);
    } else {
        const qint64 raw = detail::readRawInteger(value);
        found = fromRawValue<E>(raw);
        if (!found)
            detail::throwUnknownRawValue(value, QString::number(raw));
    }
    out = *found;
}

template<class T>
QJsonValue toJson(const std::optional<T> &value, const EncodeOptions &options)
{
    // Only inside arrays and maps: a record's builder leaves an empty optional out.
    return value ? toJson(*value, options) : QJsonValue(QJsonValue::Null);
}

template<class T>
QJsonValue toJson(const QList<T> &value, const EncodeOptions &options)
{
    QJsonArray array;
    for (const T &element : value)
        array.append(toJson(element, options));
    return array;
}

template<class T>
QJsonValue toJson(const QMap<QString, T> &value, const EncodeOptions &options)
{
    return detail::writeMap(value, options);
}

template<class T>
QJsonValue toJson(const QHash<QString, T> &value, const EncodeOptions &options)
{
    return detail::writeMap(value, options);
}

template<RawValueEnum E>
QJsonValue toJson(E value, const EncodeOptions &)
{
    return QJsonValue(rawValue(value));
}

} // namespace kivora::json
