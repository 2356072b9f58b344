#include "core/models/RejectionCategory.h"

#include <QStringList>

using namespace Qt::Literals::StringLiterals;

namespace kivora::RejectionCategories {

namespace {

bool hasAny(const QString &reason, std::initializer_list<QStringView> needles)
{
    for (QStringView needle : needles) {
        if (reason.contains(needle))
            return true;
    }
    return false;
}

} // namespace

RejectionCategory classify(const QString &reason)
{
    const QString r = reason.toLower();
    if (hasAny(r, {u"blocklisted", u"blacklisted"}))
        return RejectionCategory::blocklisted;
    if (hasAny(r,
               {u"existing file meets cutoff", u"cutoff already met",
                u"release in queue already meets cutoff",
                u"quality for release in queue already meets cutoff"}))
        return RejectionCategory::cutoffMet;
    if (hasAny(r, {u"required terms"}))
        return RejectionCategory::requiredTerms;
    if (hasAny(r, {u"language", u"langue", u"is wanted, but found", u"wrong language"}))
        return RejectionCategory::language;
    if (hasAny(r, {u"smaller than minimum", u"below minimum size", u"minimum allowed"}))
        return RejectionCategory::size;
    if (hasAny(r, {u"ignored terms", u"contains these ignored"}))
        return RejectionCategory::ignoredTerms;
    if (hasAny(r, {u"is not wanted in profile"}))
        return RejectionCategory::qualityNotWanted;
    if (hasAny(r, {u"custom format", u"custom formats", u"preferred word", u"not a preferred"}))
        return RejectionCategory::customFormat;
    if (r.contains(u"score") && r.contains(u"below"))
        return RejectionCategory::customFormat;
    if (hasAny(r, {u"not enough seeders", u"minimum seeders", u"seeders"}))
        return RejectionCategory::seederThreshold;
    if (hasAny(r, {u"season pack"}))
        return RejectionCategory::seasonPack;
    if (hasAny(r, {u"unable to parse"}))
        return RejectionCategory::parseFailure;
    return RejectionCategory::unknown;
}

} // namespace kivora::RejectionCategories
