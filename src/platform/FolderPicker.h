#pragma once

#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

namespace kivora::platform {

// The desktop's dialog for choosing folders, shown modally: the call returns once the user has
// closed it. The views provide it.
class FolderPicker
{
public:
    struct Options
    {
        QString title;
        bool multipleSelection = false;
        bool canCreateFolders = true;
    };

    virtual ~FolderPicker() = default;
    // The chosen folders in the dialog's order, or nothing when the user cancelled.
    virtual std::optional<QList<QUrl>> chooseFolders(const Options &options) = 0;
};

} // namespace kivora::platform
