#include "core/settings/UnreadableSettings.h"

#include "core/AppLogger.h"

using namespace Qt::Literals::StringLiterals;

namespace kivora {

void warnUnreadableSetting(AppLogger &logger, const QString &key)
{
    logger.logIfChanged(u"settings-unreadable-"_s + key, u"unreadable"_s, LogLevel::warning,
                        u"[Settings] %1: the stored value is not readable here; kept as stored, "
                        "the default is used"_s.arg(key));
}

void warnUnreadableElements(AppLogger &logger, const QString &key, qsizetype count,
                            QStringView elements)
{
    logger.logIfChanged(u"settings-unreadable-"_s + key, QString::number(count), LogLevel::warning,
                        u"[Settings] %1: %2 %3 written by another version are not readable "
                        "here; kept as stored"_s.arg(key, QString::number(count), elements));
}

} // namespace kivora
