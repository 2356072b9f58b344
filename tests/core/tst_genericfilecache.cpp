#include "core/GenericFileCache.h"
#include "platform/AppPaths.h"
#include "platform/ManualClock.h"
#include "platform/UserDefaults.h"
#include "support/LogWatch.h"
#include "support/TempFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

namespace kivora {
namespace {

struct Sample
{
    QString name;
    QDateTime when;
    bool operator==(const Sample &) const = default;
};

void fromJson(const json::Value &value, Sample &out)
{
    out.name = value.get<QString>(u"name");
    out.when = value.get<QDateTime>(u"when");
}

QJsonValue toJson(const Sample &sample, const json::EncodeOptions &options)
{
    return json::ObjectBuilder(options)
        .add(u"name", sample.name)
        .add(u"when", sample.when)
        .object();
}

Sample sample(const QString &name)
{
    return {name, QDateTime(QDate(2024, 5, 1), QTime(12, 0), Qt::UTC)};
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestGenericFileCache : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_folder = std::make_unique<test::TempFolder>();
        m_clock = std::make_unique<platform::ManualClock>();
        m_defaults = std::make_unique<platform::UserDefaults>(
            m_folder->filePath(u"defaults.json"_s), *m_clock);
    }

    void cleanup()
    {
        // A cancelled sleep ends from the event loop; let each one finish so its frame is freed.
        QCoreApplication::processEvents();
        m_defaults.reset();
        m_clock.reset();
        m_folder.reset();
    }

    void burstOfSavesWritesOnlyTheLastValue()
    {
        GenericFileCache<Sample> cache(u"burst.json"_s, *m_clock, *m_defaults);
        cache.removeFile();
        cache.save(sample(u"first"_s));
        m_clock->advance(50ms);
        cache.save(sample(u"second"_s));
        m_clock->advance(50ms);
        cache.save(sample(u"third"_s));
        m_clock->advance(149ms);
        QVERIFY(!QFile::exists(cache.filePath()));
        m_clock->advance(1ms);
        QCOMPARE(cache.load(), sample(u"third"_s));
        QTRY_COMPARE(m_clock->pendingSleepers(), 0);
    }

    // A name may carry an outside identifier: whatever it holds, the file stays in the data
    // folder.
    void fileStaysInTheDataFolder_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::newRow("plain") << u"plainV1.json"_s;
        QTest::newRow("parent steps") << u"../../escaped.json"_s;
        QTest::newRow("absolute") << u"/tmp/escaped.json"_s;
        QTest::newRow("only dots") << u".."_s;
    }

    void fileStaysInTheDataFolder()
    {
        QFETCH(QString, fileName);
        GenericFileCache<Sample> cache(fileName, *m_clock, *m_defaults);
        const QDir dataFolder(platform::AppPaths::applicationSupport());
        QCOMPARE(QFileInfo(cache.filePath()).absolutePath(), dataFolder.absolutePath());
        cache.saveImmediately(sample(u"inside"_s));
        QCOMPARE(cache.load(), sample(u"inside"_s));
    }

    void laterWritesAreNotUndoneByAnEarlierSave()
    {
        GenericFileCache<Sample> cache(u"later.json"_s, *m_clock, *m_defaults);
        cache.save(sample(u"debounced"_s));
        cache.saveImmediately(sample(u"immediate"_s));
        QCOMPARE(cache.load(), sample(u"immediate"_s));
        m_clock->advance(1s);
        QCOMPARE(cache.load(), sample(u"immediate"_s));
    }

    void releasedCacheStillWritesItsPendingSave()
    {
        QString path;
        {
            GenericFileCache<Sample> cache(u"released.json"_s, *m_clock, *m_defaults);
            cache.removeFile();
            path = cache.filePath();
            cache.save(sample(u"kept"_s));
        }
        m_clock->advance(150ms);
        GenericFileCache<Sample> again(u"released.json"_s, *m_clock, *m_defaults);
        QCOMPARE(again.load(), sample(u"kept"_s));
    }

    void loadGivesNothingForUnusableFiles_data()
    {
        QTest::addColumn<std::optional<QByteArray>>("contents");
        QTest::newRow("missing file") << std::optional<QByteArray>();
        QTest::newRow("empty file") << std::optional<QByteArray>(QByteArray());
        QTest::newRow("another shape") << std::optional<QByteArray>(R"(["name","when"])"_ba);
        QTest::newRow("date as text")
            << std::optional<QByteArray>(R"({"name":"a","when":"2024-05-01T12:00:00Z"})"_ba);
    }

    void loadGivesNothingForUnusableFiles()
    {
        QFETCH(std::optional<QByteArray>, contents);
        GenericFileCache<Sample> cache(u"unusable.json"_s, *m_clock, *m_defaults);
        cache.removeFile();
        if (contents) {
            QFile file(cache.filePath());
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(*contents);
        }
        QCOMPARE(cache.load(), std::nullopt);
    }

    // What cannot be read is kept for the user: the next save must not replace it.
    void unreadableFileIsSetAsideBeforeTheNextSave()
    {
        const test::LogWatch log;
        GenericFileCache<Sample> cache(u"setaside.json"_s, *m_clock, *m_defaults);
        const QByteArray damaged = R"({"name":"a","when":)"_ba;
        {
            QFile file(cache.filePath());
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(damaged);
        }
        QCOMPARE(cache.load(), std::nullopt);
        cache.saveImmediately(sample(u"fresh"_s));
        QCOMPARE(cache.load(), sample(u"fresh"_s));

        const QStringList aside = QFileInfo(cache.filePath())
                                      .dir()
                                      .entryList({u"setaside.json.corrupt-*"_s}, QDir::Files);
        QCOMPARE(aside.size(), 1);
        QFile kept(QFileInfo(cache.filePath()).dir().filePath(aside.first()));
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), damaged);
        QVERIFY(log.lines().join(u'\n').contains(u"could not read 'setaside.json'"_s));
    }

    void datesAreSecondsSince2001()
    {
        GenericFileCache<Sample> cache(u"dates.json"_s, *m_clock, *m_defaults);
        const Sample value {u"d"_s, QDateTime(QDate(2001, 1, 2), QTime(0, 0, 1, 500), Qt::UTC)};
        cache.saveImmediately(value);
        const QJsonObject stored = QJsonDocument::fromJson(fileBytes(cache.filePath())).object();
        QCOMPARE(stored.value(u"when"_s).toDouble(), 86401.5);
        QCOMPARE(cache.load(), value);
    }

    void migrationMovesTheEntryOnce()
    {
        GenericFileCache<Sample> cache(u"migrated.json"_s, *m_clock, *m_defaults);
        const QByteArray old = json::encode(sample(u"old"_s));
        QVERIFY(m_defaults->set(u"oldKey"_s, old));
        cache.migrateFromUserDefaults(u"oldKey"_s);
        QCOMPARE(fileBytes(cache.filePath()), old);
        QVERIFY(!m_defaults->contains(u"oldKey"_s));

        cache.saveImmediately(sample(u"new"_s));
        cache.migrateFromUserDefaults(u"oldKey"_s);
        QCOMPARE(cache.load(), sample(u"new"_s));
    }

    void failedMigrationKeepsTheEntryAndWarns()
    {
        GenericFileCache<Sample> cache(u"unwritable.json"_s, *m_clock, *m_defaults);
        cache.removeFile();
        QVERIFY(m_defaults->set(u"oldKey"_s, json::encode(sample(u"old"_s))));
        // A folder in the file's place makes the write fail, also for root.
        QVERIFY(QDir().mkpath(cache.filePath()));
        const test::LogWatch log;
        cache.migrateFromUserDefaults(u"oldKey"_s);
        QVERIFY(m_defaults->contains(u"oldKey"_s));
        const QStringList lines = log.lines();
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines.first().startsWith(u"[WARNING] GenericFileCache: migration write failed for "
                                          u"'oldKey' — keeping UserDefaults entry: "_s),
                 qPrintable(lines.first()));

        QVERIFY(QDir(cache.filePath()).removeRecursively());
        cache.migrateFromUserDefaults(u"oldKey"_s);
        QVERIFY(!m_defaults->contains(u"oldKey"_s));
        QCOMPARE(cache.load(), sample(u"old"_s));
    }

private:
    std::unique_ptr<test::TempFolder> m_folder;
    std::unique_ptr<platform::ManualClock> m_clock;
    std::unique_ptr<platform::UserDefaults> m_defaults;
};

} // namespace kivora

QTEST_GUILESS_MAIN(kivora::TestGenericFileCache)
#include "tst_genericfilecache.moc"
