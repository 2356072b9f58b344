#include "arr/guides/QualityProfileRules.h"

#include "arr/guides/ArrJson.h"

#include <algorithm>
#include <limits>

using namespace Qt::Literals::StringLiterals;

namespace kivora::qualityprofile {

using arrjson::integerAt;

int blockFormatScore(const QJsonObject &profile)
{
    // A server's scores are its own: the sum stops growing long before it could overflow.
    constexpr qint64 maxSummed = qint64(1) << 53;
    qint64 positive = 0;
    for (const QJsonValue &item : arrjson::objectListAt(profile, u"formatItems"_s)) {
        const std::optional<qint64> score = integerAt(item.toObject(), u"score"_s);
        if (score && *score > 0)
            positive = std::min(positive + *score, maxSummed);
    }
    const qint64 score = integerAt(profile, u"minFormatScore"_s).value_or(0) - positive - 10000;
    return int(std::clamp<qint64>(score, std::numeric_limits<int>::min(),
                                  std::numeric_limits<int>::max()));
}

bool setFormatScore(QJsonArray &formatItems, qint64 formatID, const QString &name, int score)
{
    for (qsizetype i = 0; i < formatItems.size(); ++i) {
        QJsonObject item = formatItems.at(i).toObject();
        if (integerAt(item, u"format"_s) != formatID)
            continue;
        if (integerAt(item, u"score"_s) == score)
            return false;
        item.insert(u"score"_s, score);
        formatItems.replace(i, item);
        return true;
    }
    formatItems.append(
        QJsonObject {{u"format"_s, formatID}, {u"name"_s, name}, {u"score"_s, score}});
    return true;
}

Sizes clampedSizes(const Sizes &sizes)
{
    Sizes clamped;
    clamped.max = std::min(sizes.max, 70.0);
    const double preferred = std::min({sizes.preferred, 45.0, clamped.max});
    clamped.min = std::min(sizes.min, clamped.max / 2);
    clamped.preferred = std::max(preferred, clamped.min);
    return clamped;
}

bool isUncapped(const Sizes &sizes)
{
    return sizes.max >= 1000 && sizes.preferred >= 0.99 * sizes.max;
}

const QHash<QString, int> &retiredScorePenalties()
{
    static const QHash<QString, int> penalties {{u"Scene"_s, 0}};
    return penalties;
}

bool correctRetiredScorePenalties(QJsonArray &formatItems,
                                  const QHash<qint64, QString> &formatNames)
{
    bool corrected = false;
    for (qsizetype i = 0; i < formatItems.size(); ++i) {
        QJsonObject item = formatItems.at(i).toObject();
        const std::optional<qint64> format = integerAt(item, u"format"_s);
        const std::optional<qint64> score = integerAt(item, u"score"_s);
        if (!format || !score || !formatNames.contains(*format))
            continue;
        const auto floor = retiredScorePenalties().constFind(formatNames.value(*format));
        if (floor == retiredScorePenalties().constEnd() || *score >= *floor)
            continue;
        item.insert(u"score"_s, *floor);
        formatItems.replace(i, item);
        corrected = true;
    }
    return corrected;
}

namespace {

qsizetype indexOfQuality(const QString &quality, const QJsonArray &items)
{
    for (qsizetype i = 0; i < items.size(); ++i) {
        const QJsonValue name =
            items.at(i).toObject().value(u"quality"_s).toObject().value(u"name"_s);
        if (name.isString() && name.toString() == quality)
            return i;
    }
    return -1;
}

} // namespace

std::optional<bool> isQualityAllowed(const QString &quality, const QJsonArray &items)
{
    const qsizetype at = indexOfQuality(quality, items);
    if (at < 0)
        return std::nullopt;
    const QJsonValue allowed = items.at(at).toObject().value(u"allowed"_s);
    return allowed.isBool() ? std::optional<bool>(allowed.toBool()) : std::nullopt;
}

QJsonArray settingQuality(const QString &quality, bool allowed, QJsonArray items)
{
    const qsizetype at = indexOfQuality(quality, items);
    if (at >= 0) {
        QJsonObject item = items.at(at).toObject();
        item.insert(u"allowed"_s, allowed);
        items.replace(at, item);
    }
    return items;
}

void mergeAllowedQualities(const QJsonArray &from, QJsonArray &into)
{
    QHash<QString, bool> allowed;
    for (const QJsonValue &item : from) {
        const QJsonValue flag = item.toObject().value(u"allowed"_s);
        allowed.insert(item.toObject().value(u"name"_s).toString(), flag.isBool() && flag.toBool());
    }
    for (qsizetype i = 0; i < into.size(); ++i) {
        QJsonObject item = into.at(i).toObject();
        std::optional<QString> name = arrjson::textAt(item, u"name"_s);
        if (!name)
            name = arrjson::textAt(item.value(u"quality"_s).toObject(), u"name"_s);
        if (!name || !allowed.contains(*name))
            continue;
        item.insert(u"allowed"_s, allowed.value(*name));
        into.replace(i, item);
    }
}

std::optional<qint64> qualityId(const QString &name, const QJsonArray &items)
{
    for (const QJsonValue &value : items) {
        const QJsonObject item = value.toObject();
        if (arrjson::textAt(item, u"name"_s) == name) {
            if (const std::optional<qint64> id = integerAt(item, u"id"_s))
                return id;
        }
        const QJsonObject quality = item.value(u"quality"_s).toObject();
        if (arrjson::textAt(quality, u"name"_s) == name) {
            if (const std::optional<qint64> id = integerAt(quality, u"id"_s))
                return id;
        }
        if (arrjson::isArrayOfObjects(item.value(u"items"_s))) {
            if (const std::optional<qint64> id = qualityId(name, item.value(u"items"_s).toArray()))
                return id;
        }
    }
    return std::nullopt;
}

} // namespace kivora::qualityprofile
