#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include <exception>

namespace kivora {

// Keeps one working application entry for a Radarr or Sonarr in Prowlarr, so Prowlarr hands its
// indexers to that service: keeps a working entry, repairs a single broken one, or creates one
// from Prowlarr's own template. Nothing is saved that Prowlarr's test of the entry refused. When
// one side cannot reach the other at a loopback address, the same address is tried under the
// names container runtimes give the host machine.
//
// A value made for one link; it logs nothing and answers an outcome whose failure carries a whole
// sentence for the user. Requests go one after the other over the calling thread's manager.
class ProwlarrAppLinkClient
{
public:
    // The service to link.
    struct App
    {
        // "Radarr" or "Sonarr": Prowlarr's implementation name for it, the base of the entry's
        // name and the service's name in user texts.
        QString name;
        // The service's address as this program knows it.
        QString serverURL;
        QString apiKey;
    };

    struct LinkOutcome
    {
        enum class Kind {
            // A usable entry existed and passed Prowlarr's test; nothing was changed.
            alreadyLinked,
            // An entry was created or repaired and Prowlarr took it.
            linked,
            // Every entry for the service has its sync switched off; nothing was touched.
            syncDisabled,
            // `message` tells the user why.
            failed,
        };
        Kind kind = Kind::failed;
        QString message;

        static LinkOutcome of(Kind kind) { return {kind, {}}; }
        static LinkOutcome failure(const QString &message) { return {Kind::failed, message}; }
        bool operator==(const LinkOutcome &) const = default;
    };

    // One validation failure of Prowlarr's.
    struct TestFailure
    {
        // Prowlarr's "propertyName"; empty when absent.
        QString property;
        QString message;
        bool operator==(const TestFailure &) const = default;
    };

    // How a request of the link fails; description() is the user's text.
    class LinkError : public std::exception
    {
    public:
        enum class Case { unexpected, invalidAddress, unreadable };

        explicit LinkError(Case errorCase, int status = 0);

        Case errorCase() const { return m_case; }
        int status() const { return m_status; }
        QString description() const;
        const char *what() const noexcept override { return m_what.constData(); }

    private:
        Case m_case;
        int m_status;
        QByteArray m_what;
    };

    // Prowlarr's address as configured; cleaned again before every request.
    QString prowlarrURL;
    QString prowlarrAPIKey;

    // Never throws: every failure on the way ends as a failed outcome.
    QCoro::Task<LinkOutcome> link(App app) const;

    // The addresses to try for `address`: itself without trailing slashes, and for a loopback
    // host also the same address at "host.docker.internal" and "host.containers.internal".
    // Empty when the text is no address with a host.
    static QStringList addressCandidates(const QString &address);
    // The errors of a validation answer, warnings left out.
    static QList<TestFailure> testFailures(const QByteArray &body);
};

} // namespace kivora
