#pragma once

#include "core/settings/SettingsStoreHooks.h"
#include "platform/FolderPicker.h"
#include "renamer/coordinator/FolderAccessPrompt.h"

namespace kivora {

class KivoSettingsStore;

namespace app {

// The desktop's folder dialog behind the settings store's folder picks.
class FolderDialogPicker final : public platform::FolderPicker
{
public:
    std::optional<QList<QUrl>> chooseFolders(const Options &options) override;
};

// The desktop's folder dialog behind the renamer window's requests for a folder it may write in,
// opened where the request says and titled with its message.
class FolderAccessDialog final : public FolderAccessPrompt
{
public:
    QCoro::Task<std::optional<QUrl>> pickFolder(Request request) override;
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
