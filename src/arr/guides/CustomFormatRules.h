#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace kivora {

// How the application tells one server custom format from another and which ones it keeps on
// every Radarr and Sonarr server.
namespace customformat {

// "<implementation>|<negate>|<required>|<name=value&...>": what a condition tests, without its
// display name; field pairs sorted, so their order does not count either.
QString specificationKey(const QJsonObject &specification);
// The sorted keys of a condition list; an empty list when `specifications` is not a list of
// objects. Two formats test the same thing when these are equal.
QStringList specificationKeys(const QJsonValue &specifications);

// One of the formats that mark releases the application never wants.
struct BlockFormat
{
    QString name;
    QJsonArray specifications;
};

const BlockFormat &hashNameBlockFormat();
const BlockFormat &audioDescriptionBlockFormat();
const BlockFormat &executableBlockFormat();

// The family of formats that refuse releases not in the preferred audio language.
extern const QString languageFormatPrefix; // "Kivo: Reject Non-"

// The servers' id of a language code, any letter case ("pt-BR" is 33); nothing when the
// servers' language condition has no id for it.
std::optional<qint64> languageID(const QString &code);
// The language's name, every word capitalised ("German" for "de"); the code in capitals when
// the locale data has no name for it.
QString languageDisplayName(const QString &code);
// The reject format: one negated, required language condition. Its condition is named "Not "
// and the language part of `formatName`.
QJsonObject languageRejectFormat(const QString &formatName, qint64 languageID);
// The language id a held reject format tests: the first "value" field of its first condition,
// when that is an integer.
std::optional<qint64> heldLanguageID(const QJsonObject &format);

} // namespace customformat
} // namespace kivora
