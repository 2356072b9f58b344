#pragma once

#include <QCoro/QCoroTask>
#include <QUrl>

namespace kivora {

// Asks the user to give the program access to a folder it could not reach.
class FolderAccessPrompt
{
public:
    virtual ~FolderAccessPrompt() = default;

    // True when the user granted access to `folder`.
    virtual QCoro::Task<bool> requestAccess(QUrl folder) = 0;
};

} // namespace kivora
