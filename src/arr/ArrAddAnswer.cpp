#include "arr/ArrAddAnswer.h"

#include "core/AppLogger.h"
#include "core/models/IntegrationError.h"
#include "core/text/StrictParsing.h"

#include <QJsonDocument>
#include <QJsonObject>

using namespace Qt::Literals::StringLiterals;

namespace kivora {

void checkDuplicateAdd(int status, const QByteArray &body, const QString &serviceName)
{
    if (status == 409)
        throw IntegrationError(IntegrationError::Case::itemAlreadyExists);
    if (status == 400) {
        const std::optional<QString> text = text::decodeUtf8(body);
        if (!text)
            throw IntegrationError::addFailed(400);
        // Radarr and Sonarr name either validator whichever service answers.
        const bool duplicate = text->toLower().contains(u"already been added"_s)
            || text->contains(u"SeriesExistsValidator"_s)
            || text->contains(u"MovieExistsValidator"_s);
        if (duplicate) {
            AppLogger::shared().info(
                u"%1: item already exists — duplicate add prevented"_s.arg(serviceName), u"MS.2"_s);
            throw IntegrationError(IntegrationError::Case::itemAlreadyExists);
        }
        AppLogger::shared().error(u"%1 400 error: %2"_s.arg(serviceName, *text));
        throw IntegrationError::addFailed(400);
    }
    if (status >= 200 && status <= 299)
        return;
    if (const std::optional<QString> text = text::decodeUtf8(body))
        AppLogger::shared().error(
            u"%1 error (%2): %3"_s.arg(serviceName, QString::number(status), *text));
    throw IntegrationError::addFailed(status);
}

bool appNameMatches(const QByteArray &statusBody, const QString &expected)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(statusBody, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return false;
    const QJsonValue appName = document.object().value(u"appName"_s);
    if (!appName.isString())
        return false;
    return appName.toString().toLower() == expected.toLower();
}

} // namespace kivora
