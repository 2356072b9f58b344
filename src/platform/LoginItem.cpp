#include "platform/LoginItem.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>

using namespace Qt::Literals::StringLiterals;

namespace kivora::platform {

XdgAutostartLoginItem::XdgAutostartLoginItem()
    : XdgAutostartLoginItem(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
                                + u"/autostart"_s,
                            QCoreApplication::applicationFilePath())
{ }

XdgAutostartLoginItem::XdgAutostartLoginItem(QString autostartFolder, QString program)
    : m_folder(std::move(autostartFolder))
    , m_program(std::move(program))
{ }

QString XdgAutostartLoginItem::entryPath() const
{
    return m_folder + u"/kivora.desktop"_s;
}

std::optional<QByteArray> XdgAutostartLoginItem::desktopEntry(const QString &program)
{
    if (program.isEmpty() || program.contains(u'\n') || program.contains(u'\r'))
        return std::nullopt;
    // The program is one quoted argument of Exec: inside the quotes '"', '`', '$' and '\' take a
    // backslash, '%' is doubled for the field codes, and the key file's own escaping then doubles
    // every backslash again.
    QString quoted;
    for (const QChar c : program) {
        if (c == u'"' || c == u'`' || c == u'$')
            quoted += u"\\\\"_s + c;
        else if (c == u'\\')
            quoted += u"\\\\\\\\"_s;
        else if (c == u'%')
            quoted += u"%%"_s;
        else
            quoted += c;
    }
    const QString entry = u"[Desktop Entry]\n"
                          u"Type=Application\n"
                          u"Name=Kivora\n"
                          u"Exec=\"%1\"\n"
                          u"Terminal=false\n"
                          u"X-GNOME-Autostart-enabled=true\n"_s.arg(quoted);
    return entry.toUtf8();
}

std::optional<QString> XdgAutostartLoginItem::registerItem()
{
    const std::optional<QByteArray> entry = desktopEntry(m_program);
    if (!entry)
        return u"The application's path cannot be written in an autostart entry."_s;
    if (!QDir().mkpath(m_folder))
        return u"The folder %1 could not be created."_s.arg(m_folder);
    QSaveFile file(entryPath());
    if (file.open(QIODevice::WriteOnly) && file.write(*entry) == entry->size() && file.commit())
        return std::nullopt;
    return file.errorString();
}

std::optional<QString> XdgAutostartLoginItem::unregisterItem()
{
    QFile file(entryPath());
    if (!file.exists() || file.remove())
        return std::nullopt;
    return file.errorString();
}

} // namespace kivora::platform
