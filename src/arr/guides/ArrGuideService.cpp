#include "arr/guides/ArrGuideService.h"

#include "arr/ArrServiceBase.h"
#include "arr/guides/ArrJson.h"
#include "arr/guides/CustomFormatRules.h"
#include "arr/guides/QualityProfileRules.h"
#include "arr/guides/TrashTables.h"
#include "core/AppLogger.h"
#include "core/models/IntegrationError.h"
#include "core/text/StrictParsing.h"
#include "platform/Http.h"

#include <QJsonDocument>
#include <QSet>

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

namespace kivora {
namespace {

using arrjson::integerAt;
using arrjson::isArrayOfObjects;
using arrjson::textAt;
using platform::HttpRequest;
using platform::HttpResponse;

constexpr auto requestTimeout = 60s;
constexpr qsizetype refusalTextLimit = 300;
constexpr int rejectScore = -10000;

// A request to the server; nothing when the address is no URL (the callers then stop quietly).
std::optional<HttpRequest> arrRequest(const QString &baseURL, const QString &path,
                                      const QString &apiKey, const QByteArray &method = "GET")
{
    const QUrl url(baseURL + path, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty() || url.host().isEmpty())
        return std::nullopt;
    HttpRequest request;
    request.method = method;
    request.url = url;
    request.headers.set("X-Api-Key", apiKey.toUtf8());
    request.timeout = requestTimeout;
    request.totalTimeout = requestTimeout;
    return request;
}

std::optional<HttpRequest> arrWrite(const QString &baseURL, const QString &path,
                                    const QString &apiKey, const QByteArray &method,
                                    const QJsonObject &body)
{
    std::optional<HttpRequest> request = arrRequest(baseURL, path, apiKey, method);
    if (request) {
        request->headers.set("Content-Type", "application/json");
        request->body = QJsonDocument(body).toJson(QJsonDocument::Compact);
    }
    return request;
}

// An answer's body for a log line: its text, cut when a limit is given, or "no body" when it is
// not UTF-8.
QString bodyText(const QByteArray &body, qsizetype limit = -1)
{
    const std::optional<QString> text = text::decodeUtf8(body);
    if (!text)
        return u"no body"_s;
    return limit < 0 ? *text : text->left(limit);
}

// The JSON of a successful GET of `path`; nothing for a refusal, a body that is no JSON or an
// address that is no URL. A failed transfer throws.
QCoro::Task<std::optional<QJsonDocument>> readJSON(QString baseURL, QString path, QString apiKey)
{
    std::optional<HttpRequest> read = arrRequest(baseURL, path, apiKey);
    if (!read)
        co_return std::nullopt;
    const HttpResponse answer = co_await platform::Http::send(std::move(*read));
    if (!answer.isSuccess())
        co_return std::nullopt;
    QJsonParseError error {};
    const QJsonDocument document = QJsonDocument::fromJson(answer.body, &error);
    if (error.error != QJsonParseError::NoError)
        co_return std::nullopt;
    co_return document;
}

// The records of a successful list answer; nothing for any other answer.
QCoro::Task<std::optional<QJsonArray>> readObjectList(QString baseURL, QString path, QString apiKey)
{
    const std::optional<QJsonDocument> document = co_await readJSON(baseURL, path, apiKey);
    if (!document || !document->isArray() || !isArrayOfObjects(document->array()))
        co_return std::nullopt;
    co_return document->array();
}

// The first record whose "name" is exactly `name`.
std::optional<QJsonObject> firstNamed(const QJsonArray &records, const QString &name)
{
    for (const QJsonValue &record : records) {
        if (textAt(record.toObject(), u"name"_s) == name)
            return record.toObject();
    }
    return std::nullopt;
}

// The guide's folder names the service; anything but "radarr" is taken for Sonarr.
TrashService trashServiceOf(const QString &serviceType)
{
    return serviceType == u"radarr"_s ? TrashService::radarr : TrashService::sonarr;
}

QString labelOf(TrashService service)
{
    return service == TrashService::radarr ? u"Radarr"_s : u"Sonarr"_s;
}

bool renamingFlag(const QJsonObject &format)
{
    const QJsonValue flag = format.value(u"includeCustomFormatWhenRenaming"_s);
    return flag.isBool() && flag.toBool();
}

std::optional<qualityprofile::Sizes> sizesOf(const QJsonObject &object, const QString &min,
                                             const QString &preferred, const QString &max)
{
    const QJsonValue values[] = {object.value(min), object.value(preferred), object.value(max)};
    if (!std::all_of(std::begin(values), std::end(values),
                     [](const QJsonValue &value) { return value.isDouble(); }))
        return std::nullopt;
    return qualityprofile::Sizes {values[0].toDouble(), values[1].toDouble(), values[2].toDouble()};
}

void setSizes(QJsonObject &definition, const qualityprofile::Sizes &sizes)
{
    definition.insert(u"minSize"_s, sizes.min);
    definition.insert(u"preferredSize"_s, sizes.preferred);
    definition.insert(u"maxSize"_s, sizes.max);
}

// The JSON of GET /api/v3/<path>; nothing for a refusal or an address that is no URL. Throws
// on a failed transfer and, as IntegrationError, on a body that is no JSON.
QCoro::Task<std::optional<QJsonDocument>> fetchArrJSON(QString path, QString baseURL,
                                                       QString apiKey)
{
    std::optional<HttpRequest> read = arrRequest(baseURL, u"/api/v3/"_s + path, apiKey);
    if (!read)
        co_return std::nullopt;
    const HttpResponse answer = co_await platform::Http::send(std::move(*read));
    if (!answer.isSuccess())
        co_return std::nullopt;
    QJsonParseError error {};
    const QJsonDocument document = QJsonDocument::fromJson(answer.body, &error);
    if (error.error != QJsonParseError::NoError)
        throw IntegrationError::unknown(error.errorString());
    co_return document;
}

// The server's quality definitions; nothing when it refuses or answers another shape. Throws
// on a failed transfer and, as IntegrationError, on a body that is no JSON.
QCoro::Task<std::optional<QJsonArray>> qualityDefinitions(QString baseURL, QString apiKey)
{
    const std::optional<QJsonDocument> document =
        co_await fetchArrJSON(u"qualitydefinition"_s, baseURL, apiKey);
    if (!document || !document->isArray() || !isArrayOfObjects(document->array()))
        co_return std::nullopt;
    co_return document->array();
}

// Sends the whole list of quality definitions back; nothing when the address is no URL.
QCoro::Task<std::optional<HttpResponse>> writeQualityDefinitions(QString baseURL, QString apiKey,
                                                                 QJsonArray definitions)
{
    std::optional<HttpRequest> write =
        arrRequest(baseURL, u"/api/v3/qualitydefinition/update"_s, apiKey, "PUT");
    if (!write)
        co_return std::nullopt;
    write->headers.set("Content-Type", "application/json");
    write->body = QJsonDocument(definitions).toJson(QJsonDocument::Compact);
    co_return co_await platform::Http::send(std::move(*write));
}

QString animePreferenceName(ArrGuideService::AnimePreference preference)
{
    switch (preference) {
    case ArrGuideService::AnimePreference::subbed:
        return u"subbed"_s;
    case ArrGuideService::AnimePreference::dubbed:
        return u"dubbed"_s;
    case ArrGuideService::AnimePreference::raws:
        return u"raws"_s;
    }
    return QString();
}

// Sonarr's anime formats by preference: Anime Dual Audio, Dubs Only, Anime Raws.
struct AnimeScores
{
    int dualAudio;
    int dubsOnly;
    int raws;
};

AnimeScores animeScoresFor(ArrGuideService::AnimePreference preference)
{
    switch (preference) {
    case ArrGuideService::AnimePreference::dubbed:
        return {200, 100, -10000};
    case ArrGuideService::AnimePreference::raws:
        return {100, 50, 500};
    case ArrGuideService::AnimePreference::subbed:
        break;
    }
    return {150, -10000, -10000};
}

const QString animeDualAudioID = u"418f50b10f1907201b6cfdf881f467b7"_s;
const QString dubsOnlyID = u"9c14d194486c4014d422adc64092d794"_s;
const QString animeRawsID = u"b4a1b3d705159cdca36d71e57ca86871"_s;

// The guide's profile values written onto a server profile.
void applyGuideValues(QJsonObject &profile, const QJsonObject &guide, bool upgradeExistingFiles)
{
    profile.insert(u"upgradeAllowed"_s,
                   upgradeExistingFiles ? guide.value(u"upgradeAllowed"_s) : QJsonValue(false));
    if (upgradeExistingFiles && !guide.contains(u"upgradeAllowed"_s))
        profile.insert(u"upgradeAllowed"_s, true);
    const std::pair<QString, int> scores[] = {
        {u"minFormatScore"_s, 0}, {u"cutoffFormatScore"_s, 10000}, {u"minUpgradeFormatScore"_s, 1}};
    for (const auto &[key, fallback] : scores)
        profile.insert(key, guide.contains(key) ? guide.value(key) : QJsonValue(fallback));
    if (!isArrayOfObjects(guide.value(u"items"_s)) || !isArrayOfObjects(profile.value(u"items"_s)))
        return;
    QJsonArray items = profile.value(u"items"_s).toArray();
    qualityprofile::mergeAllowedQualities(guide.value(u"items"_s).toArray(), items);
    profile.insert(u"items"_s, items);
    const std::optional<QString> cutoff = textAt(guide, u"cutoff"_s);
    const std::optional<qint64> cutoffID =
        cutoff ? qualityprofile::qualityId(*cutoff, items) : std::nullopt;
    if (cutoffID)
        profile.insert(u"cutoff"_s, *cutoffID);
}

} // namespace

ArrGuideService::ArrGuideService(ArrServiceBase &service, TrashGuides guides, QObject *parent)
    : QObject(parent)
    , m_service(service)
    , m_guides(std::move(guides))
{ }

QString ArrGuideService::label() const
{
    return m_service.serviceName().isEmpty() ? u"arr"_s : m_service.serviceName();
}

QCoro::Task<bool> ArrGuideService::ensureCustomFormat(QString name, QJsonArray specifications,
                                                      QString baseURL, QUuid connectionID)
{
    const QString serviceLabel = label();
    std::exception_ptr failure;
    try {
        const QString key = co_await m_service.apiKey(connectionID);
        const std::optional<QJsonArray> formats =
            co_await readObjectList(baseURL, u"/api/v3/customformat"_s, key);
        if (!formats)
            co_return false;

        QJsonObject wanted {{u"name"_s, name},
                            {u"includeCustomFormatWhenRenaming"_s, false},
                            {u"specifications"_s, specifications}};
        const std::optional<QJsonObject> found = firstNamed(*formats, name);
        const std::optional<qint64> id =
            found ? integerAt(*found, u"id"_s) : std::optional<qint64>();
        if (id) {
            // Only what the conditions test counts: their names, their order and the renaming
            // flag may differ from ours.
            if (customformat::specificationKeys(found->value(u"specifications"_s))
                == customformat::specificationKeys(specifications)) {
                co_await scoreBlockFormat(name, baseURL, key, serviceLabel);
                co_return true;
            }
            wanted.insert(u"id"_s, *id);
            std::optional<HttpRequest> update = arrWrite(
                baseURL, u"/api/v3/customformat/"_s + QString::number(*id), key, "PUT", wanted);
            if (!update)
                co_return false;
            const HttpResponse answer = co_await platform::Http::send(std::move(*update));
            if (!answer.isSuccess()) {
                AppLogger::shared().warning(
                    u"Could not update %1 custom format '%2' (HTTP %3): %4"_s.arg(
                        serviceLabel, name, QString::number(answer.status),
                        bodyText(answer.body, refusalTextLimit)));
                co_return false;
            }
            AppLogger::shared().info(u"Updated '%1' custom format on %2"_s.arg(name, serviceLabel));
            co_await scoreBlockFormat(name, baseURL, key, serviceLabel);
            co_return true;
        }

        std::optional<HttpRequest> create =
            arrWrite(baseURL, u"/api/v3/customformat"_s, key, "POST", wanted);
        if (!create)
            co_return false;
        const HttpResponse answer = co_await platform::Http::send(std::move(*create));
        if (!answer.isSuccess()) {
            AppLogger::shared().warning(u"Could not create '%1' on %2 (HTTP %3): %4"_s.arg(
                name, serviceLabel, QString::number(answer.status),
                bodyText(answer.body, refusalTextLimit)));
            co_return false;
        }
        AppLogger::shared().info(u"Created '%1' custom format on %2"_s.arg(name, serviceLabel));
        co_await scoreBlockFormat(name, baseURL, key, serviceLabel);
        co_return true;
    } catch (const IntegrationError &) {
        failure = std::current_exception();
    } catch (const platform::HttpError &) {
        failure = std::current_exception();
    }
    AppLogger::shared().warning(u"Could not ensure the '%1' custom format on %2: %3"_s.arg(
        name, serviceLabel, ArrServiceBase::describeFailure(failure)));
    co_return false;
}

QCoro::Task<bool> ArrGuideService::ensureHashNameBlockFormat(QString baseURL, QUuid connectionID)
{
    const customformat::BlockFormat &format = customformat::hashNameBlockFormat();
    co_return co_await ensureCustomFormat(format.name, format.specifications, baseURL,
                                          connectionID);
}

QCoro::Task<bool> ArrGuideService::ensureAudioDescriptionBlockFormat(QString baseURL,
                                                                     QUuid connectionID)
{
    const customformat::BlockFormat &format = customformat::audioDescriptionBlockFormat();
    co_return co_await ensureCustomFormat(format.name, format.specifications, baseURL,
                                          connectionID);
}

QCoro::Task<bool> ArrGuideService::ensureExecutableBlockFormat(QString baseURL, QUuid connectionID)
{
    const customformat::BlockFormat &format = customformat::executableBlockFormat();
    co_return co_await ensureCustomFormat(format.name, format.specifications, baseURL,
                                          connectionID);
}

QCoro::Task<> ArrGuideService::scoreBlockFormat(QString name, QString baseURL, QString apiKey,
                                                QString serviceName)
{
    co_await scoreInProfiles(name, baseURL, apiKey, serviceName, std::nullopt);
}

QCoro::Task<> ArrGuideService::scoreFormatInProfiles(QString baseURL, QString apiKey,
                                                     QString formatName, QString serviceName)
{
    co_await scoreInProfiles(formatName, baseURL, apiKey, serviceName, rejectScore);
}

QCoro::Task<> ArrGuideService::scoreInProfiles(QString name, QString baseURL, QString apiKey,
                                               QString serviceName, std::optional<int> fixedScore)
{
    const auto warn = [&](const std::exception_ptr &failure) {
        AppLogger::shared().warning(u"Could not score '%1' on %2 profiles: %3"_s.arg(
            name, serviceName, ArrServiceBase::describeFailure(failure)));
    };
    try {
        const std::optional<QJsonArray> formats =
            co_await readObjectList(baseURL, u"/api/v3/customformat"_s, apiKey);
        if (!formats)
            co_return;
        const std::optional<QJsonObject> format = firstNamed(*formats, name);
        const std::optional<qint64> formatID =
            format ? integerAt(*format, u"id"_s) : std::optional<qint64>();
        if (!formatID)
            co_return;

        const std::optional<QJsonArray> profiles =
            co_await readObjectList(baseURL, u"/api/v3/qualityprofile"_s, apiKey);
        if (!profiles)
            co_return;

        for (const QJsonValue &listed : *profiles) {
            const std::optional<qint64> profileID = integerAt(listed.toObject(), u"id"_s);
            if (!profileID)
                continue;
            const QString path = u"/api/v3/qualityprofile/"_s + QString::number(*profileID);
            std::optional<QJsonDocument> profileBody;
            try {
                profileBody = co_await readJSON(baseURL, path, apiKey);
            } catch (const platform::HttpError &) {
                continue;
            }
            if (!profileBody || !profileBody->isObject())
                continue;
            QJsonObject profile = profileBody->object();
            const int score = fixedScore.value_or(qualityprofile::blockFormatScore(profile));
            QJsonArray items = arrjson::objectListAt(profile, u"formatItems"_s);
            if (!qualityprofile::setFormatScore(items, *formatID, name, score))
                continue;
            profile.insert(u"formatItems"_s, items);
            std::optional<HttpRequest> write = arrWrite(baseURL, path, apiKey, "PUT", profile);
            if (!write)
                continue;
            const HttpResponse written = co_await platform::Http::send(std::move(*write));
            if (!written.isSuccess())
                continue;
            // The reject scoring names the profile as the list did, the block scoring as the
            // profile read back did; they agree unless the profile was renamed in between.
            const QJsonObject &named = fixedScore ? listed.toObject() : profile;
            AppLogger::shared().info(u"Scored '%1' at %2 on %3 profile '%4'"_s.arg(
                name, QString::number(score), serviceName,
                textAt(named, u"name"_s).value_or(u"ID "_s + QString::number(*profileID))));
        }
    } catch (const platform::HttpError &) {
        warn(std::current_exception());
    }
}

QCoro::Task<> ArrGuideService::ensureLanguageFormat(QString baseURL, QUuid connectionID,
                                                    QString languageCode)
{
    const std::optional<qint64> languageID = customformat::languageID(languageCode);
    if (!languageID) {
        AppLogger::shared().debug(
            u"Language custom format: unsupported language code '%1', skipping"_s.arg(
                languageCode));
        co_return;
    }
    const QString formatName =
        customformat::languageFormatPrefix + customformat::languageDisplayName(languageCode);
    const QString serviceLabel = label();
    const auto warn = [&](const std::exception_ptr &failure) {
        AppLogger::shared().warning(u"Could not ensure language format on %1: %2"_s.arg(
            serviceLabel, ArrServiceBase::describeFailure(failure)));
    };
    QString key;
    QJsonArray formats;
    try {
        key = co_await m_service.apiKey(connectionID);
        std::optional<HttpRequest> list = arrRequest(baseURL, u"/api/v3/customformat"_s, key);
        if (!list)
            co_return;
        const HttpResponse listed = co_await platform::Http::send(std::move(*list));
        if (!listed.isSuccess())
            co_return;
        const QJsonDocument document = QJsonDocument::fromJson(listed.body);
        if (document.isArray() && isArrayOfObjects(document.array()))
            formats = document.array();

        // A format of the family under any other name is left over from an earlier language
        // or an earlier display name; it would go on refusing what the user now wants.
        for (const QJsonValue &held : std::as_const(formats)) {
            const std::optional<QString> name = textAt(held.toObject(), u"name"_s);
            const std::optional<qint64> id = integerAt(held.toObject(), u"id"_s);
            if (!name || !name->startsWith(customformat::languageFormatPrefix)
                || *name == formatName || !id)
                continue;
            std::optional<HttpRequest> remove = arrRequest(
                baseURL, u"/api/v3/customformat/"_s + QString::number(*id), key, "DELETE");
            if (!remove)
                continue;
            const HttpResponse removed = co_await platform::Http::send(std::move(*remove));
            if (removed.isSuccess())
                AppLogger::shared().info(
                    u"Removed stale language format '%1' from %2"_s.arg(*name, serviceLabel));
        }
    } catch (const IntegrationError &) {
        warn(std::current_exception());
        co_return;
    } catch (const platform::HttpError &) {
        warn(std::current_exception());
        co_return;
    }

    const std::optional<QJsonObject> match = firstNamed(formats, formatName);
    const std::optional<qint64> matchID =
        match ? integerAt(*match, u"id"_s) : std::optional<qint64>();
    if (matchID) {
        // Only the language id decides: the rest of the format is the user's to adjust.
        if (customformat::heldLanguageID(*match) != languageID)
            co_await updateLanguageFormat(baseURL, key, *matchID, formatName, *languageID,
                                          serviceLabel);
        co_await scoreFormatInProfiles(baseURL, key, formatName, serviceLabel);
        co_return;
    }

    std::optional<HttpRequest> create =
        arrWrite(baseURL, u"/api/v3/customformat"_s, key, "POST",
                 customformat::languageRejectFormat(formatName, *languageID));
    if (!create)
        co_return;
    HttpResponse created;
    try {
        created = co_await platform::Http::send(std::move(*create));
    } catch (const platform::HttpError &) {
        warn(std::current_exception());
        co_return;
    }
    if (!created.isSuccess()) {
        AppLogger::shared().warning(u"Could not create '%1' on %2 (HTTP %3)"_s.arg(
            formatName, serviceLabel, QString::number(created.status)));
        co_return;
    }
    AppLogger::shared().info(u"Created '%1' custom format on %2"_s.arg(formatName, serviceLabel));
    co_await scoreFormatInProfiles(baseURL, key, formatName, serviceLabel);
}

QCoro::Task<> ArrGuideService::updateLanguageFormat(QString baseURL, QString apiKey,
                                                    qint64 formatID, QString formatName,
                                                    qint64 languageID, QString serviceName)
{
    QJsonObject record = customformat::languageRejectFormat(formatName, languageID);
    record.insert(u"id"_s, formatID);
    std::optional<HttpRequest> update = arrWrite(
        baseURL, u"/api/v3/customformat/"_s + QString::number(formatID), apiKey, "PUT", record);
    if (!update)
        co_return;
    try {
        const HttpResponse answer = co_await platform::Http::send(std::move(*update));
        if (answer.isSuccess())
            AppLogger::shared().info(
                u"Updated '%1' language format on %2"_s.arg(formatName, serviceName));
    } catch (const platform::HttpError &) {
        AppLogger::shared().warning(u"Could not update language format on %1: %2"_s.arg(
            serviceName, ArrServiceBase::describeFailure(std::current_exception())));
    }
}

QCoro::Task<> ArrGuideService::syncTrashCustomFormats(QString baseURL, QUuid connectionID,
                                                      QString serviceType)
{
    const TrashService service = trashServiceOf(serviceType);
    const QString serviceLabel = labelOf(service);
    const TrashGuides guides = m_guides;
    QPointer<ArrGuideService> self(this);
    const auto endWarning = [&](const std::exception_ptr &failure) {
        AppLogger::shared().warning(u"⚠️ Could not sync TRaSH custom formats for %1: %2"_s.arg(
            serviceLabel, ArrServiceBase::describeFailure(failure)));
    };

    QString key;
    HttpResponse listed;
    try {
        key = co_await m_service.apiKey(connectionID);
        std::optional<HttpRequest> list = arrRequest(baseURL, u"/api/v3/customformat"_s, key);
        if (!list)
            co_return;
        listed = co_await platform::Http::send(std::move(*list));
    } catch (const IntegrationError &) {
        endWarning(std::current_exception());
        co_return;
    } catch (const platform::HttpError &) {
        endWarning(std::current_exception());
        co_return;
    }
    if (listed.status == 404) {
        AppLogger::shared().info(u"%1 custom formats endpoint not available"_s.arg(serviceLabel));
        co_return;
    }
    if (!listed.isSuccess())
        co_return;
    // An unreadable list is taken for an empty one: every guide format is then offered anew.
    QHash<QString, QJsonObject> existing;
    const QJsonDocument document = QJsonDocument::fromJson(listed.body);
    if (document.isArray() && isArrayOfObjects(document.array())) {
        for (const QJsonValue &record : document.array()) {
            const std::optional<QString> name = textAt(record.toObject(), u"name"_s);
            if (name)
                existing.insert(*name, record.toObject());
        }
    }
    AppLogger::shared().info(u"📋 %1 has %2 existing custom formats"_s.arg(
        serviceLabel, QString::number(existing.size())));

    const QList<TrashGuideFile> files = co_await guides.customFormatFiles(serviceType);
    if (!self)
        co_return;
    if (files.isEmpty()) {
        AppLogger::shared().warning(
            u"⚠️ Could not fetch TRaSH Guides custom format list for %1"_s.arg(serviceLabel));
        co_return;
    }
    AppLogger::shared().info(u"📥 Found %1 TRaSH Guide custom formats for %2"_s.arg(
        QString::number(files.size()), serviceLabel));
    self->m_trashScores.clear();
    const QHash<QString, int> &builtIn = builtInTrashScores(service);
    for (auto row = builtIn.cbegin(); row != builtIn.cend(); ++row)
        self->m_trashScores.insert(row.key(), {{u"default"_s, row.value()}});

    int created = 0;
    int updated = 0;
    int unchanged = 0;
    int failed = 0;
    for (const TrashGuideFile &file : files) {
        const std::optional<QJsonObject> trash = co_await TrashGuides::fetchJSON(file.url);
        const std::optional<QString> name =
            trash ? textAt(*trash, u"name"_s) : std::optional<QString>();
        if (!name) {
            ++failed;
            continue;
        }
        QJsonObject body = TrashGuides::arrCustomFormatBody(*trash);
        const auto held = existing.constFind(*name);
        const std::optional<qint64> id =
            held == existing.constEnd() ? std::nullopt : integerAt(*held, u"id"_s);
        if (id && renamingFlag(*held) == renamingFlag(body)
            && customformat::specificationKeys(held->value(u"specifications"_s))
                == customformat::specificationKeys(body.value(u"specifications"_s))) {
            ++unchanged;
            continue;
        }
        if (id)
            body.insert(u"id"_s, *id);
        std::optional<HttpRequest> write = id
            ? arrWrite(baseURL, u"/api/v3/customformat/"_s + QString::number(*id), key, "PUT", body)
            : arrWrite(baseURL, u"/api/v3/customformat"_s, key, "POST", body);
        if (!write)
            continue;
        HttpResponse answer;
        try {
            answer = co_await platform::Http::send(std::move(*write));
        } catch (const platform::HttpError &) {
            endWarning(std::current_exception());
            co_return;
        }
        if (answer.isSuccess()) {
            if (id) {
                ++updated;
            } else {
                ++created;
                existing.insert(*name, body);
            }
            continue;
        }
        ++failed;
        AppLogger::shared().debug(
            u"⚠️ Could not %1 %2 custom format '%3' from %4 (HTTP %5): %6"_s.arg(
                id ? u"update"_s : u"create"_s, serviceLabel, *name, file.name,
                QString::number(answer.status), bodyText(answer.body)));
    }
    if (!self)
        co_return;
    AppLogger::shared().info(
        u"✅ %1 TRaSH custom formats: %2 created, %3 updated, %4 unchanged, %5 failed. Loaded %6 "
        u"scores from built-in data."_s.arg(serviceLabel, QString::number(created),
                                            QString::number(updated), QString::number(unchanged),
                                            QString::number(failed),
                                            QString::number(self->m_trashScores.size())));
}

QCoro::Task<> ArrGuideService::applyTrashQualitySizes(QString baseURL, QUuid connectionID,
                                                      QString serviceType, QString sizeProfile)
{
    const QString serviceLabel = labelOf(trashServiceOf(serviceType));
    const QUrl fileURL = m_guides.fileURL(serviceType, u"quality-size"_s, sizeProfile + u".json"_s);
    const auto warn = [&](const std::exception_ptr &failure) {
        AppLogger::shared().warning(u"⚠️ Could not apply TRaSH quality sizes for %1: %2"_s.arg(
            serviceLabel, ArrServiceBase::describeFailure(failure)));
    };
    try {
        const QString key = co_await m_service.apiKey(connectionID);
        const std::optional<QJsonObject> file = co_await TrashGuides::fetchJSON(fileURL);
        if (!file) {
            AppLogger::shared().warning(
                u"⚠️ Could not download TRaSH quality sizes for %1 (%2)"_s.arg(serviceLabel,
                                                                                   sizeProfile));
            co_return;
        }
        const QJsonValue qualities = file->value(u"qualities"_s);
        if (!isArrayOfObjects(qualities)) {
            AppLogger::shared().warning(
                u"⚠️ Invalid TRaSH quality size format for %1"_s.arg(serviceLabel));
            co_return;
        }
        std::optional<QJsonArray> definitions = co_await qualityDefinitions(baseURL, key);
        if (!definitions)
            co_return;

        int applied = 0;
        for (const QJsonValue &value : qualities.toArray()) {
            const QJsonObject quality = value.toObject();
            const std::optional<QString> name = textAt(quality, u"quality"_s);
            const std::optional<qualityprofile::Sizes> sizes =
                sizesOf(quality, u"min"_s, u"preferred"_s, u"max"_s);
            if (!name || !sizes)
                continue;
            for (qsizetype i = 0; i < definitions->size(); ++i) {
                QJsonObject definition = definitions->at(i).toObject();
                if (textAt(definition, u"title"_s) != name
                    && textAt(definition.value(u"quality"_s).toObject(), u"name"_s) != name)
                    continue;
                setSizes(definition, qualityprofile::clampedSizes(*sizes));
                definitions->replace(i, definition);
                ++applied;
                break;
            }
        }

        // Sent even when nothing matched: the write is the same whole list either way.
        const std::optional<HttpResponse> answer =
            co_await writeQualityDefinitions(baseURL, key, *definitions);
        if (!answer)
            co_return;
        if (answer->isSuccess())
            AppLogger::shared().info(
                u"✅ %1 quality sizes updated (%2 qualities from TRaSH '%3' profile)"_s.arg(
                    serviceLabel, QString::number(applied), sizeProfile));
        else
            AppLogger::shared().warning(
                u"⚠️ Could not update %1 quality sizes (HTTP %2): %3"_s.arg(
                    serviceLabel, QString::number(answer->status), bodyText(answer->body)));
    } catch (const IntegrationError &) {
        warn(std::current_exception());
    } catch (const platform::HttpError &) {
        warn(std::current_exception());
    }
}

QCoro::Task<> ArrGuideService::capUncappedQualitySizes(QString baseURL, QUuid connectionID,
                                                       QString label)
{
    const auto warn = [&](const std::exception_ptr &failure) {
        AppLogger::shared().warning(u"%1 config sync: could not cap quality sizes: %2"_s.arg(
            label, ArrServiceBase::describeFailure(failure)));
    };
    try {
        const QString key = co_await m_service.apiKey(connectionID);
        std::optional<QJsonArray> definitions = co_await qualityDefinitions(baseURL, key);
        if (!definitions)
            co_return;
        int capped = 0;
        for (qsizetype i = 0; i < definitions->size(); ++i) {
            QJsonObject definition = definitions->at(i).toObject();
            const std::optional<qualityprofile::Sizes> sizes =
                sizesOf(definition, u"minSize"_s, u"preferredSize"_s, u"maxSize"_s);
            if (!sizes || !qualityprofile::isUncapped(*sizes))
                continue;
            setSizes(definition, qualityprofile::clampedSizes(*sizes));
            definitions->replace(i, definition);
            ++capped;
        }
        if (capped == 0)
            co_return;
        const std::optional<HttpResponse> answer =
            co_await writeQualityDefinitions(baseURL, key, *definitions);
        if (!answer)
            co_return;
        if (answer->isSuccess())
            AppLogger::shared().info(u"%1 config sync: capped %2 uncapped quality sizes"_s.arg(
                label, QString::number(capped)));
        else
            AppLogger::shared().warning(
                u"%1 config sync: could not cap quality sizes (HTTP %2): %3"_s.arg(
                    label, QString::number(answer->status), bodyText(answer->body)));
    } catch (const IntegrationError &) {
        warn(std::current_exception());
    } catch (const platform::HttpError &) {
        warn(std::current_exception());
    }
}

QCoro::Task<ArrGuideService::DubQualityChange>
ArrGuideService::repairManagedProfiles(QString baseURL, QUuid connectionID, qint64 profileID,
                                       QString label, std::optional<QString> animePreference,
                                       bool dubQualityEnabledByApp, bool upgradeExistingFiles)
{
    static const QString dubQuality = u"HDTV-1080p"_s;
    const QString profilePath = u"qualityprofile/"_s + QString::number(profileID);
    try {
        const QString key = co_await m_service.apiKey(connectionID);
        const std::optional<QJsonDocument> formats =
            co_await fetchArrJSON(u"customformat"_s, baseURL, key);
        if (!formats || !formats->isArray() || !isArrayOfObjects(formats->array()))
            co_return DubQualityChange::unchanged;
        const std::optional<QJsonDocument> read = co_await fetchArrJSON(profilePath, baseURL, key);
        if (!read || !read->isObject())
            co_return DubQualityChange::unchanged;

        QHash<qint64, QString> formatNames;
        for (const QJsonValue &format : formats->array()) {
            const std::optional<qint64> id = integerAt(format.toObject(), u"id"_s);
            const std::optional<QString> name = textAt(format.toObject(), u"name"_s);
            if (id && name)
                formatNames.insert(*id, *name);
        }
        QJsonObject profile = read->object();
        QStringList notes;
        DubQualityChange change = DubQualityChange::unchanged;

        if (isArrayOfObjects(profile.value(u"formatItems"_s))) {
            QJsonArray items = profile.value(u"formatItems"_s).toArray();
            if (qualityprofile::correctRetiredScorePenalties(items, formatNames)) {
                profile.insert(u"formatItems"_s, items);
                QStringList retired = qualityprofile::retiredScorePenalties().keys();
                retired.sort();
                notes.append(u"corrected retired score penalties (%1)"_s.arg(retired.join(u", ")));
            }
        }
        const QJsonValue upgrades = profile.value(u"upgradeAllowed"_s);
        if (upgradeExistingFiles && !(upgrades.isBool() && upgrades.toBool())) {
            profile.insert(u"upgradeAllowed"_s, true);
            notes.append(u"allowed upgrades to existing files"_s);
        }
        if (animePreference && isArrayOfObjects(profile.value(u"items"_s))) {
            const QJsonArray items = profile.value(u"items"_s).toArray();
            const std::optional<bool> allowed = qualityprofile::isQualityAllowed(dubQuality, items);
            if (allowed && *animePreference == u"dubbed"_s && !*allowed) {
                profile.insert(u"items"_s, qualityprofile::settingQuality(dubQuality, true, items));
                notes.append(u"allowed HDTV-1080p for dubbed anime"_s);
                change = DubQualityChange::enabled;
            } else if (allowed && *animePreference != u"dubbed"_s && *allowed
                       && dubQualityEnabledByApp) {
                // Only a quality we allowed ourselves is taken away; the user's own stays.
                profile.insert(u"items"_s,
                               qualityprofile::settingQuality(dubQuality, false, items));
                notes.append(u"removed HDTV-1080p, allowed only for dubbed anime"_s);
                change = DubQualityChange::removed;
            }
        }
        if (notes.isEmpty())
            co_return DubQualityChange::unchanged;

        std::optional<HttpRequest> write =
            arrWrite(baseURL, u"/api/v3/"_s + profilePath, key, "PUT", profile);
        if (!write)
            co_return DubQualityChange::unchanged;
        const HttpResponse answer = co_await platform::Http::send(std::move(*write));
        if (!answer.isSuccess()) {
            AppLogger::shared().warning(u"%1 managed profile repair not saved (profile %2)"_s.arg(
                label, QString::number(profileID)));
            co_return DubQualityChange::unchanged;
        }
        AppLogger::shared().info(u"%1 managed profile %2: %3"_s.arg(
            label, QString::number(profileID), notes.join(u"; "_s)));
        co_return change;
    } catch (const IntegrationError &) {
        AppLogger::shared().warning(u"%1 managed profile repair failed: %2"_s.arg(
            label, ArrServiceBase::describeFailure(std::current_exception())));
    } catch (const platform::HttpError &) {
        AppLogger::shared().warning(u"%1 managed profile repair failed: %2"_s.arg(
            label, ArrServiceBase::describeFailure(std::current_exception())));
    }
    co_return DubQualityChange::unchanged;
}

QCoro::Task<std::optional<qint64>> ArrGuideService::applyTrashQualityProfile(
    QString baseURL, QUuid connectionID, QString service, QString profileName,
    std::optional<AnimePreference> animePreference, bool upgradeExistingFiles)
{
    const QString serviceLabel = labelOf(trashServiceOf(service));
    const QUrl guideURL =
        m_guides.fileURL(service, u"quality-profiles"_s, profileName + u".json"_s);
    QPointer<ArrGuideService> self(this);
    const auto warn = [&](const std::exception_ptr &failure) {
        AppLogger::shared().warning(
            u"⚠️ Could not apply TRaSH quality profile '%1' for %2: %3"_s.arg(
                profileName, serviceLabel, ArrServiceBase::describeFailure(failure)));
    };
    QString key;
    QJsonObject guide;
    qint64 profileID = 0;
    try {
        key = co_await m_service.apiKey(connectionID);
        const std::optional<QJsonObject> downloaded = co_await TrashGuides::fetchJSON(guideURL);
        if (!downloaded) {
            AppLogger::shared().warning(
                u"⚠️ Could not download TRaSH quality profile '%1' for %2"_s.arg(profileName,
                                                                                     serviceLabel));
            co_return std::nullopt;
        }
        guide = *downloaded;
        const std::optional<QString> name = textAt(guide, u"name"_s);
        if (!name)
            co_return std::nullopt;
        const std::optional<QJsonDocument> listed =
            co_await fetchArrJSON(u"qualityprofile"_s, baseURL, key);
        if (!listed || !listed->isArray() || !isArrayOfObjects(listed->array()))
            co_return std::nullopt;
        const QJsonArray profiles = listed->array();
        if (profiles.isEmpty()) {
            AppLogger::shared().warning(
                u"⚠️ No existing quality profiles on %1 to use as template"_s.arg(
                    serviceLabel));
            co_return std::nullopt;
        }

        const std::optional<QJsonObject> existing = firstNamed(profiles, *name);
        const std::optional<qint64> existingID =
            existing ? integerAt(*existing, u"id"_s) : std::nullopt;
        if (existingID) {
            AppLogger::shared().info(
                u"🔄 %1 quality profile '%2' already exists (ID: %3) — updating in-place"_s.arg(
                    serviceLabel, *name, QString::number(*existingID)));
            QJsonObject profile = *existing;
            applyGuideValues(profile, guide, upgradeExistingFiles);
            std::optional<HttpRequest> write =
                arrWrite(baseURL, u"/api/v3/qualityprofile/"_s + QString::number(*existingID), key,
                         "PUT", profile);
            if (!write)
                co_return std::nullopt;
            const HttpResponse answer = co_await platform::Http::send(std::move(*write));
            if (!answer.isSuccess()) {
                AppLogger::shared().warning(
                    u"⚠️ Failed to update %1 quality profile '%2' (HTTP %3)"_s.arg(
                        serviceLabel, *name, QString::number(answer.status)));
                co_return std::nullopt;
            }
            AppLogger::shared().info(u"✅ Updated %1 quality profile '%2' (ID: %3)"_s.arg(
                serviceLabel, *name, QString::number(*existingID)));
            profileID = *existingID;
        } else {
            // A new profile starts as a copy of the server's first one, so every member the
            // guide does not set has a value this server accepts.
            QJsonObject profile = profiles.first().toObject();
            profile.insert(u"name"_s, *name);
            applyGuideValues(profile, guide, upgradeExistingFiles);
            profile.remove(u"id"_s);
            std::optional<HttpRequest> write =
                arrWrite(baseURL, u"/api/v3/qualityprofile"_s, key, "POST", profile);
            if (!write)
                co_return std::nullopt;
            const HttpResponse answer = co_await platform::Http::send(std::move(*write));
            if (!answer.isSuccess()) {
                AppLogger::shared().warning(
                    u"⚠️ Could not create %1 quality profile '%2' (HTTP %3): %4"_s.arg(
                        serviceLabel, *name, QString::number(answer.status),
                        bodyText(answer.body)));
                co_return std::nullopt;
            }
            const std::optional<qint64> createdID =
                integerAt(QJsonDocument::fromJson(answer.body).object(), u"id"_s);
            if (!createdID)
                co_return std::nullopt;
            AppLogger::shared().info(u"✅ Created %1 quality profile: '%2' (ID: %3)"_s.arg(
                serviceLabel, *name, QString::number(*createdID)));
            profileID = *createdID;
        }
    } catch (const IntegrationError &) {
        warn(std::current_exception());
        co_return std::nullopt;
    } catch (const platform::HttpError &) {
        warn(std::current_exception());
        co_return std::nullopt;
    }
    // The profile stands even when scoring it fails.
    if (self)
        co_await self->applyTrashProfileScores(baseURL, key, profileID, guide, serviceLabel,
                                               animePreference);
    co_return profileID;
}

QCoro::Task<>
ArrGuideService::applyTrashProfileScores(QString baseURL, QString apiKey, qint64 profileID,
                                         QJsonObject definition, QString serviceName,
                                         std::optional<AnimePreference> animePreference)
{
    const TrashService service =
        serviceName == u"Radarr"_s ? TrashService::radarr : TrashService::sonarr;
    QHash<QString, QString> wanted; // name -> guide id
    const QJsonObject named = definition.value(u"formatItems"_s).toObject();
    for (auto item = named.begin(); item != named.end(); ++item) {
        if (item.value().isString())
            wanted.insert(item.key(), item.value().toString());
    }
    AppLogger::shared().info(
        u"📊 %1 quality profile has %2 custom format entries from TRaSH profile definition"_s.arg(
            serviceName, QString::number(wanted.size())));

    if (m_trashScores.isEmpty()) {
        const QHash<QString, int> &builtIn = builtInTrashScores(service);
        for (auto row = builtIn.cbegin(); row != builtIn.cend(); ++row)
            m_trashScores.insert(row.key(), {{u"default"_s, row.value()}});
        AppLogger::shared().info(u"📊 Loaded %1 scores from built-in TRaSH Guides data for %2"_s.arg(
            QString::number(m_trashScores.size()), serviceName));
    }
    if (animePreference && serviceName == u"Sonarr"_s) {
        const AnimeScores anime = animeScoresFor(*animePreference);
        m_trashScores.insert(animeDualAudioID, {{u"default"_s, anime.dualAudio}});
        m_trashScores.insert(dubsOnlyID, {{u"default"_s, anime.dubsOnly}});
        m_trashScores.insert(animeRawsID, {{u"default"_s, anime.raws}});
        AppLogger::shared().info(u"📊 Applied anime preference '%1' score overrides for %2"_s.arg(
            animePreferenceName(*animePreference), serviceName));
    }
    // Read now: the cache may change while the requests below are out.
    const TrashScores scores = m_trashScores;
    const QHash<QString, QString> &builtInIDs = builtInTrashIDs(service);

    QHash<QString, qint64> serverFormats;
    try {
        const std::optional<QJsonArray> formats =
            co_await readObjectList(baseURL, u"/api/v3/customformat"_s, apiKey);
        if (!formats)
            throw IntegrationError(IntegrationError::Case::connectionFailed);
        for (const QJsonValue &format : *formats) {
            const std::optional<QString> name = textAt(format.toObject(), u"name"_s);
            const std::optional<qint64> id = integerAt(format.toObject(), u"id"_s);
            if (name && id)
                serverFormats.insert(*name, *id);
        }
    } catch (const std::exception &) {
        AppLogger::shared().warning(
            u"⚠️ %1 could not fetch custom formats from server"_s.arg(serviceName));
        co_return;
    }
    AppLogger::shared().info(u"📊 %1 server has %2 custom formats"_s.arg(
        serviceName, QString::number(serverFormats.size())));

    const QString path = u"/api/v3/qualityprofile/"_s + QString::number(profileID);
    QJsonObject profile;
    try {
        const std::optional<QJsonDocument> body = co_await readJSON(baseURL, path, apiKey);
        if (!body || !body->isObject())
            throw IntegrationError(IntegrationError::Case::connectionFailed);
        profile = body->object();
    } catch (const std::exception &) {
        AppLogger::shared().warning(u"⚠️ %1 could not fetch quality profile %2"_s.arg(
            serviceName, QString::number(profileID)));
        co_return;
    }

    QJsonArray items = arrjson::objectListAt(profile, u"formatItems"_s);
    QHash<qint64, qsizetype> indexByFormat;
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (const std::optional<qint64> format = integerAt(items.at(i).toObject(), u"format"_s))
            indexByFormat.insert(*format, i);
    }
    const auto setScore = [&](const QString &name, qint64 id, const QString &guideID) {
        const int score = scores.value(guideID).value(u"default"_s, 0);
        const auto at = indexByFormat.constFind(id);
        if (at != indexByFormat.constEnd()) {
            QJsonObject item = items.at(*at).toObject();
            item.insert(u"score"_s, score);
            items.replace(*at, item);
        } else {
            indexByFormat.insert(id, items.size());
            items.append(QJsonObject {{u"format"_s, id}, {u"name"_s, name}, {u"score"_s, score}});
        }
    };
    int fromDefinition = 0;
    QSet<qint64> matched;
    for (auto entry = wanted.cbegin(); entry != wanted.cend(); ++entry) {
        const auto server = serverFormats.constFind(entry.key());
        if (server == serverFormats.constEnd())
            continue;
        setScore(entry.key(), *server, entry.value());
        matched.insert(*server);
        ++fromDefinition;
    }
    // Formats the definition does not name are scored when the built-in data knows them.
    int byName = 0;
    for (auto server = serverFormats.cbegin(); server != serverFormats.cend(); ++server) {
        if (matched.contains(server.value()))
            continue;
        const auto guideID = builtInIDs.constFind(server.key());
        if (guideID == builtInIDs.constEnd() || !scores.contains(*guideID))
            continue;
        setScore(server.key(), server.value(), *guideID);
        ++byName;
    }
    AppLogger::shared().info(
        u"📊 %1 scored %2 CFs from profile definition + %3 additional CFs by name matching"_s.arg(
            serviceName, QString::number(fromDefinition), QString::number(byName)));

    profile.insert(u"formatItems"_s, items);
    std::optional<HttpRequest> write = arrWrite(baseURL, path, apiKey, "PUT", profile);
    if (!write)
        co_return;
    try {
        const HttpResponse answer = co_await platform::Http::send(std::move(*write));
        if (answer.isSuccess())
            AppLogger::shared().info(
                u"✅ Updated %1 quality profile '%2' with %3 custom format scores"_s.arg(
                    serviceName, textAt(profile, u"name"_s).value_or(QString()),
                    QString::number(fromDefinition + byName)));
        else
            AppLogger::shared().warning(
                u"⚠️ Failed to update %1 quality profile scores (profile ID: %2, HTTP %3)"_s
                    .arg(serviceName, QString::number(profileID), QString::number(answer.status)));
    } catch (const platform::HttpError &error) {
        AppLogger::shared().warning(
            u"⚠️ Failed to update %1 quality profile scores (profile ID: %2, network error: %3)"_s
                .arg(serviceName, QString::number(profileID), error.message()));
    }
}

} // namespace kivora
