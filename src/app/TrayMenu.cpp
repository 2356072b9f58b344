#include "app/TrayMenu.h"

#include "core/settings/KivoSettingsStore.h"
#include "ui/shared/SymbolTable.h"

#include <QApplication>
#include <QIcon>
#include <QMenu>
#include <QPointer>
#include <QSystemTrayIcon>
#include <QTimer>

using namespace Qt::Literals::StringLiterals;

namespace kivora::app {

namespace {

QAction *addModeToggle(QMenu &menu, const QString &name, const QString &title,
                       const QString &subtitle)
{
    // A menu item has one line of text: the subtitle goes beside the title.
    QAction *action = menu.addAction(u"%1 — %2"_s.arg(title, subtitle));
    action->setObjectName(name);
    action->setCheckable(true);
    return action;
}

} // namespace

TrayMenu::TrayMenu(KivoSettingsStore &settings, std::function<void()> openMainWindow,
                   QObject *parent)
    : QObject(parent)
    , m_settings(settings)
    , m_openMainWindow(std::move(openMainWindow))
    , m_menu(std::make_unique<QMenu>())
{
    m_menu->addSection(u"Processing Mode"_s);
    m_manual = addModeToggle(*m_menu, u"manualMode"_s, u"Manual"_s, u"Ask before renaming"_s);
    m_automatic =
        addModeToggle(*m_menu, u"automaticMode"_s, u"Automatic"_s, u"Rename as files arrive"_s);
    // A toggle acts only when it is turned on: picking the ticked mode again changes nothing.
    connect(m_manual, &QAction::triggered, this, [this](bool on) {
        if (on)
            m_settings.setAutoApplyRenames(false);
        refreshMode();
    });
    connect(m_automatic, &QAction::triggered, this, [this](bool on) {
        if (on)
            m_settings.setAutomaticMode(true);
        refreshMode();
    });
    m_menu->addSeparator();
    QAction *open = m_menu->addAction(u"Open Kivora"_s);
    open->setObjectName(u"openKivora"_s);
    connect(open, &QAction::triggered, this, [this] { m_openMainWindow(); });
    m_menu->addSeparator();
    QAction *settingsItem = m_menu->addAction(u"Settings"_s);
    settingsItem->setObjectName(u"settings"_s);
    connect(settingsItem, &QAction::triggered, this, [this] { openWindowThenSettings(100); });
    QAction *about = m_menu->addAction(u"About Kivora"_s);
    about->setObjectName(u"aboutKivora"_s);
    connect(about, &QAction::triggered, this, [this] { openWindowThenSettings(300); });
    m_menu->addSeparator();
    QAction *quit = m_menu->addAction(u"Quit Kivora"_s);
    quit->setObjectName(u"quitKivora"_s);
    // Spelled out: the desktop theme may bind no key to the standard Quit.
    quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    connect(quit, &QAction::triggered, qApp, &QCoreApplication::quit, Qt::QueuedConnection);

    connect(&m_settings, &KivoSettingsStore::autoApplyRenamesChanged, this, &TrayMenu::refreshMode);
    connect(m_menu.get(), &QMenu::aboutToShow, this, &TrayMenu::refreshMode);
    refreshMode();
}

TrayMenu::~TrayMenu() = default;

bool TrayMenu::show()
{
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        return false;
    if (!m_icon) {
        const QString icon = ui::SymbolTable::iconFor(u"sparkles.tv.fill"_s);
        m_icon = std::make_unique<QSystemTrayIcon>(QIcon(ui::SymbolTable::resourcePath(icon)));
        m_icon->setToolTip(u"Kivora"_s);
        m_icon->setContextMenu(m_menu.get());
    }
    m_icon->show();
    return true;
}

void TrayMenu::refreshMode()
{
    const bool automatic = m_settings.autoApplyRenames();
    m_manual->setChecked(!automatic);
    m_automatic->setChecked(automatic);
}

// The main window presents Settings when it sees the flag turn on, so it must exist first.
void TrayMenu::openWindowThenSettings(int delayMs)
{
    m_openMainWindow();
    const QPointer<TrayMenu> self(this);
    QTimer::singleShot(delayMs, this, [self] {
        if (self)
            self->m_settings.setShowSettingsFromMenuBar(true);
    });
}

} // namespace kivora::app
