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

} // namespace customformat
} // namespace kivora
