#pragma once

#include "renamer/coordinator/FolderAccessPrompt.h"

namespace kivora::app {

// No view asks the user for a folder the program cannot reach yet, so such a request is never
// granted and the file fails with the folder named.
class NoFolderAccessPrompt final : public FolderAccessPrompt
{
public:
    QCoro::Task<bool> requestAccess(QUrl) override { co_return false; }
};

} // namespace kivora::app
