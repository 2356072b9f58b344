#include "platform/TestHostNetwork.h"

#include "platform/AppEnvironment.h"
#include "platform/TestHost.h"

#include <QMutex>
#include <QNetworkReply>
#include <QTimer>

#include <atomic>

using namespace Qt::Literals::StringLiterals;

namespace kivora::platform {

namespace TestHostNetwork {

namespace {

std::atomic<bool> g_installed {false};
QMutex g_mutex;
Allowances g_allowances;

bool isAllowedPreviewRead(const QByteArray &method, const QUrl &url, const Allowances &allowances)
{
    if (url.scheme() != u"https"_s)
        return false;
    const QString host = url.host();
    if (method == "GET") {
        if (host == tmdbImageHost || host == youTubeThumbnailHost)
            return true;
        return allowances.previewReadsEnabled && !allowances.backendHost.isEmpty()
            && host == allowances.backendHost;
    }
    if (method == "POST") {
        return allowances.previewReadsEnabled && !allowances.backendHost.isEmpty()
            && host == allowances.backendHost && url.path() == u"/v1/auth/token"_s;
    }
    return false;
}

bool isAllowedUpdateDownload(const QByteArray &method, const QUrl &url,
                             const Allowances &allowances)
{
    return allowances.updateTestEnabled && url.scheme() == u"https"_s && method == "GET"
        && url.host() == productWebHost && url.path().startsWith(updateDownloadPath);
}

} // namespace

std::optional<QString> refusal(const QByteArray &method, const QUrl &url,
                               const Allowances &allowances)
{
    const QByteArray verb = method.isEmpty() ? QByteArrayLiteral("GET") : method;
    if (allowances.previewMode && isAllowedPreviewRead(verb, url, allowances))
        return std::nullopt;
    if (isAllowedUpdateDownload(verb, url, allowances))
        return std::nullopt;
    const QString host = url.host().isEmpty() ? u"unknown host"_s : url.host();
    return u"Request refused: this is a test host, not the app (%1)"_s.arg(host);
}

void install(const QString &backendHost)
{
    if (!isTestHost() || g_installed.load())
        return;
    const AppEnvironment::EnvironmentSwitches &switches = AppEnvironment::switches();
    {
        const QMutexLocker lock(&g_mutex);
        g_allowances = {switches.previewMode, switches.previewReadsEnabled,
                        switches.updateTestEnabled, backendHost};
    }
    g_installed.store(true);
}

bool isInstalled()
{
    return g_installed.load();
}

std::optional<QString> refusalNow(const QByteArray &method, const QUrl &url)
{
    if (!g_installed.load())
        return std::nullopt;
    Allowances allowances;
    {
        const QMutexLocker lock(&g_mutex);
        allowances = g_allowances;
    }
    return refusal(method, url, allowances);
}

} // namespace TestHostNetwork

namespace {

// A reply that fails as soon as the event loop runs, as a refused connection would.
class RefusedReply : public QNetworkReply
{
public:
    RefusedReply(QNetworkAccessManager::Operation operation, const QNetworkRequest &request,
                 const QString &message, QObject *parent)
        : QNetworkReply(parent)
    {
        setRequest(request);
        setUrl(request.url());
        setOperation(operation);
        // After open(), which clears the error text.
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
        setError(ContentAccessDenied, message);
        QTimer::singleShot(0, this, [this] {
            setFinished(true);
            emit errorOccurred(error());
            emit finished();
        });
    }

    void abort() override { }
    qint64 bytesAvailable() const override { return 0; }

protected:
    qint64 readData(char *, qint64) override { return -1; }
};

QByteArray methodOf(QNetworkAccessManager::Operation operation, const QNetworkRequest &request)
{
    switch (operation) {
    case QNetworkAccessManager::HeadOperation:
        return QByteArrayLiteral("HEAD");
    case QNetworkAccessManager::GetOperation:
        return QByteArrayLiteral("GET");
    case QNetworkAccessManager::PutOperation:
        return QByteArrayLiteral("PUT");
    case QNetworkAccessManager::PostOperation:
        return QByteArrayLiteral("POST");
    case QNetworkAccessManager::DeleteOperation:
        return QByteArrayLiteral("DELETE");
    case QNetworkAccessManager::CustomOperation:
        return request.attribute(QNetworkRequest::CustomVerbAttribute).toByteArray();
    case QNetworkAccessManager::UnknownOperation:
        break;
    }
    return {};
}

} // namespace

QNetworkReply *TestHostAccessManager::createRequest(Operation operation,
                                                    const QNetworkRequest &request,
                                                    QIODevice *outgoingData)
{
    if (const auto refused =
            TestHostNetwork::refusalNow(methodOf(operation, request), request.url()))
        return new RefusedReply(operation, request, *refused, this);
    return QNetworkAccessManager::createRequest(operation, request, outgoingData);
}

} // namespace kivora::platform
