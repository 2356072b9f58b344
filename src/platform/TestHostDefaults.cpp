#include "platform/TestHostDefaults.h"

#include "platform/TestHost.h"
#include "platform/UserDefaults.h"

#include <QFileInfo>

namespace kivora::platform {

bool installTestHostDefaultsIsolation()
{
    if (!isTestHost())
        return false;
    return QFileInfo(UserDefaults::standard().filePath()).fileName() == testHostDefaultsFileName;
}

} // namespace kivora::platform
