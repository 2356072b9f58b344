#include "app/TrayMenu.h"
#include "app/WatchFolderDialogs.h"
#include "support/SettingsStoreFixture.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTest>

using namespace kivora;
using namespace kivora::app;
using namespace Qt::Literals::StringLiterals;

namespace {

QAction *action(const TrayMenu &tray, const QString &name)
{
    return tray.menu()->findChild<QAction *>(name);
}

} // namespace

class TestTrayMenu : public QObject
{
    Q_OBJECT

private slots:
    void entriesInOrder()
    {
        test::SettingsStoreFixture f;
        TrayMenu tray(f.start(), [] {});
        QStringList texts;
        for (const QAction *entry : tray.menu()->actions())
            texts.append(entry->isSeparator() && entry->text().isEmpty() ? u"-"_s : entry->text());
        QCOMPARE(
            texts,
            (QStringList {u"Processing Mode"_s, u"Manual — Ask before renaming"_s,
                          u"Automatic — Rename as files arrive"_s, u"-"_s, u"Open Kivora"_s, u"-"_s,
                          u"Settings"_s, u"About Kivora"_s, u"-"_s, u"Quit Kivora"_s}));
        QCOMPARE(action(tray, u"quitKivora"_s)->shortcut(), QKeySequence(u"Ctrl+Q"_s));
    }

    void processingMode_data()
    {
        QTest::addColumn<QString>("picked");
        QTest::addColumn<bool>("automaticBefore");
        QTest::addColumn<bool>("chooserAnswer");
        QTest::addColumn<bool>("automaticAfter");
        QTest::addColumn<int>("chooserAsks");

        QTest::newRow("Manual") << u"manualMode"_s << true << false << false << 0;
        QTest::newRow("Manual again changes nothing")
            << u"manualMode"_s << false << true << false << 0;
        QTest::newRow("Automatic, folder chosen")
            << u"automaticMode"_s << false << true << true << 1;
        QTest::newRow("Automatic, picking cancelled")
            << u"automaticMode"_s << false << false << false << 1;
        QTest::newRow("Automatic again changes nothing")
            << u"automaticMode"_s << true << false << true << 0;
    }

    void processingMode()
    {
        QFETCH(QString, picked);
        QFETCH(bool, automaticBefore);
        QFETCH(bool, chooserAnswer);
        QFETCH(bool, automaticAfter);
        QFETCH(int, chooserAsks);
        test::SettingsStoreFixture f;
        KivoSettingsStore &store = f.start();
        store.setIsWatcherEnabled(true);
        store.setAutoApplyRenames(automaticBefore);
        f.chooser.answer = chooserAnswer;
        TrayMenu tray(store, [] {});

        action(tray, picked)->trigger();
        QCOMPARE(store.autoApplyRenames(), automaticAfter);
        QCOMPARE(action(tray, u"automaticMode"_s)->isChecked(), automaticAfter);
        QCOMPARE(action(tray, u"manualMode"_s)->isChecked(), !automaticAfter);
        QCOMPARE(f.chooser.asks, chooserAsks);
        // The watcher's own switch is never turned off by picking Manual.
        QVERIFY(store.isWatcherEnabled());
    }

    void automaticPicksAWatchFolderThroughTheStore()
    {
        test::SettingsStoreFixture f;
        KivoSettingsStore &store = f.start();
        StoreWatchFolderChooser chooser(store);
        SettingsStoreHooks hooks = f.hooks();
        hooks.watchFolderChooser = &chooser;
        store.setHooks(hooks);
        f.picker.answers.append(QList<QUrl> {QUrl::fromLocalFile(f.folder.mkdir(u"Downloads"_s))});
        TrayMenu tray(store, [] {});

        action(tray, u"automaticMode"_s)->trigger();
        QVERIFY(store.autoApplyRenames());
        QCOMPARE(store.watcherFolderURLs().size(), 1);
    }

    void settingsOpensTheWindowFirst_data()
    {
        QTest::addColumn<QString>("item");
        QTest::newRow("Settings") << u"settings"_s;
        QTest::newRow("About Kivora") << u"aboutKivora"_s;
    }

    void settingsOpensTheWindowFirst()
    {
        QFETCH(QString, item);
        test::SettingsStoreFixture f;
        KivoSettingsStore &store = f.start();
        int opened = 0;
        TrayMenu tray(store, [&opened] { ++opened; });
        action(tray, item)->trigger();
        QCOMPARE(opened, 1);
        QVERIFY(!store.showSettingsFromMenuBar());
        QTRY_VERIFY(store.showSettingsFromMenuBar());
    }
};

QTEST_MAIN(TestTrayMenu)
#include "tst_traymenu.moc"
