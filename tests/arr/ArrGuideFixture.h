#pragma once

#include "arr/ApiKeyCache.h"
#include "arr/ArrServiceBase.h"
#include "arr/guides/ArrGuideService.h"
#include "platform/MemorySecretStore.h"
#include "support/FakeArr.h"
#include "support/FakeTrashGuides.h"
#include "support/Fixtures.h"

#include <QJsonArray>
#include <QJsonObject>

namespace kivora::test {

// A Radarr or Sonarr fake, the guide host and the guide service between them. Only
// `connection` has a key ("key"); `keyless` has none.
struct ArrGuideFixture
{
    explicit ArrGuideFixture(FakeArr::Kind kind = FakeArr::Kind::radarr)
        : arr(kind, QStringLiteral("key"))
        , service(kind == FakeArr::Kind::radarr ? ArrServiceBase::radarrKeyService
                                                : ArrServiceBase::sonarrKeyService,
                  arr.appName(), secrets, keys)
        , guides(service, TrashGuides(guideHost.host(), guideHost.host()))
    { }

    // The requests that changed something on the server, as "PUT /api/v3/customformat/4".
    QStringList writes()
    {
        QStringList found;
        for (const RecordedRequest &request : arr.server().requests()) {
            if (request.method != "GET")
                found.append(QString::fromLatin1(request.method) + u' ' + request.path);
        }
        return found;
    }

    QUuid connection = QUuid::fromString(QStringLiteral("6f9619ff-8b86-d011-b42d-00cf4fc964ff"));
    QUuid keyless = QUuid::fromString(QStringLiteral("00000000-8b86-d011-b42d-00cf4fc964ff"));
    platform::MemorySecretStore secrets;
    ApiKeyCache keys {[account = connection.toString(QUuid::WithoutBraces).toUpper()](
                          ApiKeyItem item) -> QCoro::Task<std::optional<QString>> {
        if (item.account == account)
            co_return QStringLiteral("key");
        co_return std::nullopt;
    }};
    FakeArr arr;
    FakeTrashGuides guideHost;
    ArrServiceBase service;
    ArrGuideService guides;
};

inline QJsonObject titleCondition(const QString &name, const QString &expression,
                                  bool required = true)
{
    return QJsonObject {
        {QStringLiteral("name"), name},
        {QStringLiteral("implementation"), QStringLiteral("ReleaseTitleSpecification")},
        {QStringLiteral("negate"), false},
        {QStringLiteral("required"), required},
        {QStringLiteral("fields"),
         QJsonArray {QJsonObject {{QStringLiteral("name"), QStringLiteral("value")},
                                  {QStringLiteral("value"), expression}}}},
    };
}

} // namespace kivora::test
