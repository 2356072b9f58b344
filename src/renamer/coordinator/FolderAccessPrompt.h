#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QUrl>

#include <optional>

namespace kivora {

// The panel in which the user picks a folder the program may write in. It is shown without
// blocking the window; the program waits for the answer.
class FolderAccessPrompt
{
public:
    struct Request
    {
        QUrl requestedFolder; // the folder the program needs; it may not exist yet
        QString message;
        QString prompt; // the text of the button that picks
        QUrl startingDirectory; // an existing folder the panel opens in

        bool operator==(const Request &) const = default;
    };

    virtual ~FolderAccessPrompt() = default;

    // The one folder the user picked, or none when the panel was cancelled. Folders only.
    virtual QCoro::Task<std::optional<QUrl>> pickFolder(Request request) = 0;
};

} // namespace kivora
