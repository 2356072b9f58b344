#include "app/RenameRoad.h"

#include "app/CoordinatorWatcherResults.h"
#include "app/DedupReadyFileClaims.h"
#include "app/DesktopRowActions.h"
#include "app/EmptyRequestList.h"
#include "app/NoNotificationRouting.h"
#include "app/NoPipelineStatus.h"
#include "app/NoPlexConnection.h"
#include "app/NoSubtitleService.h"
#include "app/RenamerLanguageCheck.h"
#include "app/WatchFolderDialogs.h"
#include "arr/DownloadCompletionLedger.h"
#include "backend/AnalyticsManager.h"
#include "backend/ClientIDManager.h"
#include "backend/ProxyConfiguration.h"
#include "core/AppLogger.h"
#include "media/AudioTrackLanguages.h"
#include "platform/AppPaths.h"
#include "renamer/choice/AICallMemo.h"
#include "renamer/choice/EngineChoiceSources.h"
#include "renamer/choice/FranchiseFilmSearch.h"
#include "renamer/choice/SearchConclusion.h"
#include "renamer/choice/SeriesWidening.h"
#include "renamer/classify/AIClassifier.h"
#include "renamer/classify/FinalProcessingHandOff.h"
#include "renamer/confirm/EpisodeConfirmationFlow.h"
#include "renamer/confirm/MatchCorrections.h"
#include "renamer/coordinator/MatchCorrectionSource.h"
#include "renamer/coordinator/RenamerBatchSource.h"
#include "renamer/coordinator/RenamerCoordinator.h"
#include "renamer/engine/AppRenamerEngine.h"
#include "renamer/episodes/ResolutionFlow.h"
#include "renamer/files/SafeFileMoves.h"
#include "renamer/history/HistoryStore.h"
#include "renamer/history/StatisticsStore.h"
#include "renamer/processing/DedupCache.h"
#include "renamer/processing/LanguageMismatch.h"
#include "renamer/processing/PlexItemResolution.h"
#include "renamer/processing/PostRenameSideEffects.h"
#include "renamer/processing/PostRenameUnmonitor.h"
#include "renamer/processing/RejectedReleaseRemoval.h"
#include "renamer/processing/RenameProcessingService.h"
#include "renamer/processing/WatchlistAnnouncement.h"
#include "renamer/scoring/EngineScoringSources.h"
#include "renamer/search/TitleSearch.h"
#include "renamer/shortcut/ArrRequestShortcut.h"
#include "watcher/WatcherService.h"

using namespace Qt::Literals::StringLiterals;

namespace kivora::app {

namespace {

// Who asks for a spoken-language detection and where the backend is; read once, as the engine's
// AI client reads its identity.
AudioLanguageLookup audioLookup()
{
    AudioLanguageLookup lookup;
    lookup.clientID = ClientIDManager::shared().userID();
    lookup.backendBaseUrl = ProxyConfiguration::baseURL();
    return lookup;
}

QList<QUrl> placedFiles(const HistoryStore &history)
{
    QList<QUrl> placed;
    for (const QList<RenameRecord> &batch : history.records()) {
        for (const RenameRecord &record : batch)
            placed.append(record.newURL);
    }
    return placed;
}

} // namespace

// In the order each is needed by the next: members are built top to bottom and torn down the
// other way, so nothing outlives what it refers to.
struct RenameRoad::Parts
{
    explicit Parts(const Context &c)
        : engine(c.engine)
        , choiceSources(c.engine)
        , scoringSources(c.engine, audioLookup())
        , franchise(c.tmdb, c.ai, memo)
        , widening(c.tmdb)
        , conclusion(c.tmdb, scoringSources, choiceSources, c.ai, memo)
        , titleSearch(c.tmdb, c.settings, franchise, widening, conclusion)
        , confirmation(c.engine, audioLookup())
        , resolution(c.engine, confirmation)
        , classifier(c.ai)
        , finalProcessing(c.ai, c.engine.sourceTitleToWatchlistItem(), titleSearch, resolution)
        , ledger(platform::AppPaths::applicationSupportSubfolder(u"KivoraAI"_s) + u'/'
                 + QLatin1StringView(DownloadCompletionLedger::fileName))
        , shortcut(c.engine, requestList, resolution, ledger)
        , removal(c.settings, c.engine.radarrService(), c.engine.sonarrService(), files, c.logger)
        , plexResolution(plex, pipeline, c.clock, c.logger)
        , announcement(requestList, plexResolution, plex, pipeline, pipeline, c.clock, c.logger)
        , unmonitor(c.settings, requestList, c.engine.radarrService(), c.engine.sonarrService(),
                    c.logger)
        , dedup(DedupCache::defaultFilePath(), placedFiles(HistoryStore::shared()), c.clock)
        , sideEffects(PostRenameSideEffects::Collaborators {.settings = c.settings,
                                                            .requestItems = requestList,
                                                            .removal = removal,
                                                            .announcement = announcement,
                                                            .unmonitor = unmonitor,
                                                            .radarr = c.engine.radarrService(),
                                                            .sonarr = c.engine.sonarrService(),
                                                            .reGrabWindows = pipeline,
                                                            .events = pipeline,
                                                            .processed = dedup,
                                                            .subtitles = subtitles,
                                                            .files = files,
                                                            .clock = c.clock,
                                                            .logger = c.logger})
        , processing(
              RenameProcessingService::Collaborators {.settings = c.settings,
                                                      .dedup = dedup,
                                                      .statistics = StatisticsStore::shared(),
                                                      .followUp = sideEffects,
                                                      .plex = plex,
                                                      .requestItems = requestList,
                                                      .clock = c.clock,
                                                      .moveFile = {}})
        , batchSource(c.engine)
        , languageMismatch(c.settings, requestList, removal, c.engine.radarrService(),
                           c.engine.sonarrService(), c.logger)
        , languageCheck(languageMismatch)
        , corrections(c.engine, resolution, c.ai)
        , correctionSource(corrections)
        , coordinator(RenamerCoordinator::Services {.engine = &batchSource,
                                                    .processor = &processing,
                                                    .languages = &languageCheck,
                                                    .history = &HistoryStore::shared(),
                                                    .historyStore = &HistoryStore::shared(),
                                                    .corrections = &correctionSource,
                                                    .statisticsStore = &StatisticsStore::shared(),
                                                    .desktop = &desktop,
                                                    .statistics = &StatisticsStore::shared(),
                                                    .notices = &notices,
                                                    .requestItems = &requestList,
                                                    .folderAccess = &folderAccess,
                                                    .settings = &c.settings,
                                                    .clock = &c.clock})
        , watcherResults(coordinator)
        , claims(dedup)
        , watcher(WatcherService::Collaborators {.settings = c.settings,
                                                 .claims = claims,
                                                 .defaults = c.defaults,
                                                 .userNotifications = c.userNotifications,
                                                 .clock = c.clock,
                                                 .logger = c.logger,
                                                 .files = files,
                                                 .standsDown = c.standsDown,
                                                 .sonarr = &c.engine.sonarrService(),
                                                 .radarr = &c.engine.radarrService(),
                                                 .engine = &batchSource,
                                                 .processor = &processing,
                                                 .processed = &dedup,
                                                 .languages = &languageMismatch,
                                                 .results = &watcherResults,
                                                 .notices = &notices,
                                                 .history = &HistoryStore::shared(),
                                                 .requestItems = &requestList,
                                                 .pipelineEvents = &pipeline,
                                                 .analytics = &AnalyticsManager::shared()})
    {
        engine.setStages({.requestListShortcut = &shortcut,
                          .aiClassification = &classifier,
                          .finalProcessing = &finalProcessing,
                          .edgeCallMemo = &memo});
    }

    ~Parts() { engine.setStages({}); }

    AppRenamerEngine &engine;

    // Services that do not exist yet.
    EmptyRequestList requestList;
    NoPlexConnection plex;
    NoPipelineStatus pipeline;
    NoSubtitleService subtitles;
    NoNotificationRouting notices;
    FileOperations files;

    // The engine's stages.
    AICallMemo memo;
    EngineChoiceSources choiceSources;
    EngineScoringSources scoringSources;
    FranchiseFilmSearch franchise;
    SeriesWidening widening;
    SearchConclusion conclusion;
    TitleSearch titleSearch;
    EpisodeConfirmationFlow confirmation;
    ResolutionFlow resolution;
    AIClassifier classifier;
    FinalProcessingHandOff finalProcessing;
    DownloadCompletionLedger ledger;
    ArrRequestShortcut shortcut;

    // The rename and the work after it.
    RejectedReleaseRemoval removal;
    PlexItemResolution plexResolution;
    WatchlistAnnouncement announcement;
    PostRenameUnmonitor unmonitor;
    DedupCache dedup;
    PostRenameSideEffects sideEffects;
    RenameProcessingService processing;

    // The renamer window.
    EngineBatchSource batchSource;
    LanguageMismatchCheck languageMismatch;
    RenamerLanguageCheck languageCheck;
    MatchCorrections corrections;
    CorrectionsSource correctionSource;
    FolderAccessDialog folderAccess;
    DesktopRowActions desktop;
    RenamerCoordinator coordinator;

    // The download-folder watcher.
    CoordinatorWatcherResults watcherResults;
    DedupReadyFileClaims claims;
    WatcherService watcher;
};

RenameRoad::RenameRoad(const Context &context, QObject *parent)
    : QObject(parent)
    , m_parts(std::make_unique<Parts>(context))
{ }

RenameRoad::~RenameRoad() = default;

RenameProcessingService &RenameRoad::processing() const
{
    return m_parts->processing;
}

RenamerCoordinator &RenameRoad::coordinator() const
{
    return m_parts->coordinator;
}

WatcherService &RenameRoad::watcher() const
{
    return m_parts->watcher;
}

DedupCache &RenameRoad::dedup() const
{
    return m_parts->dedup;
}

} // namespace kivora::app
