#include "arr/guides/CustomFormatRules.h"

#include "arr/ReleaseTitleClassifiers.h"
#include "arr/guides/ArrJson.h"

#include <QHash>
#include <QJsonDocument>
#include <QLocale>

#include <algorithm>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace kivora::customformat {
namespace {

// Equal JSON values give equal text: whole numbers without a fraction, nested values as compact
// JSON, an absent value as nothing.
QString valueText(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Double: {
        const double number = value.toDouble();
        if (std::abs(number) < 9.0e15 && number == std::trunc(number))
            return QString::number(qint64(number));
        return QString::number(number, 'g', 17);
    }
    case QJsonValue::Bool:
        return value.toBool() ? u"true"_s : u"false"_s;
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    case QJsonValue::Null:
        return u"null"_s;
    case QJsonValue::Undefined:
        break;
    }
    return QString();
}

QString flag(const QJsonValue &value)
{
    return value.isBool() && value.toBool() ? u"true"_s : u"false"_s;
}

struct Condition
{
    QStringView name;
    bool required;
    QString expression;
};

BlockFormat blockFormat(const QString &name, std::initializer_list<Condition> conditions)
{
    QJsonArray specifications;
    for (const Condition &condition : conditions) {
        specifications.append(QJsonObject {
            {u"name"_s, condition.name.toString()},
            {u"implementation"_s, u"ReleaseTitleSpecification"_s},
            {u"negate"_s, false},
            {u"required"_s, condition.required},
            {u"fields"_s,
             QJsonArray {
                 QJsonObject {{u"name"_s, u"value"_s}, {u"value"_s, condition.expression}}}},
        });
    }
    return {name, specifications};
}

// The language ids of the servers' language condition; 21, 25, 27 and 30 are not used.
constexpr std::pair<QStringView, qint64> languageRows[] = {
    {u"en", 1},  {u"fr", 2},  {u"es", 3},  {u"de", 4},  {u"it", 5},     {u"da", 6},
    {u"nl", 7},  {u"ja", 8},  {u"is", 9},  {u"zh", 10}, {u"ru", 11},    {u"pl", 12},
    {u"vi", 13}, {u"sv", 14}, {u"nb", 15}, {u"fi", 16}, {u"tr", 17},    {u"pt", 18},
    {u"el", 19}, {u"ko", 20}, {u"hu", 22}, {u"he", 23}, {u"cs", 24},    {u"hi", 26},
    {u"th", 28}, {u"uk", 29}, {u"ar", 31}, {u"ro", 32}, {u"pt-br", 33}, {u"la-es", 34},
};

} // namespace

const QString languageFormatPrefix = u"Kivo: Reject Non-"_s;

std::optional<qint64> languageID(const QString &code)
{
    static const QHash<QString, qint64> ids = [] {
        QHash<QString, qint64> table;
        for (const auto &[language, id] : languageRows)
            table.insert(language.toString(), id);
        return table;
    }();
    const auto found = ids.constFind(code.toLower());
    return found == ids.constEnd() ? std::nullopt : std::optional<qint64>(*found);
}

QString languageDisplayName(const QString &code)
{
    // Qt carries no language names in other languages, so the name is the English one.
    const QLocale locale(code);
    if (code.isEmpty() || locale.language() == QLocale::C
        || locale.language() == QLocale::AnyLanguage)
        return code.toUpper();
    QStringList words = QLocale::languageToString(locale.language()).split(u' ');
    for (QString &word : words) {
        if (!word.isEmpty())
            word = word.left(1).toUpper() + word.mid(1).toLower();
    }
    return words.join(u' ');
}

QJsonObject languageRejectFormat(const QString &formatName, qint64 languageID)
{
    const QString language = QString(formatName).remove(languageFormatPrefix);
    return QJsonObject {
        {u"name"_s, formatName},
        {u"includeCustomFormatWhenRenaming"_s, false},
        {u"specifications"_s,
         QJsonArray {QJsonObject {
             {u"name"_s, u"Not "_s + language},
             {u"implementation"_s, u"LanguageSpecification"_s},
             {u"negate"_s, true},
             {u"required"_s, true},
             {u"fields"_s,
              QJsonArray {QJsonObject {{u"name"_s, u"value"_s}, {u"value"_s, languageID}}}},
         }}},
    };
}

std::optional<qint64> heldLanguageID(const QJsonObject &format)
{
    const QJsonValue specifications = format.value(u"specifications"_s);
    if (!arrjson::isArrayOfObjects(specifications) || specifications.toArray().isEmpty())
        return std::nullopt;
    const QJsonValue fields = specifications.toArray().first().toObject().value(u"fields"_s);
    if (!arrjson::isArrayOfObjects(fields))
        return std::nullopt;
    for (const QJsonValue &field : fields.toArray()) {
        if (field.toObject().value(u"name"_s) == QJsonValue(u"value"_s))
            return arrjson::integerAt(field.toObject(), u"value"_s);
    }
    return std::nullopt;
}

QString specificationKey(const QJsonObject &specification)
{
    const QJsonValue implementation = specification.value(u"implementation"_s);
    QStringList pairs;
    const QJsonValue fields = specification.value(u"fields"_s);
    for (const QJsonValue &field : fields.toArray()) {
        const QJsonValue name = field.toObject().value(u"name"_s);
        if (name.isString())
            pairs.append(name.toString() + u'=' + valueText(field.toObject().value(u"value"_s)));
    }
    std::sort(pairs.begin(), pairs.end());
    return (implementation.isString() ? implementation.toString() : QString()) + u'|'
        + flag(specification.value(u"negate"_s)) + u'|' + flag(specification.value(u"required"_s))
        + u'|' + pairs.join(u'&');
}

QStringList specificationKeys(const QJsonValue &specifications)
{
    QStringList keys;
    const QJsonArray list = specifications.toArray();
    const bool objectsOnly = specifications.isArray()
        && std::all_of(list.begin(), list.end(), [](const QJsonValue &v) { return v.isObject(); });
    if (!objectsOnly)
        return keys;
    for (const QJsonValue &specification : list)
        keys.append(specificationKey(specification.toObject()));
    std::sort(keys.begin(), keys.end());
    return keys;
}

// The expressions are the same ones the release rules judge names with.
const BlockFormat &hashNameBlockFormat()
{
    static const BlockFormat format =
        blockFormat(u"Kivo: Block Hash Releases"_s,
                    {{u"Hex Hash Title", false, u"(?i)^[a-f0-9]{32,}$"_s},
                     {u"Long No-Separator Title", false, u"^[A-Za-z0-9]{20,}$"_s}});
    return format;
}

const BlockFormat &audioDescriptionBlockFormat()
{
    static const BlockFormat format =
        blockFormat(u"Kivo: Block Audio Description"_s,
                    {{u"Audio Description", true, audioDescriptionRegex().pattern()}});
    return format;
}

const BlockFormat &executableBlockFormat()
{
    static const BlockFormat format =
        blockFormat(u"Kivo: Block Executable Releases"_s,
                    {{u"Executable Release", true, executableReleaseRegex().pattern()}});
    return format;
}

} // namespace kivora::customformat
