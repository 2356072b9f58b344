#pragma once

#include "core/models/MediaType.h"
#include "core/settings/SettingsValueTypes.h"
#include "platform/CancellationToken.h"
#include "renamer/processing/RenameProcessor.h"

#include <QHash>
#include <QObject>

#include <chrono>
#include <functional>
#include <optional>

namespace kivora {

class DedupCache;
class KivoSettingsStore;
class PlexPathScan;
class PostRenameWork;
class RenameStatistics;
class RequestItemSource;

namespace platform {
class Clock;
}

// Carries one identified file through its rename. Every caller of a destination goes through one
// claim on it, keyed by the destination's path without its extension: a second mover waits for the
// holder (up to two minutes) and then gives up, so two files never move onto one name at once;
// the import reconciler is refused at once instead, and retries the file on its next pass.
// Main thread only.
class RenameProcessingService final : public QObject, public RenameProcessor
{
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds claimPollInterval {500};
    static constexpr int claimPollLimit = 240;

    // Places the file; the arguments are applyRename's.
    using MoveFile = std::function<QCoro::Task<QUrl>(
        RenamerResult result, DuplicateFileHandlingPolicy policy, bool isAutomatic,
        std::optional<QString> preferredAudioLanguage, bool isReconciler)>;

    struct Collaborators
    {
        KivoSettingsStore &settings;
        DedupCache &dedup;
        RenameStatistics &statistics;
        PostRenameWork &followUp;
        PlexPathScan &plex;
        const RequestItemSource &requestItems;
        platform::Clock &clock;
        // Empty: applyRename with the settings store.
        MoveFile moveFile;
    };

    // Every collaborator must outlive the service.
    explicit RenameProcessingService(Collaborators collaborators, QObject *parent = nullptr);
    // Callers still waiting for a destination end with a cancellation.
    ~RenameProcessingService() override;

    QCoro::Task<RenameRecord> process(RenamerResult result, RenameSource source) override;

    // Flagged anime by the engine, or requested as anime by the household.
    [[nodiscard]] bool countsAsAnime(const RenamerResult &result) const;

    // The destination's cleaned path without its extension: an .mkv and an .mp4 of one name in
    // one folder are the same destination.
    static QString claimKey(const QUrl &destination);

private:
    KivoSettingsStore &m_settings;
    DedupCache &m_dedup;
    RenameStatistics &m_statistics;
    PostRenameWork &m_followUp;
    PlexPathScan &m_plex;
    const RequestItemSource &m_requestItems;
    platform::Clock &m_clock;
    MoveFile m_moveFile;
    QHash<QString, RenameSource> m_claims;
    platform::CancellationSource m_lifetime;
};

} // namespace kivora
