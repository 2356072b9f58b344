#include "app/Application.h"

#include <QCoreApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>

using namespace Qt::Literals::StringLiterals;

namespace kivora::app {

Application::Application(QObject *parent)
    : QObject(parent)
    , m_engine(std::make_unique<QQmlApplicationEngine>())
{
}

Application::~Application() = default;

bool Application::start()
{
    m_engine->load(QUrl(u"qrc:/qt/qml/Kivora/App/Main.qml"_s));
    return mainWindow() != nullptr;
}

QQuickWindow *Application::mainWindow() const
{
    const auto roots = m_engine->rootObjects();
    return roots.isEmpty() ? nullptr : qobject_cast<QQuickWindow *>(roots.constFirst());
}

void setApplicationIdentity()
{
    QCoreApplication::setOrganizationName(u"Kivora"_s);
    QCoreApplication::setOrganizationDomain(u"kivora.app"_s);
    QCoreApplication::setApplicationName(u"Kivora"_s);
    QCoreApplication::setApplicationVersion(QStringLiteral(KIVORA_VERSION));
}

} // namespace kivora::app
