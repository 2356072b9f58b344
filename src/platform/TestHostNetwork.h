#pragma once

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QString>
#include <QUrl>

#include <optional>

namespace kivora::platform {

// In a test host the network is refused: every request fails at once with
// "Request refused: this is a test host, not the app (<host>)", except a few reads a preview
// needs and the update test's downloads. platform::Http checks each request (and each redirect);
// the QML engine gets a TestHostAccessManager.
namespace TestHostNetwork {

// The hosts whose images a preview shows.
inline constexpr QStringView tmdbImageHost = u"image.tmdb.org";
inline constexpr QStringView youTubeThumbnailHost = u"i.ytimg.com";
// The product's web site, which serves the application's downloads.
inline constexpr QStringView productWebHost = u"kivora.app";
inline constexpr QStringView updateDownloadPath = u"/download/linux/";

// What lets a request through while the network is refused.
struct Allowances
{
    bool previewMode = false;
    bool previewReadsEnabled = false;
    bool updateTestEnabled = false;
    // The backend's host; empty when there is none.
    QString backendHost;

    bool operator==(const Allowances &) const = default;
};

// The refusal text for a request under `allowances`, or nothing when it may go out. An empty
// method counts as GET; hosts compare as exact text.
std::optional<QString> refusal(const QByteArray &method, const QUrl &url,
                               const Allowances &allowances);

// Switches the refusal on for the rest of the process, in a test host only; later calls change
// nothing. `backendHost` is the backend's host, which a preview may read from.
void install(const QString &backendHost);
[[nodiscard]] bool isInstalled();

// The refusal text for a request in this process, or nothing when it may go out (always nothing
// until install() switched the refusal on).
std::optional<QString> refusalNow(const QByteArray &method, const QUrl &url);

} // namespace TestHostNetwork

// An access manager that fails every request the test host refuses with a reply that ends in
// ContentAccessDenied and the refusal text, before anything is sent. For the QML engine.
class TestHostAccessManager : public QNetworkAccessManager
{
    Q_OBJECT

public:
    using QNetworkAccessManager::QNetworkAccessManager;

protected:
    QNetworkReply *createRequest(Operation operation, const QNetworkRequest &request,
                                 QIODevice *outgoingData) override;
};

} // namespace kivora::platform
