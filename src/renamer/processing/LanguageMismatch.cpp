#include "renamer/processing/LanguageMismatch.h"

#include "arr/RadarrService.h"
#include "arr/SonarrService.h"
#include "core/AppLogger.h"
#include "core/models/OriginalLanguagePolicy.h"
#include "core/settings/KivoSettingsStore.h"
#include "core/text/LanguageCodes.h"
#include "renamer/processing/RejectedReleaseRemoval.h"
#include "renamer/processing/RequestItems.h"

#include <QFileInfo>

using namespace Qt::Literals::StringLiterals;

namespace kivora {

QString LanguageMismatchOutcome::message() const
{
    switch (kind) {
    case Kind::kept:
        return u"Wrong language, kept: "_s + reason + u'.';
    case Kind::removed:
        if (blocklistedIn)
            return u"Wrong language: %1 and blocklisted in %2."_s.arg(how, *blocklistedIn);
        return u"Wrong language: "_s + how + u", but nothing was blocklisted."_s;
    case Kind::removalFailed:
        return u"Wrong language, but the file could not be removed."_s;
    }
    return {};
}

bool isAudioLanguageMismatch(const QStringList &languages, bool isAnime, const QString &preferred,
                             bool animeAllowsOriginal,
                             const std::optional<QString> &originalLanguage,
                             bool othersAllowOriginal)
{
    QStringList normalized;
    QStringList known;
    for (const QString &language : languages) {
        const QString code = normalizedLanguageCode(language);
        normalized.append(code);
        if (code != u"und" && !code.isEmpty() && !known.contains(code))
            known.append(code);
    }
    const QString preferredCode = normalizedLanguageCode(preferred);
    if (known.isEmpty() || known.contains(preferredCode) || normalized.contains(u"und"_s))
        return false;
    // A code outside the table still matches when written the same way.
    const QString preferredAsWritten = preferred.trimmed().toLower();
    for (const QString &language : languages) {
        if (language.trimmed().toLower() == preferredAsWritten)
            return false;
    }
    // The original-language allowances never cover a file with several known languages.
    if (known.size() > 1)
        return true;
    const std::optional<QString> allowed = OriginalLanguagePolicy::allowedOriginalLanguage(
        originalLanguage, preferred, isAnime, animeAllowsOriginal, othersAllowOriginal);
    return !allowed || !OriginalLanguagePolicy::matches(known.first(), *allowed);
}

LanguageMismatchCheck::LanguageMismatchCheck(KivoSettingsStore &settings,
                                             RequestItems &requestItems,
                                             RejectedReleaseRemoval &removal, RadarrService &radarr,
                                             SonarrService &sonarr, AppLogger &logger)
    : m_settings(settings)
    , m_requestItems(requestItems)
    , m_removal(removal)
    , m_radarr(radarr)
    , m_sonarr(sonarr)
    , m_logger(logger)
{ }

std::optional<LanguageMismatch>
LanguageMismatchCheck::languageMismatch(const RenamerResult &result) const
{
    const bool anime = countsAsAnime(result, m_requestItems.requestItems());
    const QString preferred = m_settings.preferredAudioLanguage();
    if (!isAudioLanguageMismatch(result.audioLanguages, anime, preferred,
                                 m_settings.effectiveAnimeAllowOriginalLanguage(),
                                 result.chosenMatch.originalLanguage,
                                 m_settings.allowOriginalLanguageForForeignShows()))
        return std::nullopt;
    return LanguageMismatch {result.audioLanguages, preferred,
                             anime ? MediaType::anime : result.parsedInfo.mediaType,
                             result.chosenMatch.id};
}

QCoro::Task<LanguageMismatchOutcome>
LanguageMismatchCheck::handleLanguageMismatch(LanguageMismatch mismatch, RenamerResult result,
                                              QUrl file)
{
    using Outcome = LanguageMismatchOutcome;
    using Route = RejectedReleaseRemoval::Route;
    const QString name = QFileInfo(file.toLocalFile()).fileName();
    m_logger.warning(u"Language mismatch for '%1'"_s.arg(name), u"RP.1"_s);

    const QList<WatchlistItem> items = requestItemsFor(
        m_requestItems.requestItems(), mismatch.tmdbId, mismatch.mediaType != MediaType::movie);
    const std::optional<WatchlistItem> item =
        items.isEmpty() ? std::nullopt : std::optional(items.first());
    const Route route = co_await m_removal.replacementRoute(result, mismatch.mediaType, item);
    if (route.kind == Route::Kind::unavailable) {
        m_logger.warning(
            u"Wrong-language release '%1' left in place: %2, so removing it would "
            u"leave nothing to watch and nothing fetching another."_s.arg(name, route.reason));
        co_return Outcome {Outcome::Kind::kept, route.reason, {}, std::nullopt};
    }

    const std::optional<RejectedReleaseRemoval::Removal> removal =
        m_removal.removeUnplayableFile(file);
    if (!removal) {
        m_logger.error(u"Wrong-language release '%1' could not be removed, so it has NOT been "
                       u"blocklisted and no replacement was requested. The file is still in "
                       u"place."_s.arg(name));
        co_return Outcome {Outcome::Kind::removalFailed, {}, {}, std::nullopt};
    }
    Outcome removed {Outcome::Kind::removed,
                     {},
                     removal->kind == RejectedReleaseRemoval::Removal::Kind::trashed
                         ? u"moved to the trash"_s
                         : u"set aside"_s,
                     std::nullopt};

    if (route.kind == Route::Kind::movie) {
        try {
            const bool blocklisted =
                co_await m_radarr.blocklistAndReplace(route.tmdbId, *route.radarr);
            if (blocklisted)
                removed.blocklistedIn = u"Radarr"_s;
        } catch (const std::exception &error) {
            m_logger.error(u"Radarr blocklist failed for TMDB %1: %2"_s.arg(
                QString::number(route.tmdbId), ArrServiceBase::describeFailure(error)));
        }
        co_return removed;
    }
    try {
        const bool blocklisted = co_await m_sonarr.blocklistAndReplace(
            route.sonarrId, route.season, route.episode, *route.sonarr);
        if (blocklisted) {
            m_logger.info(u"Sonarr blocklisted wrong-language release '%1' and is searching for "
                          u"another"_s.arg(name));
            removed.blocklistedIn = u"Sonarr"_s;
        } else {
            m_logger.warning(u"Sonarr could not blocklist wrong-language release '%1'; a "
                             u"replacement search was still requested"_s.arg(name));
        }
    } catch (const std::exception &error) {
        m_logger.error(u"Sonarr blocklist failed for '%1': %2"_s.arg(
            name, ArrServiceBase::describeFailure(error)));
    }
    co_return removed;
}

} // namespace kivora
