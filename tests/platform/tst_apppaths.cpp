#include "platform/AppPaths.h"

#include <QDir>
#include <QTest>

using namespace kivora::platform;
using namespace Qt::Literals::StringLiterals;

class TestAppPaths : public QObject
{
    Q_OBJECT

private slots:
    void foldersFollowXdgAndExist()
    {
        const QString data = AppPaths::applicationSupport();
        QCOMPARE(data, qEnvironmentVariable("XDG_DATA_HOME") + u"/Kivora"_s);
        QCOMPARE(AppPaths::caches(), qEnvironmentVariable("XDG_CACHE_HOME") + u"/Kivora"_s);
        QCOMPARE(AppPaths::config(), qEnvironmentVariable("XDG_CONFIG_HOME") + u"/Kivora"_s);
        QVERIFY(QDir(data).exists());

        const QString sub = AppPaths::applicationSupportSubfolder(u"KivoraAI"_s);
        QCOMPARE(sub, data + u"/KivoraAI"_s);
        QVERIFY(QDir(sub).exists());
    }
};

QTEST_GUILESS_MAIN(TestAppPaths)
#include "tst_apppaths.moc"
