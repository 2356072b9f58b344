#pragma once

#include <QString>

#include <optional>

namespace kivora::platform {

// The desktop's record that starts the application when the user logs in. Each call answers
// nothing on success and the reason in the user's words on failure.
class LoginItem
{
public:
    virtual ~LoginItem() = default;
    virtual std::optional<QString> registerItem() = 0;
    virtual std::optional<QString> unregisterItem() = 0;
};

// A per-user XDG autostart entry, "<autostart folder>/kivora.desktop", that runs `program`.
// Unregistering a missing entry succeeds: the application is then not started at login, which is
// what was asked.
class XdgAutostartLoginItem final : public LoginItem
{
public:
    // $XDG_CONFIG_HOME/autostart, running this executable.
    XdgAutostartLoginItem();
    XdgAutostartLoginItem(QString autostartFolder, QString program);

    [[nodiscard]] QString entryPath() const;

    std::optional<QString> registerItem() override;
    std::optional<QString> unregisterItem() override;

    // The entry's text for `program`, or nothing when the path cannot be written in one.
    static std::optional<QByteArray> desktopEntry(const QString &program);

private:
    QString m_folder;
    QString m_program;
};

} // namespace kivora::platform
