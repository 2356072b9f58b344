#pragma once

namespace kivora {

// The steps of the guided settings tour, in the tour's order; the first three are shown over the
// main window. The store only passes the current step between windows; the tour itself (its raw
// texts and targets) lives with the views.
enum class SettingsTourStep {
    welcome,
    home,
    importFiles,
    processingMode,
    watchFolders,
    movieTemplate,
    seriesTemplates,
    moviesDestination,
    quickSetup,
    duplicateHandling,
    mediaServer,
    radarr,
    sonarr,
    launchAtLogin,
    summary,
};

} // namespace kivora
