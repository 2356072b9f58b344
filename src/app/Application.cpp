#include "app/Application.h"

#include "core/AppLogger.h"
#include "core/settings/KivoSettingsStore.h"
#include "platform/TestHostNetwork.h"
#include "ui/shared/DesignSystemSetup.h"
#include "ui/shared/Theme.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQmlError>
#include <QQmlNetworkAccessManagerFactory>
#include <QQuickWindow>

using namespace Qt::Literals::StringLiterals;

namespace kivora::app {

namespace {

// What the views load over the network themselves meets the test host's refusal too.
class TestHostNetworkFactory final : public QQmlNetworkAccessManagerFactory
{
public:
    QNetworkAccessManager *create(QObject *parent) override
    {
        return new platform::TestHostAccessManager(parent);
    }
};

} // namespace

QUrl Application::mainView()
{
    return QUrl(u"qrc:/qt/qml/Kivora/App/Main.qml"_s);
}

Application::Application(const QUrl &rootView, QObject *parent)
    : QObject(parent)
    , m_rootView(rootView)
    , m_theme(std::make_unique<ui::Theme>(KivoSettingsStore::shared()))
    , m_engine(std::make_unique<QQmlApplicationEngine>())
{
    // Every view is built from the shared design system: its tokens, controls and icons.
    ui::installDesignSystem(*m_engine, *m_theme);
    static TestHostNetworkFactory testHostNetwork;
    if (platform::TestHostNetwork::isInstalled())
        m_engine->setNetworkAccessManagerFactory(&testHostNetwork);
}

Application::~Application() = default;

bool Application::start()
{
    QGuiApplication::setQuitOnLastWindowClosed(false);
    QStringList errors;
    const auto collect = connect(m_engine.get(), &QQmlEngine::warnings, this,
                                 [&errors](const QList<QQmlError> &warnings) {
                                     for (const QQmlError &warning : warnings)
                                         errors.append(warning.toString());
                                 });
    m_engine->load(m_rootView);
    disconnect(collect);
    if (mainWindow())
        return true;
    if (errors.isEmpty())
        errors.append(m_engine->rootObjects().isEmpty() ? u"no reason given"_s
                                                        : u"its root is not a window"_s);
    AppLogger::shared().error(u"Kivora could not start: the main window %1 did not load (%2)"_s.arg(
                                  m_rootView.toString(), errors.join(u"; "_s)),
                              u"app"_s);
    return false;
}

QQmlEngine *Application::engine() const
{
    return m_engine.get();
}

QQuickWindow *Application::mainWindow() const
{
    const auto roots = m_engine->rootObjects();
    return roots.isEmpty() ? nullptr : qobject_cast<QQuickWindow *>(roots.constFirst());
}

void Application::showMainWindow()
{
    QQuickWindow *window = mainWindow();
    if (!window)
        return;
    window->show();
    window->raise();
    window->requestActivate();
}

void setApplicationIdentity()
{
    QCoreApplication::setOrganizationName(u"Kivora"_s);
    QCoreApplication::setOrganizationDomain(u"kivora.app"_s);
    QCoreApplication::setApplicationName(u"Kivora"_s);
    QCoreApplication::setApplicationVersion(QStringLiteral(KIVORA_VERSION));
}

} // namespace kivora::app
