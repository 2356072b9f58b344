#include "arr/AnimeReleaseProfiles.h"
#include "arr/SonarrService.h"
#include "core/AppLogger.h"
#include "core/models/IntegrationError.h"
#include "core/text/StrictParsing.h"
#include "platform/Http.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QSet>

using namespace Qt::Literals::StringLiterals;

namespace kivora {
namespace {

using platform::HttpRequest;
using platform::HttpResponse;
using namespace animeprofiles;

bool isCancellation(const std::exception &failure)
{
    const auto *http = dynamic_cast<const platform::HttpError *>(&failure);
    return http && http->kind() == platform::HttpError::Kind::cancelled;
}

// Anime by Sonarr's own series type, or a Japanese animated show Sonarr files as standard.
bool isAnime(const SonarrSeries &series)
{
    if (series.seriesType == u"anime"_s)
        return true;
    const bool japanese = series.originalLanguage && series.originalLanguage->name
        && series.originalLanguage->name->toLower() == u"japanese"_s;
    if (!japanese || !series.genres)
        return false;
    return std::any_of(series.genres->cbegin(), series.genres->cend(), [](const QString &genre) {
        const QString lower = genre.toLower();
        return lower == u"anime"_s || lower == u"animation"_s;
    });
}

// A whole JSON number; Sonarr's ids and tags are never fractions.
std::optional<qint64> integerOf(const QJsonValue &value)
{
    if (!value.isDouble() || double(value.toInteger()) != value.toDouble())
        return std::nullopt;
    return value.toInteger();
}

// The "tags" member as a list of integers; missing or of another shape, none.
QList<qint64> tagsOf(const QJsonObject &record)
{
    const QJsonValue tags = record.value(u"tags"_s);
    if (!tags.isArray())
        return {};
    QList<qint64> ids;
    for (const QJsonValue &tag : tags.toArray()) {
        const std::optional<qint64> id = integerOf(tag);
        if (!id)
            return {};
        ids.append(*id);
    }
    return ids;
}

QJsonArray jsonArray(const QList<qint64> &ids)
{
    QJsonArray array;
    for (const qint64 id : ids)
        array.append(id);
    return array;
}

// A list answer of objects; anything else is no list.
std::optional<QList<QJsonObject>> objectList(const QByteArray &body)
{
    const QJsonDocument document = QJsonDocument::fromJson(body);
    if (!document.isArray())
        return std::nullopt;
    QList<QJsonObject> objects;
    for (const QJsonValue &item : document.array()) {
        if (!item.isObject())
            return std::nullopt;
        objects.append(item.toObject());
    }
    return objects;
}

std::optional<QJsonObject> firstNamed(const QList<QJsonObject> &profiles, const QString &name)
{
    for (const QJsonObject &profile : profiles) {
        const QJsonValue stored = profile.value(u"name"_s);
        if (stored.isString() && stored.toString() == name)
            return profile;
    }
    return std::nullopt;
}

// How the profile lines show a stored member: its kind, and its value with "nil" for none.
QString kindOf(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Array:
        return u"array"_s;
    case QJsonValue::String:
        return u"string"_s;
    case QJsonValue::Double:
        return u"number"_s;
    case QJsonValue::Bool:
        return u"bool"_s;
    case QJsonValue::Object:
        return u"object"_s;
    case QJsonValue::Null:
        return u"null"_s;
    case QJsonValue::Undefined:
        break;
    }
    return u"absent"_s;
}

QString shown(const QJsonValue &value)
{
    if (value.isUndefined())
        return u"nil"_s;
    if (value.isString())
        return value.toString();
    if (value.isArray())
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    if (value.isObject())
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    // A lone number, bool or null: written as it would stand inside a list.
    const QByteArray inList = QJsonDocument(QJsonArray {value}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(inList.mid(1, inList.size() - 2));
}

// The entries of a list of objects; 0 for anything else.
qsizetype objectCount(const QJsonValue &value)
{
    const QJsonArray items = value.toArray();
    const bool allObjects = std::all_of(items.cbegin(), items.cend(),
                                        [](const QJsonValue &item) { return item.isObject(); });
    return value.isArray() && allObjects ? items.size() : 0;
}

QString bodyText(const QByteArray &body)
{
    return text::decodeUtf8(body).value_or(u"no body"_s);
}

QJsonArray preferredJson(const AnimeReleaseProfileSpec &spec)
{
    QJsonArray preferred;
    for (const AnimeReleaseProfileSpec::Preferred &term : spec.preferred)
        preferred.append(QJsonObject {{u"key"_s, term.key}, {u"value"_s, term.value}});
    return preferred;
}

QString tagListText(const QList<qint64> &ids)
{
    QStringList texts;
    for (const qint64 id : ids)
        texts.append(QString::number(id));
    return u"["_s + texts.join(u", "_s) + u"]"_s;
}

} // namespace

QCoro::Task<> SonarrService::applyAnimePreferenceTags(std::optional<QString> preference,
                                                      SonarrConnection connection)
{
    QPointer<SonarrService> self(this);
    const QString label = preferenceLabel(preference);
    qsizetype animeCount = 0;
    qsizetype updated = 0;
    try {
        QSet<qint64> preferenceTagIds;
        std::optional<qint64> wantedTagId;
        for (const QString &tagLabel : {dubbedLabel, subbedLabel}) {
            if (tagLabel == label) {
                // Only the wanted tag is created: a missing other tag has no series to leave.
                const qint64 id = co_await createTag(tagLabel, connection.serverURL, connection.id);
                ensureAlive(self);
                preferenceTagIds.insert(id);
                wantedTagId = id;
            } else {
                const std::optional<qint64> id =
                    co_await tagID(tagLabel, connection.serverURL, connection.id);
                ensureAlive(self);
                if (id)
                    preferenceTagIds.insert(*id);
            }
        }
        const QString key = co_await apiKey(connection.id);
        ensureAlive(self);
        const QList<SonarrSeries> library = co_await allSeries(connection);
        ensureAlive(self);
        QList<SonarrSeries> anime;
        std::copy_if(library.cbegin(), library.cend(), std::back_inserter(anime), isAnime);
        animeCount = anime.size();

        for (const SonarrSeries &series : std::as_const(anime)) {
            const QList<qint64> current = series.tags.value_or(QList<qint64>());
            // A series whose listed tags are right costs no request.
            if (mergedPreferenceTags(current, wantedTagId, preferenceTagIds) == current)
                continue;
            const QString path = u"/api/v3/series/"_s + QString::number(series.id);
            HttpRequest read;
            try {
                read = request(connection.serverURL, path, key, requestTimeout);
            } catch (const IntegrationError &) {
                continue;
            }
            const HttpResponse answer = co_await platform::Http::send(std::move(read));
            ensureAlive(self);
            if (!answer.isSuccess())
                continue;
            const QJsonDocument document = QJsonDocument::fromJson(answer.body);
            if (!document.isObject())
                continue;
            // The record goes back whole, as read, with only its tags changed: Sonarr replaces
            // the series with what it is sent, members this program does not know included.
            QJsonObject record = document.object();
            record.insert(
                u"tags"_s,
                jsonArray(mergedPreferenceTags(tagsOf(record), wantedTagId, preferenceTagIds)));
            HttpRequest write = request(connection.serverURL, path, key, requestTimeout);
            write.method = "PUT";
            write.headers.set("Content-Type", "application/json");
            write.body = QJsonDocument(record).toJson(QJsonDocument::Compact);
            const HttpResponse written = co_await platform::Http::send(std::move(write));
            ensureAlive(self);
            if (written.isSuccess())
                ++updated;
            else
                AppLogger::shared().warning(
                    u"⚠️ Failed to set the anime preference tag on '%1'"_s.arg(series.title));
        }
    } catch (const std::exception &failure) {
        if (!isCancellation(failure))
            AppLogger::shared().error(u"❌ Failed to tag anime series: "_s
                                      + ArrServiceBase::describeFailure(failure));
        co_return;
    }
    if (updated == 0)
        AppLogger::shared().debug(
            u"🏷️ All %1 anime series already match preference '%2'"_s.arg(
                QString::number(animeCount), label));
    else
        AppLogger::shared().info(
            u"🏷️ Set anime preference '%1' on %2 of %3 anime series"_s.arg(
                label, QString::number(updated), QString::number(animeCount)));
}

QCoro::Task<> SonarrService::syncAnimeReleaseProfiles(std::optional<QString> preference,
                                                      QString language, SonarrConnection connection)
{
    QPointer<SonarrService> self(this);
    const QString key = co_await apiKey(connection.id);
    ensureAlive(self);
    HttpRequest list =
        request(connection.serverURL, u"/api/v3/releaseprofile"_s, key, requestTimeout);
    const HttpResponse answer = co_await platform::Http::send(std::move(list));
    ensureAlive(self);
    if (answer.status == 404) {
        AppLogger::shared().info(u"Sonarr release profiles endpoint not available (likely "
                                 "Sonarr v4 — uses Custom Formats instead)"_s);
        co_return;
    }
    if (!answer.isSuccess())
        throw IntegrationError(IntegrationError::Case::connectionFailed);
    // An answer of another shape holds no profile of ours: every profile is then created.
    const QList<QJsonObject> stored = objectList(answer.body).value_or(QList<QJsonObject>());
    QSet<QString> storedNames;
    for (const QJsonObject &profile : stored) {
        if (profile.value(u"name"_s).isString())
            storedNames.insert(profile.value(u"name"_s).toString());
    }

    std::optional<qint64> dubbedTagId;
    std::optional<qint64> subbedTagId;
    if (preference == dubbedLabel || preference == subbedLabel) {
        std::optional<qint64> tagId;
        try {
            tagId = co_await createTag(*preference, connection.serverURL, connection.id);
        } catch (const std::exception &) {
            // The profile that needs it is skipped below, with a warning.
            tagId.reset();
        }
        ensureAlive(self);
        (preference == dubbedLabel ? dubbedTagId : subbedTagId) = tagId;
    }

    for (const AnimeReleaseProfileSpec &spec : animeReleaseProfiles(preference, language)) {
        QList<qint64> tags;
        if (spec.name == dubbedProfileName || spec.name == subbedProfileName) {
            const std::optional<qint64> tagId =
                spec.name == dubbedProfileName ? dubbedTagId : subbedTagId;
            // Unbound, the profile would apply to every series, subtitled anime included.
            if (!tagId) {
                AppLogger::shared().warning(
                    u"Sonarr '%1' not written: its preference tag could not be read or created"_s
                        .arg(spec.name));
                continue;
            }
            tags = {*tagId};
        }
        QJsonObject body {
            {u"name"_s, spec.name},
            {u"enabled"_s, true},
            {u"required"_s, QJsonArray::fromStringList(spec.required)},
            {u"ignored"_s, QJsonArray::fromStringList(spec.ignored)},
            {u"preferred"_s, preferredJson(spec)},
            {u"tags"_s, jsonArray(tags)},
        };

        if (storedNames.contains(spec.name)) {
            const QJsonObject held = *firstNamed(stored, spec.name);
            const std::optional<qint64> id = integerOf(held.value(u"id"_s));
            if (!id)
                continue;
            const QJsonValue required = held.value(u"required"_s);
            const QJsonValue ignored = held.value(u"ignored"_s);
            const QJsonValue preferred = held.value(u"preferred"_s);
            AppLogger::shared().info(
                u"📥 GET '%1' from Sonarr: required=%2:%3, ignored=%4:%5, preferredType=%6, "
                "preferredCount=%7"_s.arg(
                    spec.name, kindOf(required), shown(required), kindOf(ignored),
                    shown(ignored).left(200), kindOf(preferred),
                    QString::number(preferred.isArray() ? preferred.toArray().size() : -1)));
            // What the definition does not say is kept as the user left it.
            body.insert(u"id"_s, *id);
            if (spec.preferred.isEmpty())
                body.insert(u"preferred"_s,
                            preferred.isUndefined() ? QJsonValue(QJsonArray()) : preferred);
            const QJsonValue renaming = held.value(u"includePreferredWhenRenaming"_s);
            body.insert(u"includePreferredWhenRenaming"_s,
                        renaming.isUndefined() ? QJsonValue(false) : renaming);
            const QJsonValue indexer = held.value(u"indexerId"_s);
            body.insert(u"indexerId"_s, indexer.isUndefined() ? QJsonValue(0) : indexer);
            HttpRequest update;
            try {
                update = request(connection.serverURL,
                                 u"/api/v3/releaseprofile/"_s + QString::number(*id), key,
                                 requestTimeout);
            } catch (const IntegrationError &) {
                continue;
            }
            update.method = "PUT";
            update.headers.set("Content-Type", "application/json");
            // QJsonDocument writes an object's keys sorted.
            update.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
            AppLogger::shared().info(
                u"📤 PUT body for '%1': %2"_s.arg(spec.name, QString::fromUtf8(update.body)));
            const HttpResponse updated = co_await platform::Http::send(std::move(update));
            ensureAlive(self);
            if (!updated.isSuccess()) {
                AppLogger::shared().warning(
                    u"⚠️ Failed to update Sonarr release profile '%1' (HTTP %2): %3"_s.arg(
                        spec.name, QString::number(updated.status), bodyText(updated.body)));
                continue;
            }
            const QJsonDocument returned = QJsonDocument::fromJson(updated.body);
            if (!returned.isObject()) {
                AppLogger::shared().info(u"🔄 Updated Sonarr release profile: "_s + spec.name);
                continue;
            }
            const qsizetype preferredCount = objectCount(returned.object().value(u"preferred"_s));
            AppLogger::shared().info(
                u"🔄 Updated Sonarr release profile: %1 — Sonarr returned required=%2, "
                "preferredCount=%3"_s.arg(spec.name, shown(returned.object().value(u"required"_s)),
                                          QString::number(preferredCount)));
            continue;
        }

        HttpRequest create;
        try {
            create =
                request(connection.serverURL, u"/api/v3/releaseprofile"_s, key, requestTimeout);
        } catch (const IntegrationError &) {
            continue;
        }
        create.method = "POST";
        create.headers.set("Content-Type", "application/json");
        body.insert(u"includePreferredWhenRenaming"_s, false);
        body.insert(u"indexerId"_s, 0);
        create.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
        const HttpResponse created = co_await platform::Http::send(std::move(create));
        ensureAlive(self);
        if (created.isSuccess())
            AppLogger::shared().info(u"Created Sonarr release profile: %1 with tags %2"_s.arg(
                spec.name, tagListText(tags)));
        else
            AppLogger::shared().warning(
                u"Could not create Sonarr release profile '%1' (HTTP %2): %3"_s.arg(
                    spec.name, QString::number(created.status), bodyText(created.body)));
    }

    co_await applyAnimePreferenceTags(preference, connection);
}

QCoro::Task<> SonarrService::ensureAnimeReleaseProfiles(QString preference, QString language,
                                                        SonarrConnection connection)
{
    QPointer<SonarrService> self(this);
    try {
        const QString key = co_await apiKey(connection.id);
        ensureAlive(self);
        HttpRequest list;
        try {
            list = request(connection.serverURL, u"/api/v3/releaseprofile"_s, key, requestTimeout);
        } catch (const IntegrationError &) {
            co_return;
        }
        const HttpResponse answer = co_await platform::Http::send(std::move(list));
        ensureAlive(self);
        if (!answer.isSuccess())
            co_return;
        const std::optional<QList<QJsonObject>> stored = objectList(answer.body);
        if (!stored)
            co_return;
        // Only the sync sets up the first anime profile: a server without one was never set up
        // for an anime preference.
        if (!firstNamed(*stored, dubbedProfileName) && !firstNamed(*stored, subbedProfileName))
            co_return;
        const AnimeReleaseProfileSpec wanted =
            preference == dubbedLabel ? dubbedAnimeProfile(language) : subbedAnimeProfile(language);
        const std::optional<QJsonObject> held = firstNamed(*stored, wanted.name);
        if (held && releaseProfileIsCurrent(*held, wanted.required, wanted.ignored))
            co_return;
        AppLogger::shared().info(u"Sonarr '%1' is %2; re-applying release profiles for '%3'"_s.arg(
            wanted.name, held ? u"out of date"_s : u"missing"_s, preference));
        co_await syncAnimeReleaseProfiles(preference, language, connection);
    } catch (const std::exception &failure) {
        if (!isCancellation(failure))
            AppLogger::shared().warning(u"Sonarr anime release profile check failed: "_s
                                        + ArrServiceBase::describeFailure(failure));
    }
}

} // namespace kivora
