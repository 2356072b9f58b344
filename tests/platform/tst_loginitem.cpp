#include "platform/LoginItem.h"
#include "support/TempFolder.h"

#include <QFile>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace kivora::platform {

class TestLoginItem : public QObject
{
    Q_OBJECT

private slots:
    void entryRunsTheProgram_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("execLine");
        QTest::newRow("plain path") << u"/usr/bin/kivora"_s << u"Exec=\"/usr/bin/kivora\""_s;
        QTest::newRow("blank in the path")
            << u"/opt/My Apps/kivora"_s << u"Exec=\"/opt/My Apps/kivora\""_s;
        QTest::newRow("shell and field-code characters")
            << u"/opt/a$b\"c`d%e\\f/kivora"_s
            << u"Exec=\"/opt/a\\\\$b\\\\\"c\\\\`d%%e\\\\\\\\f/kivora\""_s;
    }

    void entryRunsTheProgram()
    {
        QFETCH(QString, program);
        QFETCH(QString, execLine);
        test::TempFolder folder;
        XdgAutostartLoginItem item(folder.filePath(u"autostart"_s), program);
        QCOMPARE(item.registerItem(), std::nullopt);
        QFile file(item.entryPath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
        QVERIFY(lines.contains(u"[Desktop Entry]"_s));
        QVERIFY(lines.contains(u"Type=Application"_s));
        QVERIFY2(lines.contains(execLine), qPrintable(lines.join(u" | ")));
    }

    void unregisterRemovesTheEntry()
    {
        test::TempFolder folder;
        XdgAutostartLoginItem item(folder.filePath(u"autostart"_s), u"/usr/bin/kivora"_s);
        QCOMPARE(item.unregisterItem(), std::nullopt);
        QCOMPARE(item.registerItem(), std::nullopt);
        QCOMPARE(item.unregisterItem(), std::nullopt);
        QVERIFY(!QFile::exists(item.entryPath()));
    }

    void failuresAreReported_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<bool>("folderIsAFile");
        QTest::newRow("folder is a file") << u"/usr/bin/kivora"_s << true;
        QTest::newRow("line break in the path") << u"/opt/a\nb/kivora"_s << false;
    }

    void failuresAreReported()
    {
        QFETCH(QString, program);
        QFETCH(bool, folderIsAFile);
        test::TempFolder folder;
        const QString blocked = folder.write(u"autostart"_s, "not a folder");
        XdgAutostartLoginItem item(folderIsAFile ? blocked : folder.filePath(u"elsewhere"_s),
                                   program);
        const std::optional<QString> failure = item.registerItem();
        QVERIFY(failure.has_value());
        QVERIFY(!failure->isEmpty());
    }
};

} // namespace kivora::platform

QTEST_GUILESS_MAIN(kivora::platform::TestLoginItem)
#include "tst_loginitem.moc"
