#pragma once

#include <QString>
#include <QUrl>

namespace kivora {

// The desktop services the results list's row menu uses; the views provide them, as nothing
// below them may touch the clipboard or the file manager.
class RowDesktop
{
public:
    virtual ~RowDesktop() = default;

    // Replaces the clipboard's contents with `text`, as plain text.
    virtual void copyText(const QString &text) = 0;
    // Shows the file selected in the file manager.
    virtual void revealFile(const QUrl &file) = 0;
};

} // namespace kivora
