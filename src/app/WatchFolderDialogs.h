#pragma once

#include "core/settings/SettingsStoreHooks.h"
#include "platform/FolderPicker.h"

namespace kivora {

class KivoSettingsStore;

namespace app {

// The desktop's folder dialog behind the settings store's folder picks.
class FolderDialogPicker final : public platform::FolderPicker
{
public:
    std::optional<QList<QUrl>> chooseFolders(const Options &options) override;
};

// Lets switching to automatic mode without watch folders ask for one through the store's own
// watch-folder pick (and so through its folder picker).
class StoreWatchFolderChooser final : public WatchFolderChooserHook
{
public:
    explicit StoreWatchFolderChooser(KivoSettingsStore &store)
        : m_store(store)
    { }

    bool chooseWatchFolders() override;

private:
    KivoSettingsStore &m_store;
};

} // namespace app
} // namespace kivora
