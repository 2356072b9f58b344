#include "core/models/TitleFolders.h"

#include "core/text/FileNames.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::Literals::StringLiterals;

namespace kivora {

namespace {

QString joined(const QString &folder, const QString &name)
{
    return QDir(folder).filePath(name);
}

bool isDirectory(const QString &path)
{
    return QFileInfo(path).isDir();
}

bool lastComponentMentionsAnime(const QString &trimmedRoot)
{
    return trimmedRoot.section(u'/', -1).toLower().contains(u"anime"_s);
}

// The listed root whose trimmed path is `folder`, spelled as listed.
std::optional<QString> knownRootFor(const QString &folder, const QStringList &knownRoots)
{
    for (const QString &root : knownRoots) {
        if (trimmingTrailingSlashes(root) == folder)
            return root;
    }
    return std::nullopt;
}

} // namespace

QString trimmingTrailingSlashes(const QString &path)
{
    QString trimmed = path;
    while (trimmed.size() > 1 && trimmed.endsWith(u'/'))
        trimmed.chop(1);
    return trimmed;
}

std::optional<QString> firstExistingDirectory(const QString &name, const QStringList &roots)
{
    if (name.isEmpty() || name.contains(u'/') || name == u"."_s || name == u".."_s)
        return std::nullopt;
    for (const QString &root : roots) {
        const QString candidate = joined(root, name);
        if (isDirectory(candidate))
            return candidate;
    }
    return std::nullopt;
}

bool isOtherKindRoot(const QString &root, const std::optional<QString> &otherKindFolder,
                     bool isAnime)
{
    const QString trimmed = trimmingTrailingSlashes(root);
    if (otherKindFolder)
        return trimmed == *otherKindFolder;
    return !isAnime && lastComponentMentionsAnime(trimmed);
}

std::optional<QString> rootFolderAvoidingOtherKind(const QString &root, bool isAnime,
                                                   const std::optional<QString> &otherKindFolder,
                                                   const QStringList &knownRoots)
{
    std::optional<QString> otherKind;
    if (otherKindFolder) {
        const QString trimmed = trimmingTrailingSlashes(*otherKindFolder);
        if (!trimmed.isEmpty())
            otherKind = trimmed;
    }
    if (!isOtherKindRoot(root, otherKind, isAnime))
        return root;
    for (const QString &candidate : knownRoots) {
        if (!isOtherKindRoot(candidate, otherKind, isAnime))
            return candidate;
    }
    return std::nullopt;
}

std::optional<TitleFolderLocation>
locateExistingTitleFolder(const QString &title, const std::optional<QString> &rootPath,
                          bool filesIntoTitleFolders, const QStringList &knownRoots,
                          const std::optional<QString> &alternateRoot)
{
    if (!rootPath || !filesIntoTitleFolders || rootPath->isEmpty())
        return std::nullopt;
    const QString primary = trimmingTrailingSlashes(*rootPath);
    if (!knownRootFor(primary, knownRoots))
        return std::nullopt;
    const QString name = sanitizedFileName(title);
    if (name.isEmpty())
        return std::nullopt;

    QString chosen = primary;
    if (alternateRoot) {
        const QString alternate = trimmingTrailingSlashes(*alternateRoot);
        if (!alternate.isEmpty() && alternate != primary && knownRootFor(alternate, knownRoots)
            && !isDirectory(joined(primary, name)) && isDirectory(joined(alternate, name)))
            chosen = alternate;
    }

    const std::optional<QString> listed = knownRootFor(chosen, knownRoots);
    if (!listed)
        return std::nullopt;
    return TitleFolderLocation {*listed, joined(chosen, name)};
}

} // namespace kivora
