#include "platform/UserNotificationCenter.h"

using namespace Qt::Literals::StringLiterals;

namespace kivora::platform {

QString UserNotificationCenter::toString(AuthorizationStatus status)
{
    using Status = AuthorizationStatus;
    switch (status) {
    case Status::notDetermined:
        return u"notDetermined"_s;
    case Status::denied:
        return u"denied"_s;
    case Status::authorized:
        return u"authorized"_s;
    case Status::provisional:
        return u"provisional"_s;
    case Status::ephemeral:
        return u"ephemeral"_s;
    }
    return u"unknown"_s;
}

} // namespace kivora::platform
