#pragma once

#include "arr/guides/TrashGuides.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUuid>
#include <qcoro/qcorotask.h>

#include <optional>

namespace kivora {

class ArrServiceBase;

// Keeps a Radarr or Sonarr server's custom formats, quality profiles and quality sizes the way
// the application wants them: its own block formats, the TRaSH Guides' formats, profiles and
// sizes. Every record is read from the server and written back whole, so members this code
// does not know survive. The service gives the API key and the label of log lines; it outlives
// this object.
//
// No operation throws: each ends in a log line or in silence, and the caller goes on. Every
// request to the server carries "X-Api-Key" and a 60 s limit; an answer counts when its status
// is 200-299. Addresses are the server address as stored, followed by the API path.
class ArrGuideService : public QObject
{
    Q_OBJECT

public:
    explicit ArrGuideService(ArrServiceBase &service, TrashGuides guides = TrashGuides(),
                             QObject *parent = nullptr);

    // Makes sure the server has a custom format of exactly this name testing exactly these
    // conditions (created, or rewritten when they differ), then gives it its blocking score in
    // every quality profile. True when the format is there in the wanted form.
    QCoro::Task<bool> ensureCustomFormat(QString name, QJsonArray specifications, QString baseURL,
                                         QUuid connectionID);
    QCoro::Task<bool> ensureHashNameBlockFormat(QString baseURL, QUuid connectionID);
    QCoro::Task<bool> ensureAudioDescriptionBlockFormat(QString baseURL, QUuid connectionID);
    QCoro::Task<bool> ensureExecutableBlockFormat(QString baseURL, QUuid connectionID);

    // Gives the named format, in every quality profile, a score that keeps a release matching it
    // 10000 below the profile's minimum even when it matches every positive format too.
    static QCoro::Task<> scoreBlockFormat(QString name, QString baseURL, QString apiKey,
                                          QString serviceName);

    // Gives the named format -10000 in every quality profile, each profile read and written
    // back whole; a profile that already has that score is not written.
    static QCoro::Task<> scoreFormatInProfiles(QString baseURL, QString apiKey, QString formatName,
                                               QString serviceName);

    // Keeps one format "Kivo: Reject Non-<language>" that refuses releases not in the preferred
    // audio language: formats of that family made for another language (or under another name
    // of it) are deleted, this one is created or its language id corrected, then scored -10000
    // everywhere. A code the servers have no id for is skipped.
    QCoro::Task<> ensureLanguageFormat(QString baseURL, QUuid connectionID, QString languageCode);

    // Guide id -> score set -> score; only the set "default" is written.
    using TrashScores = QHash<QString, QHash<QString, int>>;
    const TrashScores &trashScoresCache() const { return m_trashScores; }

    // Copies the guide's custom formats of "radarr" or "sonarr" (any other text counts as
    // Sonarr) onto the server: created when the server has none of that exact name, rewritten
    // when the conditions or the renaming flag differ, else left alone. Nothing is deleted or
    // scored. Once the guide has listed its files, the score cache is reset to the built-in
    // scores of the service.
    QCoro::Task<> syncTrashCustomFormats(QString baseURL, QUuid connectionID, QString serviceType);

    // Writes the guide's recommended sizes of "movie", "series" or "anime" into the server's
    // quality definitions, within the application's size bounds. Sonarr set up for anime gets
    // "anime" after "series", so the anime sizes win where both name a quality.
    QCoro::Task<> applyTrashQualitySizes(QString baseURL, QUuid connectionID, QString serviceType,
                                         QString sizeProfile);
    // Bounds the definitions left without a real maximum; `label` starts every log line.
    QCoro::Task<> capUncappedQualitySizes(QString baseURL, QUuid connectionID, QString label);

    // What the managed-profile repair did to HDTV-1080p; `unchanged` also after any failure.
    enum class DubQualityChange { unchanged, enabled, removed };

    // Repairs the profile a connection manages: lifts retired score penalties, allows upgrades
    // when `upgradeExistingFiles` asks for them (never turns them off) and, with an anime
    // preference (Sonarr), allows HDTV-1080p while it is "dubbed" and takes it away again only
    // when the application allowed it itself (`dubQualityEnabledByApp`). One write at most.
    QCoro::Task<DubQualityChange> repairManagedProfiles(QString baseURL, QUuid connectionID,
                                                        qint64 profileID, QString label,
                                                        std::optional<QString> animePreference,
                                                        bool dubQualityEnabledByApp,
                                                        bool upgradeExistingFiles);

    enum class AnimePreference { subbed, dubbed, raws };

    // Brings a TRaSH Guides quality profile ("hd-bluray-web", "web-1080p", ...) of "radarr" or
    // "sonarr" onto the server: the profile of the guide's name is updated in place, else one is
    // created from the server's first profile. Then its custom formats are scored. The profile's
    // id, or nothing when anything failed. With `upgradeExistingFiles` off, the profile never
    // allows upgrades.
    QCoro::Task<std::optional<qint64>>
    applyTrashQualityProfile(QString baseURL, QUuid connectionID, QString service,
                             QString profileName, std::optional<AnimePreference> animePreference,
                             bool upgradeExistingFiles);
    // Scores one profile's custom formats from a guide profile definition, with the score cache
    // (seeded from the built-in scores when empty) for the scores and, for formats the
    // definition does not name, the built-in name table. `serviceName` "Radarr" picks Radarr's
    // tables, anything else Sonarr's; an anime preference counts for Sonarr only.
    QCoro::Task<> applyTrashProfileScores(QString baseURL, QString apiKey, qint64 profileID,
                                          QJsonObject definition, QString serviceName,
                                          std::optional<AnimePreference> animePreference);

private:
    QString label() const;
    // Both scorings: `fixedScore` for every profile, else the block score of each profile.
    static QCoro::Task<> scoreInProfiles(QString name, QString baseURL, QString apiKey,
                                         QString serviceName, std::optional<int> fixedScore);
    static QCoro::Task<> updateLanguageFormat(QString baseURL, QString apiKey, qint64 formatID,
                                              QString formatName, qint64 languageID,
                                              QString serviceName);

    ArrServiceBase &m_service;
    TrashGuides m_guides;
    TrashScores m_trashScores;
};

} // namespace kivora
