#include "arr/guides/QualityProfileRules.h"

#include "arr/guides/ArrJson.h"

#include <algorithm>
#include <limits>

using namespace Qt::Literals::StringLiterals;

namespace kivora::qualityprofile {

using arrjson::integerAt;

int blockFormatScore(const QJsonObject &profile)
{
    // Summed wide: a server's scores are its own, and this must not overflow on odd ones.
    qint64 positive = 0;
    for (const QJsonValue &item : arrjson::objectListAt(profile, u"formatItems"_s)) {
        const std::optional<qint64> score = integerAt(item.toObject(), u"score"_s);
        if (score && *score > 0)
            positive += *score;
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

} // namespace kivora::qualityprofile
