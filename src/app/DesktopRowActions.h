#pragma once

#include "renamer/coordinator/RowDesktop.h"

namespace kivora::app {

// The renamer rows' desktop actions: the clipboard, and the file manager opened on the folder
// that holds the file.
class DesktopRowActions final : public RowDesktop
{
public:
    void copyText(const QString &text) override;
    void revealFile(const QUrl &file) override;
};

} // namespace kivora::app
