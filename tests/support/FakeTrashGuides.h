#pragma once

#include "support/FakeHttpServer.h"

#include <QByteArray>
#include <QMap>
#include <QString>

namespace kivora::test {

// The guide repository's two hosts on one FakeHttpServer, in the shape of GitHub's public API:
//
//     FakeTrashGuides guides;  // serves tests/fixtures/guides
//     TrashGuides reader(guides.host(), guides.host());
//     guides.server().on("GET", FakeTrashGuides::contentsPattern).reply(403);  // rate limited
//
// `files` maps a path below "docs/json/" ("radarr/cf/br-disk.json") to its bytes; it starts
// with every file under tests/fixtures/guides and is read at each request. Routes (any commit):
//   GET /repos/TRaSH-Guides/Guides/contents/docs/json/<service>/cf   the entries directly in that
//       folder: {"name", "path", "type": "file"|"dir", "download_url"}
//   GET /repos/TRaSH-Guides/Guides/git/trees/<commit>   {"sha", "tree": [{"path", "type"}],
//       "truncated": false}, folders included
//   GET /TRaSH-Guides/Guides/<commit>/docs/json/**   the file, else 404
class FakeTrashGuides
{
public:
    static const QString contentsPattern;
    static const QString treePattern;

    FakeTrashGuides();
    FakeTrashGuides(const FakeTrashGuides &) = delete;
    FakeTrashGuides &operator=(const FakeTrashGuides &) = delete;

    FakeHttpServer &server() { return m_server; }
    // "http://127.0.0.1:<port>", for both hosts.
    QString host() const;

    QMap<QString, QByteArray> files;

private:
    FakeHttpServer m_server;
};

} // namespace kivora::test
