#pragma once

#include <QByteArray>
#include <QString>

namespace kivora {

// Judges the answer of an add (a film posted to Radarr, a series to Sonarr): returns on success,
// throws IntegrationError itemAlreadyExists when the service already holds the title, and
// IntegrationError addFailed with the status for any other failure. `serviceName` labels the log
// lines ("Radarr", "Sonarr").
void checkDuplicateAdd(int status, const QByteArray &body, const QString &serviceName);

// Whether a system-status answer comes from the expected application ("Radarr", "Sonarr",
// "Prowlarr"), so an address of the wrong application fails a connection test even when it takes
// the key. Letter case is ignored; nothing else is.
bool appNameMatches(const QByteArray &statusBody, const QString &expected);

} // namespace kivora
