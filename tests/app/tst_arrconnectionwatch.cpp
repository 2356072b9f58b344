#include "app/ArrConnectionWatch.h"
#include "support/SettingsStoreFixture.h"

#include <QTest>

using namespace kivora;
using namespace kivora::app;
using namespace Qt::Literals::StringLiterals;

namespace {

class RecordingPoller final : public PollingControl
{
public:
    void startPolling() override
    {
        ++starts;
        polling = true;
    }
    void stopPolling() override
    {
        ++stops;
        polling = false;
    }
    [[nodiscard]] bool isPolling() const override { return polling; }

    int starts = 0;
    int stops = 0;
    bool polling = false;
};

template<class Connection>
Connection connection(const QString &address)
{
    Connection made;
    made.id = QUuid::createUuid();
    made.serverURL = address;
    return made;
}

struct Fixture
{
    Fixture()
        : settings(f.start())
        , watch(settings, poller, [this] { return onboarded; })
    { }

    // Lets the queued deliveries run.
    void settle() { QCoreApplication::processEvents(); }

    test::SettingsStoreFixture f;
    KivoSettingsStore &settings;
    RecordingPoller poller;
    bool onboarded = true;
    ArrConnectionWatch watch;
};

} // namespace

class TestArrConnectionWatch : public QObject
{
    Q_OBJECT

private slots:
    void connectionsStartAndStopPollingOnce()
    {
        Fixture x;
        x.watch.startAtLaunch();
        x.watch.watch();
        QCOMPARE(x.poller.starts, 0);

        x.settings.setSonarrConnection(connection<SonarrConnection>(u"http://nas:8989"_s));
        x.settle();
        QCOMPARE(x.poller.starts, 1);

        x.settings.setRadarrConnection(connection<RadarrConnection>(u"http://nas:7878"_s));
        x.settle();
        x.settings.setRadarrConnection(connection<RadarrConnection>(u"http://nas:7879"_s));
        x.settle();
        x.settings.setRadarrConnection(std::nullopt);
        x.settle();
        QCOMPARE(x.poller.starts, 1);
        QCOMPARE(x.poller.stops, 0);

        x.settings.setSonarrConnection(std::nullopt);
        x.settle();
        QCOMPARE(x.poller.stops, 1);
        QCOMPARE(x.poller.starts, 1);
    }

    void nothingBeforeOnboarding()
    {
        Fixture x;
        x.onboarded = false;
        x.settings.setProwlarrConnection(connection<ProwlarrConnection>(u"http://nas:9696"_s));
        x.watch.startAtLaunch();
        x.watch.watch();
        x.settings.setProwlarrConnection(std::nullopt);
        x.settle();
        x.settings.setSonarrConnection(connection<SonarrConnection>(u"http://nas:8989"_s));
        x.settle();
        x.onboarded = true;
        x.settle();
        QCOMPARE(x.poller.starts, 0);
        QCOMPARE(x.poller.stops, 0);
    }

    void anyStoredConnectionStartsPollingAtLaunch()
    {
        Fixture x;
        x.settings.setProwlarrConnection(connection<ProwlarrConnection>(u"http://nas:9696"_s));
        x.watch.startAtLaunch();
        x.watch.watch();
        x.settle();
        QCOMPARE(x.poller.starts, 1);
        // Removing the last connection stops only a poller that runs.
        x.poller.polling = false;
        x.settings.setProwlarrConnection(std::nullopt);
        x.settle();
        QCOMPARE(x.poller.stops, 0);
    }
};

QTEST_GUILESS_MAIN(TestArrConnectionWatch)
#include "tst_arrconnectionwatch.moc"
