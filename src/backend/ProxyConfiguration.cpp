#include "backend/ProxyConfiguration.h"

#include "backend/DeploymentDefaults.h"
#include "core/AppLogger.h"
#include "core/text/StrictParsing.h"
#include "platform/SecretStore.h"
#include "platform/TestHost.h"
#include "platform/UserDefaults.h"

#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QMutexLocker>

#include <algorithm>
#include <array>
#include <utility>

using namespace Qt::Literals::StringLiterals;

namespace kivora {

namespace {

struct Values
{
    QUrl baseURL;
    QString proxyKey;
    QString analyticsSigningKey;
};

struct Store
{
    QMutex mutex;
    std::optional<Values> values;
    std::optional<QString> proxyKeyOverride;
    std::optional<QString> analyticsSigningKeyOverride;
};

// The two keys a developer may override at run time, each a secret-store item that earlier builds
// read from the defaults file under the same name.
struct KeyOverride
{
    QStringView account;
    QStringView description;
    std::optional<QString> Store::*held;
};

constexpr std::array<KeyOverride, 2> kKeyOverrides {{
    {ProxyConfiguration::proxyKeyAccount, u"proxy key", &Store::proxyKeyOverride},
    {ProxyConfiguration::analyticsSigningKeyAccount, u"analytics signing key",
     &Store::analyticsSigningKeyOverride},
}};

Store &store()
{
    static Store instance;
    return instance;
}

bool isLoopbackHost(const QString &host)
{
    if (host.compare(u"localhost"_s, Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

Values readValues(platform::UserDefaults &defaults)
{
    Values values;
    const QUrl builtIn =
        ProxyConfiguration::acceptedBaseURL(QString::fromUtf8(deployment::backendURL))
            .value_or(QUrl());
    values.baseURL = builtIn;
    if (const auto text = defaults.stringValue(ProxyConfiguration::baseURLKey.toString())) {
        if (const auto accepted = ProxyConfiguration::acceptedBaseURL(*text)) {
            values.baseURL = *accepted;
        } else {
            AppLogger::shared().warning(
                u"Backend address setting ignored: it must be an https address with nothing after "
                u"the host (http only for this machine); using the built-in address"_s);
        }
    }
    if (values.baseURL.isEmpty())
        AppLogger::shared().error(u"No valid backend address is configured"_s);

    values.proxyKey = QString::fromUtf8(deployment::proxyKey);
    values.analyticsSigningKey = QString::fromUtf8(deployment::analyticsSigningKey);
    return values;
}

Values currentValues()
{
    Store &s = store();
    QMutexLocker lock(&s.mutex);
    if (!s.values)
        s.values = readValues(platform::UserDefaults::standard());
    return *s.values;
}

void logDeleteSkipped()
{
    AppLogger::shared().infoIfChanged(u"keychain-write-test-host"_s,
                                      u"Keychain delete skipped — test host"_s);
}

// The result of a clean-up deletion is of no interest: an item that is not there is what we
// want, and nothing else can be done about one that cannot be removed.
QCoro::Task<> deleteQuietly(platform::SecretStore *secrets, QString service, QString account)
{
    if (platform::isTestHost()) {
        logDeleteSkipped();
        co_return;
    }
    co_await secrets->remove(std::move(service), std::move(account));
}

} // namespace

std::optional<QUrl> ProxyConfiguration::acceptedBaseURL(const QString &text)
{
    QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty() || url.hasQuery()
        || url.hasFragment())
        return std::nullopt;
    const QString scheme = url.scheme();
    if (scheme != u"https"_s && !(scheme == u"http"_s && isLoopbackHost(url.host())))
        return std::nullopt;
    if (!url.path().isEmpty() && url.path() != u"/"_s)
        return std::nullopt;
    url.setPath(QString());
    return url;
}

QUrl ProxyConfiguration::baseURL()
{
    return currentValues().baseURL;
}

QString ProxyConfiguration::baseURLString()
{
    return baseURL().toString(QUrl::FullyEncoded);
}

QString ProxyConfiguration::healthURLString()
{
    return baseURLString() + u"/health"_s;
}

QString ProxyConfiguration::dashboardURLString()
{
    return baseURLString() + u"/dashboard"_s;
}

QString ProxyConfiguration::proxyKey()
{
    {
        Store &s = store();
        QMutexLocker lock(&s.mutex);
        if (s.proxyKeyOverride)
            return *s.proxyKeyOverride;
    }
    return currentValues().proxyKey;
}

QString ProxyConfiguration::analyticsSigningKey()
{
    {
        Store &s = store();
        QMutexLocker lock(&s.mutex);
        if (s.analyticsSigningKeyOverride)
            return *s.analyticsSigningKeyOverride;
    }
    return currentValues().analyticsSigningKey;
}

void ProxyConfiguration::reload(platform::UserDefaults *defaults)
{
    Values values = readValues(defaults ? *defaults : platform::UserDefaults::standard());
    Store &s = store();
    QMutexLocker lock(&s.mutex);
    s.values = std::move(values);
}

QCoro::Task<> ProxyConfiguration::loadKeyOverrides(platform::UserDefaults *defaults,
                                                   platform::SecretStore *secrets)
{
    if (platform::isTestHost())
        co_return;
    const QString service = keyOverrideService.toString();
    for (const KeyOverride &key : kKeyOverrides) {
        const QString account = key.account.toString();
        if (const std::optional<QString> retired = defaults->stringValue(account)) {
            // A key left in the defaults file would sit in plain text beside every other setting.
            bool moved = retired->isEmpty();
            if (!moved) {
                const platform::SecretStore::Result saved =
                    co_await secrets->save(service, account, retired->toUtf8());
                moved = saved.succeeded();
                if (!moved) {
                    AppLogger::shared().warning(
                        u"The %1 override could not be moved to the secret store: %2"_s.arg(
                            key.description, platform::SecretStore::toString(saved.status)));
                }
            }
            if (moved)
                defaults->remove(account);
        }

        const platform::SecretStore::ReadResult read = co_await secrets->read(service, account);
        std::optional<QString> override;
        if (read.succeeded()) {
            override = text::decodeUtf8(read.secret);
            if (override && override->isEmpty())
                override.reset();
        }
        Store &s = store();
        QMutexLocker lock(&s.mutex);
        s.*key.held = std::move(override);
    }
}

QByteArray ProxyConfiguration::xorBytes(QByteArrayView a, QByteArrayView b)
{
    const qsizetype length = std::min(a.size(), b.size());
    QByteArray result(length, Qt::Uninitialized);
    for (qsizetype i = 0; i < length; ++i)
        result[i] = char(a[i] ^ b[i]);
    return result;
}

QString ProxyConfiguration::decodeMaskedText(QByteArrayView a, QByteArrayView b)
{
    const QByteArray bytes = xorBytes(a, b);
    return text::decodeUtf8(bytes).value_or(QString());
}

QCoro::Task<> ProxyConfiguration::runKeychainCleanupOnce(platform::UserDefaults *defaults,
                                                         platform::SecretStore *secrets)
{
    const QString flag = u"com.kivora.keychainCleanupV1Done"_s;
    if (defaults->boolValue(flag).value_or(false))
        co_return;
    static const std::array<std::pair<QStringView, QStringView>, 4> retired {{
        {u"com.kivora.proxy", u"proxySharedSecret"},
        {u"com.kivora.proxy", u"analyticsSecret"},
        {u"com.kivora.trakt", u"traktClientId"},
        {u"com.kivora.trakt", u"traktClientSecret"},
    }};
    for (const auto &[service, account] : retired)
        co_await deleteQuietly(secrets, service.toString(), account.toString());
    defaults->set(flag, true);
}

QCoro::Task<> ProxyConfiguration::removeRetiredDataOnce(platform::UserDefaults *defaults,
                                                        platform::SecretStore *secrets)
{
    const QString flag = u"com.kivora.traktDataRemovedV1Done"_s;
    if (defaults->boolValue(flag).value_or(false))
        co_return;
    if (const auto stored = defaults->dataValue(u"traktConnection"_s)) {
        const QJsonDocument document = QJsonDocument::fromJson(*stored);
        const QJsonValue id = document.isObject() ? document.object().value(u"id"_s) : QJsonValue();
        if (id.isString()) {
            const QString service = u"com.kivo.trakt"_s;
            co_await deleteQuietly(secrets, service, u"accessToken-"_s + id.toString());
            co_await deleteQuietly(secrets, service, u"refreshToken-"_s + id.toString());
        }
    }
    for (const QString &key : {u"traktConnection"_s, u"traktFeatureEnabled"_s,
                               u"failedExternalDeletions"_s, u"KivoSyncPermanentAddFailuresV1"_s})
        defaults->remove(key);
    defaults->set(flag, true);
}

} // namespace kivora
