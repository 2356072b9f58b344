#include "core/Json.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QUrl>
#include <QUuid>

#include <cmath>
#include <limits>

using namespace Qt::Literals::StringLiterals;

namespace kivora::json {

namespace detail {
struct PathNode
{
    std::shared_ptr<const PathNode> parent;
    CodingKey key;
};
} // namespace detail

namespace {

// 2001-01-01T00:00:00Z in milliseconds since 1970.
constexpr qint64 referenceDateMSecs = 978307200000LL;
// The widest span of time we accept from a number of seconds: ±100 million days, as JavaScript
// dates do. It keeps the conversion to milliseconds far away from integer overflow.
constexpr double maxDateMSecs = 8.64e15;

QString describe(const QJsonValue &raw)
{
    switch (raw.type()) {
    case QJsonValue::Null:
        return u"null"_s;
    case QJsonValue::Bool:
        return u"a boolean"_s;
    case QJsonValue::Double:
        return u"a number"_s;
    case QJsonValue::String:
        return u"a string"_s;
    case QJsonValue::Array:
        return u"an array"_s;
    case QJsonValue::Object:
        return u"a dictionary"_s;
    case QJsonValue::Undefined:
        break;
    }
    return u"nothing"_s;
}

void expectType(const Value &value, QJsonValue::Type type, const QString &label)
{
    if (value.isNull())
        throw value.valueNotFound(label);
    if (value.raw().type() != type)
        throw value.typeMismatch(label);
}

QString numberText(const QJsonValue &raw)
{
    const qint64 low = raw.toInteger(std::numeric_limits<qint64>::min());
    if (low == raw.toInteger(std::numeric_limits<qint64>::max()))
        return QString::number(low);
    return QString::number(raw.toDouble(), 'g', QLocale::FloatingPointShortest);
}

qint64 readInteger(const Value &value, qint64 min, qint64 max, const QString &width)
{
    expectType(value, QJsonValue::Double, u"integer"_s);
    // toInteger() answers only for a number that is integral and fits a qint64; asking with two
    // different fallbacks tells that apart from the fallback itself. Integers that fit are kept
    // exactly by the parser, also beyond 2^53.
    const qint64 low = value.raw().toInteger(std::numeric_limits<qint64>::min());
    const qint64 high = value.raw().toInteger(std::numeric_limits<qint64>::max());
    if (low != high || low < min || low > max) {
        throw value.dataCorrupted(
            u"Number %1 does not fit in %2."_s.arg(numberText(value.raw()), width));
    }
    return low;
}

QString readString(const Value &value, const QString &label)
{
    expectType(value, QJsonValue::String, label);
    return value.raw().toString();
}

bool isCanonicalUuid(QStringView text)
{
    if (text.size() != 36)
        return false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (c != u'-')
                return false;
        } else if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f')
                     || (c >= u'A' && c <= u'F'))) {
            return false;
        }
    }
    return true;
}

// Reads `count` ASCII digits at `pos`, or -1.
int digits(QStringView text, qsizetype pos, int count)
{
    if (pos + count > text.size())
        return -1;
    int result = 0;
    for (int i = 0; i < count; ++i) {
        const char16_t c = text[pos + i].unicode();
        if (c < u'0' || c > u'9')
            return -1;
        result = result * 10 + (c - u'0');
    }
    return result;
}

bool charAt(QStringView text, qsizetype pos, char16_t expected)
{
    return pos < text.size() && text[pos] == expected;
}

// Upper-cases the first character (a whole surrogate pair) and lower-cases the rest.
QString capitalized(QStringView word)
{
    const qsizetype head = word.size() > 1 && word[0].isHighSurrogate() ? 2 : 1;
    return word.first(head).toString().toUpper() + word.sliced(head).toString().toLower();
}

} // namespace

QString formatPath(const CodingPath &path)
{
    QString text;
    for (const CodingKey &key : path) {
        if (key.intValue) {
            text += u'[' + key.stringValue + u']';
        } else {
            if (!text.isEmpty())
                text += u'.';
            text += key.stringValue;
        }
    }
    return text;
}

// ----- errors

DecodingError::DecodingError(Kind kind, CodingPath codingPath, QString debugDescription)
    : m_kind(kind)
    , m_codingPath(std::move(codingPath))
    , m_debugDescription(std::move(debugDescription))
{
    QString text = kindName(m_kind);
    const QString where = formatPath(m_codingPath);
    if (!where.isEmpty())
        text += u" at "_s + where;
    text += u": "_s + m_debugDescription;
    m_what = text.toUtf8();
}

QString DecodingError::kindName(Kind kind)
{
    switch (kind) {
    case Kind::keyNotFound:
        return u"Key not found"_s;
    case Kind::typeMismatch:
        return u"Type mismatch"_s;
    case Kind::valueNotFound:
        return u"Value not found"_s;
    case Kind::dataCorrupted:
        break;
    }
    return u"Data corrupted"_s;
}

namespace detail {

void throwUnknownRawValue(const Value &value, const QString &raw)
{
    throw value.dataCorrupted(
        u"Cannot initialize enumeration from invalid raw value %1."_s.arg(raw));
}

void throwUnknownEnumValue(qint64 value)
{
    throw EncodingError("Enumeration value " + std::to_string(value) + " has no raw value");
}

QString readRawString(const Value &value)
{
    return readString(value, u"string"_s);
}

qint64 readRawInteger(const Value &value)
{
    return readInteger(value, std::numeric_limits<qint64>::min(),
                       std::numeric_limits<qint64>::max(), u"a 64-bit integer"_s);
}

} // namespace detail

// ----- key conversion

QString convertFromSnakeCase(QStringView key)
{
    qsizetype first = 0;
    while (first < key.size() && key[first] == u'_')
        ++first;
    if (first == key.size())
        return key.toString();
    qsizetype last = key.size() - 1;
    while (last > first && key[last] == u'_')
        --last;

    const QStringView core = key.sliced(first, last - first + 1);
    const QList<QStringView> words = core.split(u'_', Qt::SkipEmptyParts);
    if (words.size() == 1)
        return key.toString(); // no inner underscore: maybe camelCase already, keep it
    QString joined = words.first().toString().toLower();
    for (qsizetype i = 1; i < words.size(); ++i)
        joined += capitalized(words[i]);
    return key.first(first).toString() + joined + key.sliced(last + 1).toString();
}

QString convertToSnakeCase(QStringView key)
{
    if (key.isEmpty())
        return QString();
    // Words end where a lower-case letter is followed by an upper-case one, and a run of
    // capitals is a word of its own up to the capital that starts the next word:
    // "myURLProperty" -> my, URL, Property. The first character always belongs to the first word.
    const auto findFrom = [key](qsizetype from, bool (QChar::*test)() const) -> qsizetype {
        for (qsizetype i = from; i < key.size(); ++i) {
            if ((key[i].*test)())
                return i;
        }
        return -1;
    };
    QList<QStringView> words;
    qsizetype wordStart = 0;
    qsizetype searchFrom = 1;
    while (true) {
        const qsizetype upper = findFrom(searchFrom, &QChar::isUpper);
        if (upper < 0)
            break;
        words.append(key.sliced(wordStart, upper - wordStart));
        const qsizetype lower = findFrom(upper, &QChar::isLower);
        if (lower < 0) {
            wordStart = upper;
            break;
        }
        if (lower == upper + 1) {
            wordStart = upper;
        } else {
            words.append(key.sliced(upper, lower - 1 - upper));
            wordStart = lower - 1;
        }
        searchFrom = lower + 1;
    }
    words.append(key.sliced(wordStart));

    QString result;
    for (const QStringView word : words) {
        if (!result.isEmpty())
            result += u'_';
        result += word.toString().toLower();
    }
    return result;
}

// ----- ISO 8601

std::optional<QDateTime> parseIso8601(QStringView text, bool fractionalSeconds)
{
    // yyyy-MM-ddTHH:mm:ss[.f...](Z|+hh:mm|-hh:mm)
    const int year = digits(text, 0, 4);
    const int month = digits(text, 5, 2);
    const int day = digits(text, 8, 2);
    const int hour = digits(text, 11, 2);
    const int minute = digits(text, 14, 2);
    const int second = digits(text, 17, 2);
    if (year < 0 || month < 0 || day < 0 || hour < 0 || minute < 0 || second < 0
        || !charAt(text, 4, u'-') || !charAt(text, 7, u'-') || !charAt(text, 10, u'T')
        || !charAt(text, 13, u':') || !charAt(text, 16, u':')) {
        return std::nullopt;
    }
    qsizetype pos = 19;
    int millis = 0;
    if (charAt(text, pos, u'.')) {
        if (!fractionalSeconds)
            return std::nullopt;
        ++pos;
        const qsizetype start = pos;
        while (pos < text.size() && text[pos].unicode() >= u'0' && text[pos].unicode() <= u'9') {
            if (pos - start < 3)
                millis = millis * 10 + (text[pos].unicode() - u'0');
            ++pos;
        }
        if (pos == start)
            return std::nullopt;
        for (qsizetype n = pos - start; n < 3; ++n)
            millis *= 10;
    } else if (fractionalSeconds) {
        return std::nullopt;
    }

    int offsetSeconds = 0;
    if (charAt(text, pos, u'Z')) {
        ++pos;
    } else if (charAt(text, pos, u'+') || charAt(text, pos, u'-')) {
        const int sign = text[pos] == u'-' ? -1 : 1;
        const int offsetHours = digits(text, pos + 1, 2);
        const int offsetMinutes = digits(text, pos + 4, 2);
        if (offsetHours < 0 || offsetHours > 23 || !charAt(text, pos + 3, u':') || offsetMinutes < 0
            || offsetMinutes > 59) {
            return std::nullopt;
        }
        offsetSeconds = sign * (offsetHours * 3600 + offsetMinutes * 60);
        pos += 6;
    } else {
        return std::nullopt;
    }
    if (pos != text.size())
        return std::nullopt;

    const QDate date(year, month, day);
    const QTime time(hour, minute, second, millis);
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    return QDateTime(date, time, Qt::OffsetFromUTC, offsetSeconds).toUTC();
}

QString formatIso8601(const QDateTime &dateTime, bool fractionalSeconds)
{
    const QDateTime utc = dateTime.toUTC();
    const QDate date = utc.date();
    const QTime time = utc.time();
    QString text = QString::asprintf("%04d-%02d-%02dT%02d:%02d:%02d", date.year(), date.month(),
                                     date.day(), time.hour(), time.minute(), time.second());
    if (fractionalSeconds)
        text += QString::asprintf(".%03d", time.msec());
    return text + u'Z';
}

// ----- Value

Value::Value(QJsonValue raw, const DecodeOptions &options)
    : Value(std::move(raw), options, nullptr)
{ }

Value::Value(QJsonValue raw, const DecodeOptions &options,
             std::shared_ptr<const detail::PathNode> path)
    : m_raw(std::move(raw))
    , m_options(options)
    , m_path(std::move(path))
{
    if (!m_raw.isObject())
        return;
    const QJsonObject object = m_raw.toObject();
    if (m_options.keys == KeyDecoding::useDefaultKeys) {
        m_fields = object;
        return;
    }
    // Keys are converted before matching, so "job_id" and "jobId" both fill `jobId`. When two
    // keys convert to the same name the JSON leaves the choice open; QJsonObject keeps its keys
    // sorted, so the one that sorts first wins, the same every time.
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        const QString converted = convertFromSnakeCase(it.key());
        if (!m_fields.contains(converted))
            m_fields.insert(converted, it.value());
    }
}

CodingPath Value::codingPath() const
{
    CodingPath path;
    for (const detail::PathNode *node = m_path.get(); node; node = node->parent.get())
        path.prepend(node->key);
    return path;
}

Value Value::child(const QJsonValue &raw, CodingKey key) const
{
    return Value(
        raw, m_options,
        std::make_shared<const detail::PathNode>(detail::PathNode {m_path, std::move(key)}));
}

const QJsonObject &Value::fields() const
{
    expectType(*this, QJsonValue::Object, u"dictionary"_s);
    return m_fields;
}

bool Value::contains(QStringView key) const
{
    return fields().contains(key);
}

std::optional<Value> Value::find(QStringView key) const
{
    const QJsonObject &object = fields();
    const auto it = object.constFind(key);
    if (it == object.constEnd())
        return std::nullopt;
    return child(it.value(), CodingKey::key(key.toString()));
}

Value Value::at(QStringView key) const
{
    if (std::optional<Value> found = find(key))
        return *std::move(found);
    QString description = u"No value associated with key \"%1\""_s.arg(key);
    if (m_options.keys == KeyDecoding::convertFromSnakeCase) {
        const QString snake = convertToSnakeCase(key);
        if (snake != key)
            description += u" (\"%1\")"_s.arg(snake);
    }
    CodingPath path = codingPath();
    path.append(CodingKey::key(key.toString()));
    throw DecodingError(DecodingError::Kind::keyNotFound, std::move(path), description + u'.');
}

QStringList Value::keys() const
{
    return fields().keys();
}

QList<std::pair<QString, Value>> Value::members() const
{
    fields(); // type check
    const QJsonObject object = m_raw.toObject();
    QList<std::pair<QString, Value>> result;
    result.reserve(object.size());
    for (auto it = object.constBegin(); it != object.constEnd(); ++it)
        result.append({it.key(), child(it.value(), CodingKey::key(it.key()))});
    return result;
}

QList<Value> Value::elements() const
{
    expectType(*this, QJsonValue::Array, u"array"_s);
    const QJsonArray array = m_raw.toArray();
    QList<Value> result;
    result.reserve(array.size());
    for (qsizetype i = 0; i < array.size(); ++i)
        result.append(child(array.at(i), CodingKey::index(i)));
    return result;
}

DecodingError Value::dataCorrupted(const QString &description) const
{
    return DecodingError(DecodingError::Kind::dataCorrupted, codingPath(), description);
}

DecodingError Value::dataCorrupted(QStringView key, const QString &description) const
{
    CodingPath path = codingPath();
    path.append(CodingKey::key(key.toString()));
    return DecodingError(DecodingError::Kind::dataCorrupted, std::move(path), description);
}

DecodingError Value::typeMismatch(const QString &expectedType) const
{
    return DecodingError(
        DecodingError::Kind::typeMismatch, codingPath(),
        u"Expected to decode %1 but found %2 instead."_s.arg(expectedType, describe(m_raw)));
}

DecodingError Value::valueNotFound(const QString &expectedType) const
{
    return DecodingError(DecodingError::Kind::valueNotFound, codingPath(),
                         u"Expected %1 value but found null instead."_s.arg(expectedType));
}

// ----- ObjectBuilder

ObjectBuilder &ObjectBuilder::addRaw(QStringView key, const QJsonValue &value)
{
    if (m_options.keys == KeyEncoding::convertToSnakeCase)
        m_object.insert(convertToSnakeCase(key), value);
    else
        m_object.insert(key, value);
    return *this;
}

// ----- reading built-in types

void fromJson(const Value &value, QString &out)
{
    out = readString(value, u"string"_s);
}

void fromJson(const Value &value, bool &out)
{
    expectType(value, QJsonValue::Bool, u"bool"_s);
    out = value.raw().toBool();
}

void fromJson(const Value &value, int &out)
{
    out = static_cast<int>(readInteger(value, std::numeric_limits<int>::min(),
                                       std::numeric_limits<int>::max(), u"a 32-bit integer"_s));
}

void fromJson(const Value &value, qint64 &out)
{
    out = detail::readRawInteger(value);
}

void fromJson(const Value &value, double &out)
{
    expectType(value, QJsonValue::Double, u"number"_s);
    out = value.raw().toDouble();
}

void fromJson(const Value &value, QUrl &out)
{
    const QString text = readString(value, u"URL"_s);
    QUrl url(text, QUrl::StrictMode);
    if (text.isEmpty() || !url.isValid())
        throw value.dataCorrupted(u"Invalid URL string."_s);
    out = std::move(url);
}

void fromJson(const Value &value, QDateTime &out)
{
    const DateStrategy strategy = value.options().dates;
    if (strategy == DateStrategy::iso8601
        || strategy == DateStrategy::iso8601WithFractionalSeconds) {
        const QString text = readString(value, u"date"_s);
        std::optional<QDateTime> date =
            parseIso8601(text, strategy == DateStrategy::iso8601WithFractionalSeconds);
        if (!date)
            throw value.dataCorrupted(u"Expected date string to be ISO8601-formatted."_s);
        out = *std::move(date);
        return;
    }
    expectType(value, QJsonValue::Double, u"date"_s);
    const double msecs = value.raw().toDouble() * 1000.0;
    if (!std::isfinite(msecs) || std::abs(msecs) > maxDateMSecs)
        throw value.dataCorrupted(u"Date is out of range."_s);
    // Rounding to whole milliseconds (QDateTime's resolution) makes a written date read back
    // exactly.
    const qint64 offset = strategy == DateStrategy::secondsSince2001 ? referenceDateMSecs : 0;
    out = QDateTime::fromMSecsSinceEpoch(std::llround(msecs) + offset, Qt::UTC);
}

void fromJson(const Value &value, QUuid &out)
{
    const QString text = readString(value, u"UUID"_s);
    if (!isCanonicalUuid(text))
        throw value.dataCorrupted(u"Attempted to decode UUID from invalid UUID string."_s);
    out = QUuid::fromString(text);
}

void fromJson(const Value &value, QByteArray &out)
{
    const QString text = readString(value, u"Base64 data"_s);
    // Padding is required, as the writer always adds it.
    auto result =
        QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (text.size() % 4 != 0 || !result)
        throw value.dataCorrupted(u"Encountered Data is not valid Base64."_s);
    out = std::move(result.decoded);
}

void fromJson(const Value &value, QJsonValue &out)
{
    out = value.raw();
}

void fromJson(const Value &value, QJsonObject &out)
{
    expectType(value, QJsonValue::Object, u"dictionary"_s);
    out = value.raw().toObject();
}

void fromJson(const Value &value, QJsonArray &out)
{
    expectType(value, QJsonValue::Array, u"array"_s);
    out = value.raw().toArray();
}

// ----- writing built-in types

QJsonValue toJson(const QString &value, const EncodeOptions &)
{
    return value;
}

QJsonValue toJson(bool value, const EncodeOptions &)
{
    return value;
}

QJsonValue toJson(int value, const EncodeOptions &)
{
    return value;
}

QJsonValue toJson(qint64 value, const EncodeOptions &)
{
    return value;
}

QJsonValue toJson(double value, const EncodeOptions &)
{
    // QJsonDocument would write null, which no reader of the field accepts.
    if (!std::isfinite(value))
        throw EncodingError("Cannot write a non-finite number as JSON");
    return value;
}

QJsonValue toJson(const QUrl &value, const EncodeOptions &)
{
    if (value.isEmpty() || !value.isValid())
        throw EncodingError("Cannot write an empty or invalid URL as JSON");
    return value.toString(QUrl::FullyEncoded);
}

QJsonValue toJson(const QDateTime &value, const EncodeOptions &options)
{
    if (!value.isValid())
        throw EncodingError("Cannot write an invalid date as JSON");
    switch (options.dates) {
    case DateStrategy::secondsSince2001:
        return double(value.toMSecsSinceEpoch() - referenceDateMSecs) / 1000.0;
    case DateStrategy::secondsSince1970:
        return double(value.toMSecsSinceEpoch()) / 1000.0;
    case DateStrategy::iso8601:
        return formatIso8601(value, false);
    case DateStrategy::iso8601WithFractionalSeconds:
        break;
    }
    return formatIso8601(value, true);
}

QJsonValue toJson(const QUuid &value, const EncodeOptions &)
{
    return value.toString(QUuid::WithoutBraces).toUpper();
}

QJsonValue toJson(const QByteArray &value, const EncodeOptions &)
{
    return QString::fromLatin1(value.toBase64());
}

QJsonValue toJson(const QJsonValue &value, const EncodeOptions &)
{
    return value;
}

QJsonValue toJson(const QJsonObject &value, const EncodeOptions &)
{
    return value;
}

QJsonValue toJson(const QJsonArray &value, const EncodeOptions &)
{
    return value;
}

// ----- documents

Value parse(const QByteArray &data, const DecodeOptions &options)
{
    QJsonParseError error {};
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    if (error.error == QJsonParseError::NoError)
        return Value(document.isArray() ? QJsonValue(document.array())
                                        : QJsonValue(document.object()),
                     options);

    // A lone value ("2019", "\"text\"") is JSON too, but QJsonDocument takes only an object or
    // an array at the top: read it as the one element of an array.
    const QByteArray trimmed = data.trimmed();
    if (!trimmed.isEmpty() && !trimmed.startsWith('{') && !trimmed.startsWith('[')) {
        QJsonParseError wrappedError {};
        const QJsonDocument wrapped = QJsonDocument::fromJson('[' + trimmed + ']', &wrappedError);
        if (wrappedError.error == QJsonParseError::NoError && wrapped.array().size() == 1)
            return Value(wrapped.array().first(), options);
    }
    throw DecodingError(DecodingError::Kind::dataCorrupted, {},
                        u"The given data was not valid JSON (%1 at offset %2)."_s.arg(
                            error.errorString(), QString::number(error.offset)));
}

QByteArray serialize(const QJsonValue &value)
{
    if (value.isObject())
        return QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    if (value.isArray())
        return QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
    // A lone value: write it as the one element of an array and drop the brackets.
    const QByteArray wrapped = QJsonDocument(QJsonArray {value}).toJson(QJsonDocument::Compact);
    return wrapped.sliced(1, wrapped.size() - 2);
}

} // namespace kivora::json
