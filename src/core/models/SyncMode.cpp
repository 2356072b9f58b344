#include "core/models/SyncMode.h"

using namespace Qt::Literals::StringLiterals;

namespace kivora::SyncModes {

QList<SyncMode> allCases()
{
    return {SyncMode::oneWay, SyncMode::twoWay};
}

QString rawValue(SyncMode mode)
{
    return json::rawValue(mode);
}

std::optional<SyncMode> fromRawValue(const QString &text)
{
    return json::fromRawValue<SyncMode>(text);
}

QString explanation(SyncMode mode, const QString &serviceName)
{
    switch (mode) {
    case SyncMode::oneWay:
        return u"Requests go to "_s + serviceName + u". Removing a title here leaves it there."_s;
    case SyncMode::twoWay:
        return u"Removing a title here removes it from "_s + serviceName
            + u" too. Files are kept."_s;
    }
    return {};
}

} // namespace kivora::SyncModes
