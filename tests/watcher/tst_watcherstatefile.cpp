#include "platform/ManualClock.h"
#include "platform/UserDefaults.h"
#include "support/TempFolder.h"
#include "watcher/WatcherFixture.h"
#include "watcher/WatcherStateFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

namespace kivora {
namespace {

const QDateTime referenceDate(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);

// The clock's start in the file's time form.
double secondsAt(const platform::ManualClock &clock, int offset)
{
    return double(referenceDate.secsTo(clock.now()) + offset);
}

void writeFile(const QString &path, const QJsonObject &object)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

QJsonObject fullObject(const platform::ManualClock &clock)
{
    return {
        {u"notifiedDownloads"_s, QJsonArray {u"a.mkv.part"_s}},
        {u"handledRARReleases"_s, QJsonArray {u"show s01e01"_s}},
        {u"permanentlyRejectedFiles"_s, QJsonArray {u"/w/bad.mkv"_s}},
        {u"retryCooldowns"_s, QJsonObject {{u"/w/later.mkv"_s, secondsAt(clock, 60)}}},
        {u"retryFailureCounts"_s, QJsonObject {{u"/w/later.mkv"_s, 2}}},
    };
}

} // namespace

class TestWatcherStateFile : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_folder = std::make_unique<test::TempFolder>();
        m_clock = std::make_unique<platform::ManualClock>();
        m_defaults = std::make_unique<platform::UserDefaults>(
            m_folder->filePath(u"defaults.json"_s), *m_clock);
        m_state = {};
        m_file =
            std::make_unique<WatcherStateFile>(*m_clock, *m_defaults, [this] { return m_state; });
        QFile::remove(m_file->filePath());
    }

    void cleanup()
    {
        m_file.reset();
        QCoreApplication::processEvents();
        m_defaults.reset();
        m_clock.reset();
        m_folder.reset();
    }

    void loadKeepsOnlyWhatIsStillValid_data()
    {
        QTest::addColumn<QJsonObject>("stored");
        QTest::addColumn<QStringList>("rejected");
        QTest::addColumn<QStringList>("cooling");
        QTest::addColumn<QStringList>("counted");
        QTest::addColumn<QStringList>("notified");
        QTest::addColumn<QStringList>("handled");

        platform::ManualClock clock;
        const QJsonObject full = fullObject(clock);
        const QStringList none;

        QTest::newRow("all five members")
            << full << QStringList {u"/w/bad.mkv"_s} << QStringList {u"/w/later.mkv"_s}
            << QStringList {u"/w/later.mkv"_s} << QStringList {u"a.mkv.part"_s}
            << QStringList {u"show s01e01"_s};
        for (const QString &member :
             {u"notifiedDownloads"_s, u"handledRARReleases"_s, u"permanentlyRejectedFiles"_s,
              u"retryCooldowns"_s, u"retryFailureCounts"_s}) {
            QJsonObject missing = full;
            missing.remove(member);
            QTest::addRow("without %s, nothing is taken", qPrintable(member))
                << missing << none << none << none << none << none;
        }
        QJsonObject extra = full;
        extra[u"somethingNewer"_s] = 1;
        QTest::newRow("another member is passed over")
            << extra << QStringList {u"/w/bad.mkv"_s} << QStringList {u"/w/later.mkv"_s}
            << QStringList {u"/w/later.mkv"_s} << QStringList {u"a.mkv.part"_s}
            << QStringList {u"show s01e01"_s};

        QJsonObject bare = full;
        bare[u"notifiedDownloads"_s] = QJsonArray {u"name.part"_s};
        bare[u"handledRARReleases"_s] = QJsonArray {u"release"_s};
        bare[u"permanentlyRejectedFiles"_s] = QJsonArray {u"bad.mkv"_s, u"/w/bad.mkv"_s};
        bare[u"retryCooldowns"_s] = QJsonObject {{u"later.mkv"_s, secondsAt(clock, 60)},
                                                 {u"/w/later.mkv"_s, secondsAt(clock, 60)}};
        bare[u"retryFailureCounts"_s] = QJsonObject {{u"later.mkv"_s, 1}, {u"/w/later.mkv"_s, 2}};
        QTest::newRow("keys without a leading slash are dropped where paths belong")
            << bare << QStringList {u"/w/bad.mkv"_s} << QStringList {u"/w/later.mkv"_s}
            << QStringList {u"/w/later.mkv"_s} << QStringList {u"name.part"_s}
            << QStringList {u"release"_s};

        QJsonObject times = full;
        times[u"retryCooldowns"_s] = QJsonObject {{u"/w/past.mkv"_s, secondsAt(clock, -10)},
                                                  {u"/w/now.mkv"_s, secondsAt(clock, 0)},
                                                  {u"/w/next.mkv"_s, secondsAt(clock, 1)}};
        QTest::newRow("cool-downs ended by now are dropped")
            << times << QStringList {u"/w/bad.mkv"_s} << QStringList {u"/w/next.mkv"_s}
            << QStringList {u"/w/later.mkv"_s} << QStringList {u"a.mkv.part"_s}
            << QStringList {u"show s01e01"_s};

        QJsonObject wrongType = full;
        wrongType[u"retryFailureCounts"_s] = QJsonObject {{u"/w/later.mkv"_s, u"2"_s}};
        QTest::newRow("a value of the wrong type empties everything")
            << wrongType << none << none << none << none << none;
    }

    void loadKeepsOnlyWhatIsStillValid()
    {
        QFETCH(QJsonObject, stored);
        QFETCH(QStringList, rejected);
        QFETCH(QStringList, cooling);
        QFETCH(QStringList, counted);
        QFETCH(QStringList, notified);
        QFETCH(QStringList, handled);

        writeFile(m_file->filePath(), stored);
        const WatcherPersistentCache loaded = m_file->load();

        const auto sortedList = [](auto keys) {
            QStringList list(keys.begin(), keys.end());
            list.sort();
            return list;
        };
        QCOMPARE(sortedList(loaded.permanentlyRejectedFiles), rejected);
        QCOMPARE(sortedList(loaded.retryCooldowns.keys()), cooling);
        QCOMPARE(sortedList(loaded.retryFailureCounts.keys()), counted);
        QCOMPARE(sortedList(loaded.notifiedDownloads), notified);
        QCOMPARE(sortedList(loaded.handledRARReleases), handled);
        QVERIFY(!m_file->hasUnsavedChanges());
    }

    void noFileReadsAsEmptyAndCreatesNothing()
    {
        QCOMPARE(m_file->load(), WatcherPersistentCache());
        m_clock->advance(10s);
        QVERIFY(!QFile::exists(m_file->filePath()));
    }

    void writtenStateReadsBack()
    {
        m_state.notifiedDownloads = {u"a.part"_s};
        m_state.handledRARReleases = {u"show s01e01"_s};
        m_state.permanentlyRejectedFiles = {u"/w/bad.mkv"_s};
        m_state.retryCooldowns = {{u"/w/later.mkv"_s, m_clock->now().addSecs(90)}};
        m_state.retryFailureCounts = {{u"/w/later.mkv"_s, 3}};
        m_file->scheduleSave();
        m_clock->advance(5s);

        QCOMPARE(m_file->load(), m_state);
    }

    void burstOfChangesIsOneWriteAfterFiveQuietSeconds()
    {
        m_state.permanentlyRejectedFiles = {u"/w/1.mkv"_s};
        m_file->scheduleSave();
        m_clock->advance(2s);
        m_state.permanentlyRejectedFiles << u"/w/2.mkv"_s;
        m_file->scheduleSave();
        m_clock->advance(2s);
        m_state.handledRARReleases = {u"release"_s};
        m_file->scheduleSave();

        m_clock->advance(4900ms);
        QVERIFY(!QFile::exists(m_file->filePath()));
        QVERIFY(m_file->hasUnsavedChanges());
        m_clock->advance(100ms);
        QCOMPARE(m_file->load(), m_state);
        QVERIFY(!m_file->hasUnsavedChanges());
    }

    void quitWritesAPendingChangeAtOnce()
    {
        m_state.retryFailureCounts = {{u"/w/x.mkv"_s, 1}};
        m_file->scheduleSave();
        m_clock->advance(2s);
        QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit",
                                  Qt::DirectConnection);
        QCOMPARE(m_file->load().retryFailureCounts, m_state.retryFailureCounts);
    }

    void quitWithoutAChangeWritesNothing()
    {
        QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit",
                                  Qt::DirectConnection);
        QVERIFY(!QFile::exists(m_file->filePath()));
    }

    void watcherKeepsCountedDownloadsAcrossRestarts()
    {
        test::WatcherFixture f;
        f.downloads.write(u"Film.mkv.part"_s, "partial");
        f.start().scanFolder(f.downloadsUrl());
        f.settings.clock.advance(WatcherStateFile::saveDelay);

        f.watcher.reset();
        QVERIFY(f.start().memory().notifiedDownloads.contains(u"Film.mkv.part"_s));
    }

private:
    std::unique_ptr<test::TempFolder> m_folder;
    std::unique_ptr<platform::ManualClock> m_clock;
    std::unique_ptr<platform::UserDefaults> m_defaults;
    WatcherPersistentCache m_state;
    std::unique_ptr<WatcherStateFile> m_file;
};

} // namespace kivora

QTEST_GUILESS_MAIN(kivora::TestWatcherStateFile)
#include "tst_watcherstatefile.moc"
