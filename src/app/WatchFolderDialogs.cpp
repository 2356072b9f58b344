#include "app/WatchFolderDialogs.h"

#include "core/settings/KivoSettingsStore.h"

#include <QFileDialog>
#include <qcoro/qcorosignal.h>

#include <memory>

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

QCoro::Task<std::optional<QUrl>> FolderAccessDialog::pickFolder(Request request)
{
    // Opened without a nested event loop: the window goes on while the user picks.
    const auto dialog = std::make_unique<QFileDialog>(nullptr, request.message,
                                                      request.startingDirectory.toLocalFile());
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly);
    dialog->setLabelText(QFileDialog::Accept, request.prompt);
    dialog->open();
    const int result = co_await qCoro(dialog.get(), &QDialog::finished);
    if (result != QDialog::Accepted || dialog->selectedUrls().isEmpty())
        co_return std::nullopt;
    co_return dialog->selectedUrls().constFirst();
}

bool StoreWatchFolderChooser::chooseWatchFolders()
{
    return m_store.chooseWatchFolders();
}

} // namespace kivora::app
