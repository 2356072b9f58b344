#include "app/ActivationChannel.h"
#include "app/AppServices.h"
#include "app/Application.h"
#include "app/SecondInstanceWatch.h"
#include "app/TrayMenu.h"
#include "app/WatchFolderDialogs.h"
#include "core/AppLogger.h"
#include "core/settings/KivoSettingsStore.h"
#include "platform/Http.h"
#include "platform/TestHost.h"

#include <QApplication>

#include <memory>

using namespace Qt::Literals::StringLiterals;

int main(int argc, char *argv[])
{
    kivora::app::setApplicationIdentity();
    // Before the application object: when that cannot be built (no display, no platform plugin),
    // Qt's last words must reach the log file too. The platform layer and QML report through Qt
    // logging as well.
    kivora::AppLogger::installMessageHandler();
    QApplication qtApp(argc, argv);

    auto services = std::make_unique<kivora::app::AppServices>();
    // Its periodic work ends from the event loop once it is gone.
    const auto stopServices = [&services] {
        // The store must not reach into the chain while it goes.
        kivora::KivoSettingsStore::shared().setHooks({});
        services.reset();
        QCoreApplication::processEvents();
    };
    if (!kivora::platform::isTestHost()
        && kivora::app::SecondInstanceWatch::anotherCopyIsRunning()) {
        // The running copy shows its window, so launching Kivora again always reaches it.
        kivora::app::ActivationChannel::askToShowWindow();
        stopServices();
        kivora::AppLogger::shared().flush();
        return 0;
    }

    kivora::app::Application shell;
    if (!shell.start())
        return 1;

    kivora::app::ActivationChannel activation;
    QObject::connect(&activation, &kivora::app::ActivationChannel::showWindowRequested, &shell,
                     &kivora::app::Application::showMainWindow);
    activation.listen();

    // Picking Automatic without watch folders asks for one through the folder dialog.
    kivora::KivoSettingsStore &settings = kivora::KivoSettingsStore::shared();
    kivora::app::FolderDialogPicker folderDialog;
    kivora::app::StoreWatchFolderChooser watchFolderChooser(settings);
    kivora::SettingsStoreHooks hooks = services->settingsHooks();
    hooks.watchFolderChooser = &watchFolderChooser;
    hooks.folderPicker = &folderDialog;
    settings.setHooks(hooks);

    kivora::app::TrayMenu tray(settings, [&shell] { shell.showMainWindow(); });
    if (!tray.show())
        kivora::AppLogger::shared().info(
            u"No system tray on this desktop: launch Kivora again to bring its window back."_s,
            u"app"_s);

    const int status = QApplication::exec();
    stopServices();
    // Winds down Qt's network thread, and any transfer it still holds, while the event loop's
    // objects all still exist.
    kivora::platform::Http::releaseManager();
    return status;
}
