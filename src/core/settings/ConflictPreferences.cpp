#include "core/settings/ConflictPreferences.h"

using namespace Qt::Literals::StringLiterals;

namespace kivora {

void fromJson(const json::Value &value, ConflictPreferences &out)
{
    if (value.isNull())
        throw value.valueNotFound(u"dictionary"_s);
    if (!value.raw().isObject())
        throw value.typeMismatch(u"dictionary"_s);

    out = ConflictPreferences {};
    if (const auto text = value.tryGet<QString>(u"defaultStrategy")) {
        if (const auto strategy = json::fromRawValue<ConflictResolutionStrategy>(*text))
            out.defaultStrategy = *strategy;
        else
            out.unreadStrategy = *text;
    }
    out.alwaysPreferHighQuality =
        value.tryGet<bool>(u"alwaysPreferHighQuality").value_or(out.alwaysPreferHighQuality);
    out.warnBeforeRenaming =
        value.tryGet<bool>(u"warnBeforeRenaming").value_or(out.warnBeforeRenaming);
    out.autoResolveSimpleConflicts =
        value.tryGet<bool>(u"autoResolveSimpleConflicts").value_or(out.autoResolveSimpleConflicts);
    out.showConflictsInPreview =
        value.tryGet<bool>(u"showConflictsInPreview").value_or(out.showConflictsInPreview);
}

QJsonValue toJson(const ConflictPreferences &preferences, const json::EncodeOptions &options)
{
    const QString strategy =
        preferences.unreadStrategy.value_or(json::rawValue(preferences.defaultStrategy));
    return json::ObjectBuilder(options)
        .add(u"defaultStrategy", strategy)
        .add(u"alwaysPreferHighQuality", preferences.alwaysPreferHighQuality)
        .add(u"warnBeforeRenaming", preferences.warnBeforeRenaming)
        .add(u"autoResolveSimpleConflicts", preferences.autoResolveSimpleConflicts)
        .add(u"showConflictsInPreview", preferences.showConflictsInPreview)
        .object();
}

} // namespace kivora
