#include "app/WatchFolderDialogs.h"

#include "core/settings/KivoSettingsStore.h"

#include <QFileDialog>

namespace kivora::app {

std::optional<QList<QUrl>> FolderDialogPicker::chooseFolders(const Options &options)
{
    // The desktop's own dialogs choose one folder at a time; a multiple pick gets one.
    QFileDialog dialog(nullptr, options.title);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setOption(QFileDialog::ReadOnly, !options.canCreateFolders);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.selectedUrls();
}

bool StoreWatchFolderChooser::chooseWatchFolders()
{
    return m_store.chooseWatchFolders();
}

} // namespace kivora::app
