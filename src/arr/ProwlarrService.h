#pragma once

#include "arr/ArrServiceBase.h"
#include "core/models/ArrApiModels.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUuid>
#include <qcoro/qcorotask.h>

namespace kivora {

// The client of Prowlarr's API v1: the connection test, the indexers Prowlarr holds, its catalogue
// of indexer definitions and adding an indexer from one of them. The API key comes from the base,
// under the Prowlarr key service. Keeps no state between calls; lives on the main thread.
class ProwlarrService : public ArrServiceBase
{
    Q_OBJECT

public:
    ProwlarrService(platform::SecretStore &secrets, ApiKeyCache &keys, QObject *parent = nullptr);

    // Whether the address answers as Prowlarr with this key: authenticationFailed on 401,
    // connectionFailed when no answer came, false for any other refusal or another application.
    QCoro::Task<bool> testConnection(QString baseURL, QString apiKey) override;

    // The indexers configured in Prowlarr. A refusal throws connectionFailed; a transfer error
    // and a body that does not decode reach the caller unchanged.
    QCoro::Task<QList<ProwlarrIndexer>> indexers(QString baseURL, QUuid connectionID);
    // Prowlarr's indexer definitions, whole and in its order; connectionFailed on a refusal and
    // on an answer that is no list of objects.
    QCoro::Task<QList<QJsonObject>> indexerSchema(QString baseURL, QUuid connectionID);
    // Adds an indexer built from a definition of the schema: switched on, as a new item, at
    // `priority`, with the definition's app profile when it names a real one (1 otherwise).
    // itemAlreadyExists when Prowlarr holds it already, addFailed with the status for any other
    // refusal.
    QCoro::Task<> addIndexer(QJsonObject definition, QString baseURL, QUuid connectionID,
                             int priority);

    // The body addIndexer() sends for `definition`.
    static QJsonObject indexerBody(QJsonObject definition, int priority);
};

} // namespace kivora
