#pragma once

#include "core/models/MediaType.h"
#include "renamer/RenamerResult.h"

#include <QString>
#include <QStringList>
#include <QUrl>
#include <qcoro/qcorotask.h>

#include <optional>

namespace kivora {

class AppLogger;
class KivoSettingsStore;
class RadarrService;
class RejectedReleaseRemoval;
class RequestItems;
class SonarrService;

// A file whose audio misses the preferred language.
struct LanguageMismatch
{
    QStringList audioLanguages; // as the engine reported them
    QString preferredLanguage; // the setting as stored
    MediaType mediaType = MediaType::movie; // anime when the result counts as anime
    qint64 tmdbId = 0;

    bool operator==(const LanguageMismatch &) const = default;
};

// What became of a wrong-language file.
struct LanguageMismatchOutcome
{
    enum class Kind { kept, removed, removalFailed };
    Kind kind = Kind::kept;
    QString reason; // kept: why nothing could fetch a replacement
    QString how; // removed: "moved to the trash" or "set aside"
    std::optional<QString> blocklistedIn; // removed: "Radarr" or "Sonarr"

    // The text of the file's results row.
    QString message() const;

    bool operator==(const LanguageMismatchOutcome &) const = default;
};

// Whether audio in `languages` misses `preferred`. A file is never judged while a track is
// undetermined, and a title may be kept in its original language when the switch for its kind
// allows it, but only for a file with a single known language.
bool isAudioLanguageMismatch(const QStringList &languages, bool isAnime, const QString &preferred,
                             bool animeAllowsOriginal,
                             const std::optional<QString> &originalLanguage,
                             bool othersAllowOriginal);

// The wrong-language decision the watcher, the renamer window and the import reconciler make
// before a rename, and the handling of a file that misses: kept when nothing could fetch a
// replacement, otherwise removed, then blocklisted so Radarr or Sonarr search again. Lives on the
// main thread and must outlive every call; the references must outlive it.
class LanguageMismatchCheck
{
public:
    LanguageMismatchCheck(KivoSettingsStore &settings, RequestItems &requestItems,
                          RejectedReleaseRemoval &removal, RadarrService &radarr,
                          SonarrService &sonarr, AppLogger &logger);

    // Present when the file misses the preferred language; reads the settings now.
    std::optional<LanguageMismatch> languageMismatch(const RenamerResult &result) const;

    // The route is settled before the file is touched, and nothing is blocklisted unless the
    // file was removed. Never throws.
    QCoro::Task<LanguageMismatchOutcome> handleLanguageMismatch(LanguageMismatch mismatch,
                                                                RenamerResult result, QUrl file);

private:
    KivoSettingsStore &m_settings;
    RequestItems &m_requestItems;
    RejectedReleaseRemoval &m_removal;
    RadarrService &m_radarr;
    SonarrService &m_sonarr;
    AppLogger &m_logger;
};

} // namespace kivora
