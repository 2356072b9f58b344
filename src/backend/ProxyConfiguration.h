#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <QUrl>
#include <qcoro/qcorotask.h>

#include <optional>

namespace kivora {

namespace platform {
class SecretStore;
class UserDefaults;
} // namespace platform

// Where the program's own backend lives, the addresses built on it, and the two keys of the
// deployment: the proxy key that the token exchange presents, and the key that signs analytics
// uploads.
//
// Each value is a setting whose default comes from the build (the CMake cache variables
// KIVORA_BACKEND_URL, KIVORA_PROXY_KEY and KIVORA_ANALYTICS_SIGNING_KEY), so key values never live
// in the source tree; a developer pointing a build at another deployment overrides them at run
// time: the address with a user-defaults value under the key below, each key with a secret-store
// item (keys are secrets, so they are kept with the other secrets, never in the defaults file).
// The defaults are read once, on first use, and kept until reload(); the keys' items are read by
// loadKeyOverrides(). The token manager and the request runner read the values per request, so
// a reload reaches them.
//
// The base address must be an https address with nothing after the host and port; plain http is
// taken only for a loopback host (a backend on this machine), because the proxy key and bearer
// tokens travel with every request. An override that breaks these rules is logged and ignored.
class ProxyConfiguration
{
public:
    ProxyConfiguration() = delete;

    static constexpr QStringView baseURLKey = u"KivoBackendBaseURL";
    // The secret-store items of the two keys' overrides. Earlier builds read them from the user
    // defaults under the same names; loadKeyOverrides() moves any it finds there.
    static constexpr QStringView keyOverrideService = u"com.kivora.backend";
    static constexpr QStringView proxyKeyAccount = u"KivoBackendProxyKey";
    static constexpr QStringView analyticsSigningKeyAccount = u"KivoAnalyticsSigningKey";

    // "https://host" with no path and no trailing slash, so the derived addresses below can be
    // built by appending text.
    static QUrl baseURL();
    static QString baseURLString();
    static QString healthURLString(); // base + "/health"
    static QString dashboardURLString(); // base + "/dashboard"
    static QString proxyKey();
    static QString analyticsSigningKey();

    // Reads the settings again from `defaults` (UserDefaults::standard() when null); later reads
    // see the new values. The proxy key's override stays as loaded. Thread-safe.
    static void reload(platform::UserDefaults *defaults = nullptr);

    // Reads the overrides of the proxy key and the analytics signing key from the secret store;
    // an absent or empty item leaves the built-in key. An override still found under its retired
    // user-defaults key is first moved into the secret store (and removed from the defaults once
    // stored). In a test host neither store is touched. Run at launch, before the first token
    // exchange; both stores must outlive the task.
    static QCoro::Task<> loadKeyOverrides(platform::UserDefaults *defaults,
                                          platform::SecretStore *secrets);

    // The base address a text names, normalised (a trailing slash dropped), or nothing when it
    // is not an acceptable backend address (see above).
    static std::optional<QUrl> acceptedBaseURL(const QString &text);

    // Byte i of the result is a[i] XOR b[i]; the result has the shorter length.
    static QByteArray xorBytes(QByteArrayView a, QByteArrayView b);
    // xorBytes() read as UTF-8; the empty text when that is not valid UTF-8.
    static QString decodeMaskedText(QByteArrayView a, QByteArrayView b);

    // One-time clean-ups run at launch. Each does its work once per user-defaults domain, guarded
    // by a flag, and never fails: secret-store answers are ignored (an absent item is fine). In a
    // test host no secret is touched and each skipped delete is logged once. Both stores must
    // outlive the task.
    //
    // Removes the retired proxy and Trakt client secrets ("com.kivora.keychainCleanupV1Done").
    static QCoro::Task<> runKeychainCleanupOnce(platform::UserDefaults *defaults,
                                                platform::SecretStore *secrets);
    // Removes the data of the retired Trakt connection ("com.kivora.traktDataRemovedV1Done").
    static QCoro::Task<> removeRetiredDataOnce(platform::UserDefaults *defaults,
                                               platform::SecretStore *secrets);
};

} // namespace kivora
