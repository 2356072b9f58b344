#include "core/settings/LenientJson.h"

namespace kivora::lenient_detail {

std::optional<json::Value> parse(const QByteArray &data)
{
    try {
        return json::parse(data);
    } catch (const json::DecodingError &) {
        return std::nullopt;
    }
}

QByteArray joinArrays(const QJsonValue &current, const QJsonArray &unreadable)
{
    QJsonArray joined = current.toArray();
    for (const QJsonValue &element : unreadable)
        joined.append(element);
    return json::serialize(joined);
}

QByteArray joinObjects(const QJsonValue &current, const QJsonObject &unreadable)
{
    QJsonObject joined = current.toObject();
    for (auto it = unreadable.constBegin(); it != unreadable.constEnd(); ++it) {
        if (!joined.contains(it.key()))
            joined.insert(it.key(), it.value());
    }
    return json::serialize(joined);
}

} // namespace kivora::lenient_detail
