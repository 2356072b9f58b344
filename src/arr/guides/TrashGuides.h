#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUrl>
#include <qcoro/qcorotask.h>

#include <optional>

namespace kivora {

// One custom-format file of the guide: its name below the service's "cf" folder (".json"
// included, sub-folders kept) and where to download it.
struct TrashGuideFile
{
    QString name;
    QUrl url;
    bool operator==(const TrashGuideFile &) const = default;
};

// The TRaSH Guides' JSON files, always read at one pinned commit, so what the application
// writes onto a server does not move when the guide changes. The two hosts are constructor
// arguments; the paths below them are fixed. Nothing here needs a key or logs: callers read
// an empty listing or an absent file as the guide being out of reach.
class TrashGuides
{
public:
    static const QString commit;
    static const QString defaultRawHost;
    static const QString defaultApiHost;

    explicit TrashGuides(QString rawHost = defaultRawHost, QString apiHost = defaultApiHost);

    // Raw-file host + "/TRaSH-Guides/Guides/<commit>/docs/json".
    const QString &jsonBase() const { return m_jsonBase; }
    // API host + "/repos/TRaSH-Guides/Guides/git/trees/<commit>?recursive=1".
    const QString &treeURL() const { return m_treeURL; }
    QString contentsURL(const QString &serviceFolder) const;
    // jsonBase + "/" + folder + "/" + kind + "/" + name; kind is "cf", "quality-size" or
    // "quality-profiles". Invalid when the text is no URL.
    QUrl fileURL(const QString &serviceFolder, const QString &kind, const QString &name) const;

    // The custom-format files of "radarr" or "sonarr", from the contents listing or, when that
    // is refused or unreachable, from the whole repository tree. Empty on any other failure.
    QCoro::Task<QList<TrashGuideFile>> customFormatFiles(QString serviceFolder) const;
    // The top-level object of one guide file; nothing on any failure.
    static QCoro::Task<std::optional<QJsonObject>> fetchJSON(QUrl url);

    // A guide custom format as the servers take it: the guide's own "trash_" members dropped,
    // each condition's "fields" object turned into the servers' list of {"name", "value"}.
    static QJsonObject arrCustomFormatBody(const QJsonObject &trashFormat);

private:
    QString m_apiHost;
    QString m_jsonBase;
    QString m_treeURL;
};

} // namespace kivora
