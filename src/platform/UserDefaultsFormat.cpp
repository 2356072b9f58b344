#include "platform/UserDefaultsFormat.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <limits>

using namespace Qt::Literals::StringLiterals;

namespace kivora::platform::UserDefaultsFormat {

namespace {

constexpr int kFormat = 1;

const QString kBool = u"bool"_s;
const QString kInteger = u"integer"_s;
const QString kDouble = u"double"_s;
const QString kString = u"string"_s;
const QString kData = u"data"_s;
const QString kDate = u"date"_s;
const QString kStringList = u"stringList"_s;
const QString kDictionary = u"dictionary"_s;
const QString kArray = u"array"_s;

QJsonObject tagged(const QString &type, const QJsonValue &value)
{
    return QJsonObject {{u"type"_s, type}, {u"value"_s, value}};
}

QJsonValue encodeValue(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
        return tagged(kBool, value.toBool());
    case QMetaType::LongLong:
        return tagged(kInteger, value.toLongLong());
    case QMetaType::Double:
        return tagged(kDouble, value.toDouble());
    case QMetaType::QString:
        return tagged(kString, value.toString());
    case QMetaType::QByteArray:
        return tagged(kData, QString::fromLatin1(value.toByteArray().toBase64()));
    case QMetaType::QDateTime:
        return tagged(kDate, value.toDateTime().toUTC().toString(Qt::ISODateWithMs));
    case QMetaType::QStringList:
        return tagged(kStringList, QJsonArray::fromStringList(value.toStringList()));
    case QMetaType::QVariantMap: {
        QJsonObject object;
        const QVariantMap map = value.toMap();
        for (auto it = map.begin(); it != map.end(); ++it)
            object.insert(it.key(), encodeValue(it.value()));
        return tagged(kDictionary, object);
    }
    case QMetaType::QVariantList: {
        QJsonArray array;
        for (const QVariant &element : value.toList())
            array.append(encodeValue(element));
        return tagged(kArray, array);
    }
    default:
        // normalized() lets nothing else in.
        Q_UNREACHABLE();
        return {};
    }
}

std::optional<QVariant> decodeValue(const QJsonValue &json, const QString &path, QString *error)
{
    const auto fail = [&](const QString &what) -> std::optional<QVariant> {
        *error = path + u": "_s + what;
        return std::nullopt;
    };
    if (!json.isObject())
        return fail(u"not a tagged value"_s);
    const QJsonObject object = json.toObject();
    const QString type = object.value(u"type"_s).toString();
    const QJsonValue value = object.value(u"value"_s);

    if (type == kBool) {
        if (!value.isBool())
            return fail(u"bool without a boolean"_s);
        return QVariant(value.toBool());
    }
    if (type == kInteger) {
        const QVariant number = value.toVariant();
        if (number.typeId() != QMetaType::LongLong)
            return fail(u"integer without a whole number"_s);
        return QVariant(number.toLongLong());
    }
    if (type == kDouble) {
        if (!value.isDouble())
            return fail(u"double without a number"_s);
        return QVariant(value.toDouble());
    }
    if (type == kString) {
        if (!value.isString())
            return fail(u"string without a text"_s);
        return QVariant(value.toString());
    }
    if (type == kData) {
        const auto decoded = QByteArray::fromBase64Encoding(
            value.toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (!value.isString() || !decoded)
            return fail(u"data without valid Base64 text"_s);
        return QVariant(*decoded);
    }
    if (type == kDate) {
        const QDateTime date = QDateTime::fromString(value.toString(), Qt::ISODateWithMs);
        if (!value.isString() || !date.isValid())
            return fail(u"date without a valid ISO 8601 time"_s);
        return QVariant(date.toUTC());
    }
    if (type == kStringList) {
        if (!value.isArray())
            return fail(u"string list without an array"_s);
        QStringList list;
        for (const QJsonValue &element : value.toArray()) {
            if (!element.isString())
                return fail(u"string list holding a non-text"_s);
            list.append(element.toString());
        }
        return QVariant(list);
    }
    if (type == kDictionary) {
        if (!value.isObject())
            return fail(u"dictionary without an object"_s);
        QVariantMap map;
        const QJsonObject members = value.toObject();
        for (auto it = members.begin(); it != members.end(); ++it) {
            const auto member = decodeValue(it.value(), path + u'.' + it.key(), error);
            if (!member)
                return std::nullopt;
            map.insert(it.key(), *member);
        }
        return QVariant(map);
    }
    if (type == kArray) {
        if (!value.isArray())
            return fail(u"array without an array"_s);
        QVariantList list;
        const QJsonArray elements = value.toArray();
        for (qsizetype i = 0; i < elements.size(); ++i) {
            const auto element =
                decodeValue(elements.at(i), path + u'[' + QString::number(i) + u']', error);
            if (!element)
                return std::nullopt;
            list.append(*element);
        }
        return QVariant(list);
    }
    return fail(u"unknown type \""_s + type + u'"');
}

} // namespace

std::optional<QVariant> normalized(const QVariant &value, QString *problem)
{
    const auto refuse = [&](const QString &why) -> std::optional<QVariant> {
        *problem = why;
        return std::nullopt;
    };
    switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::QString:
    case QMetaType::QByteArray:
    case QMetaType::QStringList:
        return value;
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
        return QVariant(value.toLongLong());
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        if (value.toULongLong() > quint64(std::numeric_limits<qint64>::max()))
            return refuse(u"an integer above the largest qint64"_s);
        return QVariant(value.toLongLong());
    case QMetaType::Float:
    case QMetaType::Double:
        if (!std::isfinite(value.toDouble()))
            return refuse(u"a double that is not finite"_s);
        return QVariant(value.toDouble());
    case QMetaType::QDateTime: {
        if (!value.toDateTime().isValid())
            return refuse(u"an invalid date"_s);
        // Outside these years the ISO 8601 text is empty, and the date would not come back.
        const QDateTime utc = value.toDateTime().toUTC();
        if (utc.date().year() < 1 || utc.date().year() > 9999)
            return refuse(u"a date outside the years 1 to 9999"_s);
        return QVariant(utc);
    }
    case QMetaType::QVariantMap:
    case QMetaType::QVariantHash: {
        QVariantMap map;
        const QVariantMap source = value.toMap();
        for (auto it = source.begin(); it != source.end(); ++it) {
            const auto member = normalized(it.value(), problem);
            if (!member)
                return std::nullopt;
            map.insert(it.key(), *member);
        }
        return QVariant(map);
    }
    case QMetaType::QVariantList: {
        QVariantList list;
        for (const QVariant &element : value.toList()) {
            const auto normalizedElement = normalized(element, problem);
            if (!normalizedElement)
                return std::nullopt;
            list.append(*normalizedElement);
        }
        return QVariant(list);
    }
    default:
        return refuse(value.isValid()
                          ? u"a value of type "_s + QString::fromLatin1(value.typeName())
                          : u"an empty value inside a container"_s);
    }
}

bool sameValue(const QVariant &a, const QVariant &b)
{
    if (a.metaType() != b.metaType())
        return false;
    if (a.typeId() == QMetaType::QVariantMap) {
        const QVariantMap left = a.toMap();
        const QVariantMap right = b.toMap();
        if (left.size() != right.size())
            return false;
        for (auto it = left.begin(), other = right.begin(); it != left.end(); ++it, ++other) {
            if (it.key() != other.key() || !sameValue(it.value(), other.value()))
                return false;
        }
        return true;
    }
    if (a.typeId() == QMetaType::QVariantList) {
        const QVariantList left = a.toList();
        const QVariantList right = b.toList();
        return std::equal(left.begin(), left.end(), right.begin(), right.end(), sameValue);
    }
    return a == b;
}

QByteArray encode(QJsonObject stored, const QVariantMap &changes)
{
    for (auto it = changes.begin(); it != changes.end(); ++it) {
        if (it.value().isValid())
            stored.insert(it.key(), encodeValue(it.value()));
        else
            stored.remove(it.key());
    }
    const QJsonObject root {{u"format"_s, kFormat}, {u"values"_s, stored}};
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

Contents read(const QByteArray &json)
{
    Contents contents;
    const auto damaged = [&contents](const QString &why) {
        contents.kind = Contents::Kind::damaged;
        contents.error = why;
        return contents;
    };
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        return damaged(u"not JSON ("_s + parseError.errorString() + u" at offset "_s
                       + QString::number(parseError.offset) + u')');
    }
    const QJsonObject root = document.object();
    const qint64 format = root.value(u"format"_s).toInteger(-1);
    if (document.isObject() && format > kFormat) {
        contents.kind = Contents::Kind::newer;
    } else if (!document.isObject() || format != kFormat || !root.value(u"values"_s).isObject()) {
        return damaged(u"not a defaults file of format "_s + QString::number(kFormat));
    }
    contents.stored = root.value(u"values"_s).toObject();
    for (auto it = contents.stored.constBegin(); it != contents.stored.constEnd(); ++it) {
        QString error;
        if (const auto value = decodeValue(it.value(), it.key(), &error))
            contents.values.insert(it.key(), *value);
        else
            contents.unreadable.append({it.key(), error});
    }
    return contents;
}

} // namespace kivora::platform::UserDefaultsFormat
