#include "support/FakeTrashGuides.h"

#include "support/Fixtures.h"

#include <QDirIterator>
#include <QJsonArray>
#include <QJsonObject>
#include <QSet>

using namespace Qt::Literals::StringLiterals;

namespace kivora::test {

const QString FakeTrashGuides::contentsPattern =
    u"/repos/TRaSH-Guides/Guides/contents/docs/json/*/cf"_s;
const QString FakeTrashGuides::treePattern = u"/repos/TRaSH-Guides/Guides/git/trees/*"_s;

FakeTrashGuides::FakeTrashGuides()
{
    const QString root = fixturePath(u"guides"_s);
    QDirIterator found(root, QDir::Files, QDirIterator::Subdirectories);
    while (found.hasNext()) {
        const QString path = found.next();
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            files.insert(path.mid(root.size() + 1), file.readAll());
    }

    m_server.on("GET", contentsPattern).handle([this](const RecordedRequest &request) {
        const QString folder = request.path.section(u'/', 7, 8) + u'/'; // "<service>/cf/"
        QJsonArray entries;
        QSet<QString> folders;
        for (auto file = files.cbegin(); file != files.cend(); ++file) {
            if (!file.key().startsWith(folder))
                continue;
            const QString rest = file.key().mid(folder.size());
            const QString name = rest.section(u'/', 0, 0);
            const bool isFolder = rest.contains(u'/');
            if (isFolder && folders.contains(name))
                continue;
            folders.insert(name);
            entries.append(QJsonObject {
                {u"name"_s, name},
                {u"path"_s, u"docs/json/"_s + folder + name},
                {u"type"_s, isFolder ? u"dir"_s : u"file"_s},
                {u"download_url"_s, isFolder ? QJsonValue() : QJsonValue(host() + u"/x/"_s + name)},
            });
        }
        return FakeAnswer::json(200, entries);
    });
    m_server.on("GET", treePattern).handle([this](const RecordedRequest &request) {
        QJsonArray tree;
        QSet<QString> folders;
        for (auto file = files.cbegin(); file != files.cend(); ++file) {
            const QStringList parts = file.key().split(u'/');
            for (qsizetype depth = 1; depth < parts.size(); ++depth) {
                const QString folder = u"docs/json/"_s + parts.mid(0, depth).join(u'/');
                if (!folders.contains(folder))
                    tree.append(QJsonObject {{u"path"_s, folder}, {u"type"_s, u"tree"_s}});
                folders.insert(folder);
            }
            tree.append(
                QJsonObject {{u"path"_s, u"docs/json/"_s + file.key()}, {u"type"_s, u"blob"_s}});
        }
        return FakeAnswer::json(200,
                                QJsonObject {{u"sha"_s, request.path.section(u'/', -1)},
                                             {u"tree"_s, tree},
                                             {u"truncated"_s, false}});
    });
    m_server.on("GET", u"/TRaSH-Guides/Guides/*/docs/json/**"_s)
        .handle([this](const RecordedRequest &request) {
            const QString path = request.path.section(u'/', 6);
            if (!files.contains(path))
                return FakeAnswer(404);
            return FakeAnswer(200, files.value(path), {{"Content-Type", "text/plain"}});
        });
}

QString FakeTrashGuides::host() const
{
    QString url = m_server.url().toString();
    while (url.endsWith(u'/'))
        url.chop(1);
    return url;
}

} // namespace kivora::test
