#include "platform/UserNotificationCenter.h"

using namespace Qt::Literals::StringLiterals;

namespace kivora::platform {

QString UserNotificationCenter::toString(AuthorizationStatus status)
{
    using Status = AuthorizationStatus;
    switch (status) {
    case Status::NotDetermined:
        return u"notDetermined"_s;
    case Status::Denied:
        return u"denied"_s;
    case Status::Authorized:
        return u"authorized"_s;
    case Status::Provisional:
        return u"provisional"_s;
    case Status::Ephemeral:
        return u"ephemeral"_s;
    }
    return u"unknown"_s;
}

} // namespace kivora::platform
