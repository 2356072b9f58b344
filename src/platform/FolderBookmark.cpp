#include "platform/FolderBookmark.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <sys/stat.h>

using namespace Qt::Literals::StringLiterals;

namespace kivora::platform::FolderBookmark {

namespace {

constexpr int kFormat = 1;

struct Identity
{
    quint64 device = 0;
    quint64 inode = 0;
};

std::optional<Identity> identityOf(const QString &path, QString *error)
{
    struct stat info
    {
    };
    if (::stat(QFile::encodeName(path).constData(), &info) != 0) {
        *error = u"%1: %2"_s.arg(path, QString::fromLocal8Bit(std::strerror(errno)));
        return std::nullopt;
    }
    return Identity {quint64(info.st_dev), quint64(info.st_ino)};
}

// Device and inode numbers use all 64 bits, more than a JSON number keeps exactly.
std::optional<quint64> number(const QJsonValue &value)
{
    const QByteArray text = value.toString().toLatin1();
    quint64 parsed = 0;
    const auto [end, failure] = std::from_chars(text.cbegin(), text.cend(), parsed);
    if (text.isEmpty() || failure != std::errc() || end != text.cend())
        return std::nullopt;
    return parsed;
}

} // namespace

Created create(const QString &path)
{
    const QString cleaned = QDir::cleanPath(path);
    if (cleaned.isEmpty() || QDir::isRelativePath(cleaned))
        return {{}, u"Not an absolute path: %1"_s.arg(path)};
    QString error;
    const auto identity = identityOf(cleaned, &error);
    if (!identity)
        return {{}, error};
    const QJsonObject blob {
        {u"v"_s, kFormat},
        {u"path"_s, cleaned},
        {u"dev"_s, QString::number(identity->device)},
        {u"ino"_s, QString::number(identity->inode)},
    };
    return {QJsonDocument(blob).toJson(QJsonDocument::Compact), {}};
}

Resolution resolve(const QByteArray &data)
{
    const QJsonObject blob = QJsonDocument::fromJson(data).object();
    const QString path = blob.value(u"path"_s).toString();
    const auto device = number(blob.value(u"dev"_s));
    const auto inode = number(blob.value(u"ino"_s));
    if (blob.value(u"v"_s).toInt() != kFormat || path.isEmpty() || QDir::isRelativePath(path)
        || !device || !inode)
        return {std::nullopt, false, u"The bookmark data is not a folder bookmark."_s};
    QString error;
    const auto identity = identityOf(path, &error);
    if (!identity)
        return {std::nullopt, false, error};
    return {path, identity->device != *device || identity->inode != *inode, {}};
}

} // namespace kivora::platform::FolderBookmark
