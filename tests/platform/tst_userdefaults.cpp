#include "platform/ManualClock.h"
#include "platform/UserDefaults.h"
#include "support/FileSizeLimit.h"
#include "support/TempFolder.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QTimeZone>

#include <chrono>
#include <limits>
#include <thread>

using namespace kivora::platform;
using namespace Qt::Literals::StringLiterals;

namespace {

// The value with the type of every nested part spelled out, so a comparison cannot pass on
// QVariant's lenient equality (which finds 1 and 1.0 equal).
QString typed(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::QVariantMap: {
        QStringList members;
        const QVariantMap map = value.toMap();
        for (auto it = map.begin(); it != map.end(); ++it)
            members.append(it.key() + u'=' + typed(it.value()));
        return u"map{"_s + members.join(u',') + u'}';
    }
    case QMetaType::QVariantList: {
        QStringList elements;
        for (const QVariant &element : value.toList())
            elements.append(typed(element));
        return u"list["_s + elements.join(u',') + u']';
    }
    case QMetaType::QByteArray:
        return u"bytes("_s + QString::fromLatin1(value.toByteArray().toHex()) + u')';
    case QMetaType::QDateTime:
        return u"date("_s + value.toDateTime().toString(Qt::ISODateWithMs) + u')';
    case QMetaType::QStringList:
        return u"strings("_s + value.toStringList().join(u'|') + u')';
    default:
        return QString::fromLatin1(value.typeName()) + u'(' + value.toString() + u')';
    }
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The stored, tagged values of a defaults file as they are in the file.
QJsonObject storedValues(const QString &path)
{
    return QJsonDocument::fromJson(readAll(path)).object().value(u"values"_s).toObject();
}

QStringList filesIn(const kivora::test::TempFolder &folder)
{
    return QDir(folder.path()).entryList(QDir::Files);
}

const QRegularExpression writeFailed(u"Could not write the defaults"_s);

} // namespace

class TestUserDefaults : public QObject
{
    Q_OBJECT

private slots:
    void typesSurviveAReload_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QVariant>("expected");

        const QDateTime date =
            QDateTime(QDate(2024, 2, 29), QTime(23, 59, 58, 123), QTimeZone::utc()).toUTC();
        const QDateTime dateInBerlin(QDate(2024, 7, 1), QTime(12, 0), QTimeZone("Europe/Berlin"));

        QTest::newRow("true") << QVariant(true) << QVariant(true);
        QTest::newRow("false") << QVariant(false) << QVariant(false);
        QTest::newRow("int becomes qint64") << QVariant(7) << QVariant(qint64(7));
        QTest::newRow("largest qint64") << QVariant(std::numeric_limits<qint64>::max())
                                        << QVariant(std::numeric_limits<qint64>::max());
        QTest::newRow("2^53 + 1 stays exact")
            << QVariant(qint64(9007199254740993)) << QVariant(qint64(9007199254740993));
        QTest::newRow("negative") << QVariant(qint64(-42)) << QVariant(qint64(-42));
        QTest::newRow("whole double stays double") << QVariant(2.0) << QVariant(2.0);
        QTest::newRow("fraction") << QVariant(0.1) << QVariant(0.1);
        QTest::newRow("huge double") << QVariant(1e300) << QVariant(1e300);
        QTest::newRow("float becomes double") << QVariant(0.5f) << QVariant(0.5);
        QTest::newRow("empty string") << QVariant(QString()) << QVariant(QString());
        QTest::newRow("string \"true\" stays a string")
            << QVariant(u"true"_s) << QVariant(u"true"_s);
        QTest::newRow("unicode string") << QVariant(u"Amélie 🎬"_s) << QVariant(u"Amélie 🎬"_s);
        QTest::newRow("binary data")
            << QVariant(QByteArray("\x00\xff\x10", 3)) << QVariant(QByteArray("\x00\xff\x10", 3));
        QTest::newRow("empty data") << QVariant(QByteArray()) << QVariant(QByteArray());
        QTest::newRow("date with milliseconds") << QVariant(date) << QVariant(date);
        QTest::newRow("date in another zone comes back in UTC")
            << QVariant(dateInBerlin) << QVariant(dateInBerlin.toUTC());
        QTest::newRow("string list")
            << QVariant(QStringList {u"a"_s, u"b"_s}) << QVariant(QStringList {u"a"_s, u"b"_s});
        QTest::newRow("empty string list") << QVariant(QStringList()) << QVariant(QStringList());
        QTest::newRow("nested dictionary")
            << QVariant(QVariantMap {{u"n"_s, 1},
                                     {u"inner"_s, QVariantMap {{u"d"_s, 1.0}, {u"when"_s, date}}},
                                     {u"names"_s, QStringList {u"x"_s}}})
            << QVariant(QVariantMap {{u"n"_s, qint64(1)},
                                     {u"inner"_s, QVariantMap {{u"d"_s, 1.0}, {u"when"_s, date}}},
                                     {u"names"_s, QStringList {u"x"_s}}});
        const QDateTime firstDay = QDateTime(QDate(1, 1, 1), QTime(0, 0), QTimeZone::utc()).toUTC();
        const QDateTime lastMoment =
            QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59, 999), QTimeZone::utc()).toUTC();
        QTest::newRow("first day of year 1") << QVariant(firstDay) << QVariant(firstDay);
        QTest::newRow("last moment of year 9999") << QVariant(lastMoment) << QVariant(lastMoment);
        QTest::newRow("mixed array")
            << QVariant(QVariantList {true, 3, u"s"_s, QByteArray("b"), QVariantList {}})
            << QVariant(QVariantList {true, qint64(3), u"s"_s, QByteArray("b"), QVariantList {}});
    }

    void typesSurviveAReload()
    {
        QFETCH(QVariant, value);
        QFETCH(QVariant, expected);
        kivora::test::TempFolder folder;
        const QString path = folder.filePath(u"defaults.json"_s);
        {
            UserDefaults store(path);
            QVERIFY(store.set(u"key"_s, value));
            // Reads before the reload already see the stored form.
            QCOMPARE(typed(store.value(u"key"_s)), typed(expected));
            QVERIFY(store.sync());
        }
        const UserDefaults reloaded(path);
        QCOMPARE(typed(reloaded.value(u"key"_s)), typed(expected));
        QCOMPARE(reloaded.keys(), QStringList {u"key"_s});
    }

    void typedGettersAnswerOnlyTheirOwnType()
    {
        kivora::test::TempFolder folder;
        UserDefaults store(folder.filePath(u"defaults.json"_s));
        store.set(u"flag"_s, true);
        store.set(u"text"_s, u"true"_s);
        store.set(u"count"_s, 1);
        store.set(u"ratio"_s, 1.0);
        store.set(u"names"_s, QStringList {u"a"_s});

        QCOMPARE(store.boolValue(u"flag"_s), std::optional<bool>(true));
        QCOMPARE(store.boolValue(u"text"_s), std::nullopt);
        QCOMPARE(store.boolValue(u"count"_s), std::nullopt);
        QCOMPARE(store.boolValue(u"missing"_s), std::nullopt);
        QCOMPARE(store.integerValue(u"count"_s), std::optional<qint64>(1));
        QCOMPARE(store.integerValue(u"ratio"_s), std::nullopt);
        QCOMPARE(store.doubleValue(u"ratio"_s), std::optional<double>(1.0));
        QCOMPARE(store.doubleValue(u"count"_s), std::nullopt);
        QCOMPARE(store.stringValue(u"text"_s), std::optional<QString>(u"true"_s));
        QCOMPARE(store.stringListValue(u"names"_s),
                 std::optional<QStringList>(QStringList {u"a"_s}));
        QCOMPARE(store.arrayValue(u"names"_s), std::nullopt);
        QVERIFY(!store.value(u"missing"_s).isValid());
        QVERIFY(!store.contains(u"missing"_s));
    }

    void signalsOnlyWhenAValueReallyChanges()
    {
        kivora::test::TempFolder folder;
        UserDefaults store(folder.filePath(u"defaults.json"_s));
        QSignalSpy keySpy(&store, &UserDefaults::valueChanged);
        QSignalSpy anySpy(&store, &UserDefaults::changed);

        store.set(u"a"_s, 1);
        store.set(u"a"_s, qint64(1));
        QCOMPARE(keySpy.count(), 1);
        // The same number as another type is a change.
        store.set(u"a"_s, 1.0);
        QCOMPARE(keySpy.count(), 2);
        store.set(u"m"_s, QVariantMap {{u"x"_s, 1}});
        store.set(u"m"_s, QVariantMap {{u"x"_s, qint64(1)}});
        QCOMPARE(keySpy.count(), 3);
        store.set(u"m"_s, QVariantMap {{u"x"_s, 1.0}});
        QCOMPARE(keySpy.count(), 4);

        store.remove(u"absent"_s);
        QCOMPARE(keySpy.count(), 4);
        // An invalid value removes the key.
        store.set(u"a"_s, QVariant());
        QCOMPARE(keySpy.count(), 5);
        QCOMPARE(keySpy.last().constFirst().toString(), u"a"_s);
        QVERIFY(!store.contains(u"a"_s));
        QCOMPARE(anySpy.count(), keySpy.count());
    }

    void unsupportedValuesAreRefused_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::newRow("url") << QVariant(QUrl(u"https://example.org"_s));
        QTest::newRow("not a number") << QVariant(std::numeric_limits<double>::quiet_NaN());
        QTest::newRow("infinity") << QVariant(std::numeric_limits<double>::infinity());
        QTest::newRow("invalid date") << QVariant(QDateTime());
        QTest::newRow("date after the year 9999")
            << QVariant(QDateTime(QDate(10000, 1, 1), QTime(0, 0), QTimeZone::utc()));
        QTest::newRow("date before the year 1")
            << QVariant(QDateTime(QDate(-1, 12, 31), QTime(12, 0), QTimeZone::utc()));
        QTest::newRow("date in 9999 that is in 10000 in UTC")
            << QVariant(QDateTime(QDate(9999, 12, 31), QTime(23, 30), QTimeZone(-3600)));
        QTest::newRow("date after 9999 inside a dictionary") << QVariant(QVariantMap {
            {u"when"_s, QDateTime(QDate(12000, 6, 1), QTime(0, 0), QTimeZone::utc())}});
        QTest::newRow("unsigned above qint64")
            << QVariant(quint64(std::numeric_limits<qint64>::max()) + 1);
        QTest::newRow("url inside a dictionary")
            << QVariant(QVariantMap {{u"ok"_s, 1}, {u"bad"_s, QUrl(u"x:y"_s)}});
        QTest::newRow("empty value inside an array") << QVariant(QVariantList {1, QVariant()});
    }

    void unsupportedValuesAreRefused()
    {
        QFETCH(QVariant, value);
        kivora::test::TempFolder folder;
        UserDefaults store(folder.filePath(u"defaults.json"_s));
        store.set(u"key"_s, u"before"_s);
        QSignalSpy spy(&store, &UserDefaults::valueChanged);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"Did not store the defaults key"_s));
        QVERIFY(!store.set(u"key"_s, value));
        QCOMPARE(store.value(u"key"_s), QVariant(u"before"_s));
        QCOMPARE(spy.count(), 0);
    }

    void writesAreCoalescedAndAtomic()
    {
        kivora::test::TempFolder folder;
        const QString path = folder.filePath(u"defaults.json"_s);
        UserDefaults store(path);
        for (int i = 0; i < 50; ++i)
            store.set(u"key"_s + QString::number(i), i);
        // Nothing is written inside set(); the timer writes once the burst is over.
        QVERIFY(!QFile::exists(path));
        QTRY_VERIFY(QFile::exists(path));
        QCOMPARE(UserDefaults(path).keys().size(), 50);
        // Only the finished file is left: no temporary file beside it.
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList {u"defaults.json"_s});
    }

    void destructionWritesPendingChanges()
    {
        kivora::test::TempFolder folder;
        const QString path = folder.filePath(u"sub/defaults.json"_s);
        {
            UserDefaults store(path);
            store.set(u"k"_s, u"v"_s);
        }
        QCOMPARE(UserDefaults(path).stringValue(u"k"_s), std::optional<QString>(u"v"_s));
    }

    void changesFromManyThreadsAllLand()
    {
        kivora::test::TempFolder folder;
        const QString path = folder.filePath(u"defaults.json"_s);
        UserDefaults store(path);
        // A timer started from a worker thread would only warn and never write.
        QTest::failOnWarning(QRegularExpression(u"Timers"_s));
        std::thread worker([&store] {
            for (int i = 0; i < 200; ++i)
                store.set(u"worker"_s + QString::number(i), i);
        });
        for (int i = 0; i < 200; ++i)
            store.set(u"main"_s + QString::number(i), i);
        worker.join();
        QTRY_VERIFY(QFile::exists(path));
        QTRY_COMPARE(UserDefaults(path).keys().size(), 400);
    }

    void damagedFileIsMovedAsideAndKept_data()
    {
        QTest::addColumn<QByteArray>("contents");
        QTest::newRow("not JSON") << QByteArray("{\"format\": 1, \"values\": {");
        QTest::newRow("empty file") << QByteArray();
        QTest::newRow("JSON of another shape") << QByteArray("[1, 2, 3]");
        QTest::newRow("no format") << QByteArray(R"({"values": {}})");
        QTest::newRow("values that are no object") << QByteArray(R"({"format": 1, "values": []})");
    }

    void damagedFileIsMovedAsideAndKept()
    {
        QFETCH(QByteArray, contents);
        kivora::test::TempFolder folder;
        const QString path = folder.write(u"defaults.json"_s, contents);

        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"moved it to .*\\.corrupt-"_s));
        {
            UserDefaults store(path);
            QVERIFY(store.keys().isEmpty());
            store.set(u"fresh"_s, true);
            QVERIFY(store.sync());
        }
        const QStringList aside =
            QDir(folder.path()).entryList({u"defaults.json.corrupt-*"_s}, QDir::Files);
        QCOMPARE(aside.size(), 1);
        QCOMPARE(readAll(folder.filePath(aside.constFirst())), contents);
        QCOMPARE(UserDefaults(path).boolValue(u"fresh"_s), std::optional<bool>(true));
    }

    void unreadableValueCostsOnlyItsKey_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::newRow("date written as empty text")
            << QByteArray(R"({"type": "date", "value": ""})");
        QTest::newRow("untagged value") << QByteArray("true");
        QTest::newRow("unknown tag") << QByteArray(R"({"type": "url", "value": "x"})");
        QTest::newRow("integer with a fraction")
            << QByteArray(R"({"type": "integer", "value": 1.5})");
        QTest::newRow("bool holding text") << QByteArray(R"({"type": "bool", "value": "yes"})");
        QTest::newRow("bad Base64") << QByteArray(R"({"type": "data", "value": "@@"})");
        QTest::newRow("bad nested date")
            << QByteArray(R"({"type": "dictionary", "value": )"
                          R"({"b": {"type": "date", "value": "yesterday"}}})");
    }

    void unreadableValueCostsOnlyItsKey()
    {
        QFETCH(QByteArray, value);
        kivora::test::TempFolder folder;
        const QString path = folder.write(
            u"defaults.json"_s,
            R"({"format": 1, "values": {"good": {"type": "string", "value": "kept"}, "bad": )"
                + value + "}}");
        const QJsonValue stored = storedValues(path).value(u"bad"_s);

        const QRegularExpression leftOut(u"Left out the defaults key bad of .* because"_s);
        QTest::ignoreMessage(QtWarningMsg, leftOut);
        UserDefaults store(path);
        QCOMPARE(store.keys(), QStringList {u"good"_s});
        QCOMPARE(store.stringValue(u"good"_s), std::optional<QString>(u"kept"_s));
        QVERIFY(!store.contains(u"bad"_s));

        // Writes keep the unreadable value as it was, so nothing is lost, until it is replaced.
        store.set(u"fresh"_s, true);
        QVERIFY(store.sync());
        QCOMPARE(filesIn(folder), QStringList {u"defaults.json"_s});
        QCOMPARE(storedValues(path).value(u"bad"_s), stored);
        QTest::ignoreMessage(QtWarningMsg, leftOut);
        QCOMPARE(UserDefaults(path).keys(), (QStringList {u"fresh"_s, u"good"_s}));

        store.set(u"bad"_s, 1);
        QVERIFY(store.sync());
        QCOMPARE(UserDefaults(path).integerValue(u"bad"_s), std::optional<qint64>(1));
    }

    void fileOfANewerFormatIsReadButNeverWritten()
    {
        kivora::test::TempFolder folder;
        const QByteArray contents = R"({"format": 2, "values": {)"
                                    R"("good": {"type": "string", "value": "kept"}, )"
                                    R"("later": {"type": "url", "value": "https://example.org"}}})";
        const QString path = folder.write(u"defaults.json"_s, contents);

        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"written by a newer version"_s));
        UserDefaults store(path);
        QCOMPARE(store.stringValue(u"good"_s), std::optional<QString>(u"kept"_s));
        QVERIFY(store.set(u"changed"_s, 1));
        QCOMPARE(store.integerValue(u"changed"_s), std::optional<qint64>(1));
        QVERIFY(!store.sync());
        QCOMPARE(readAll(path), contents);
        QCOMPARE(filesIn(folder), QStringList {u"defaults.json"_s});
    }

    // Two stores on one file stand for two processes: each writes only what it changed.
    void writesKeepTheKeysOfOtherProcesses()
    {
        kivora::test::TempFolder folder;
        const QString path = folder.filePath(u"defaults.json"_s);
        {
            UserDefaults seed(path);
            seed.set(u"shared"_s, u"both read this"_s);
            seed.set(u"gone"_s, u"removed by one"_s);
        }
        UserDefaults one(path);
        UserDefaults other(path);
        one.set(u"one"_s, 1);
        one.remove(u"gone"_s);
        other.set(u"other"_s, 2);
        other.set(u"shared"_s, u"changed by the other"_s);
        QVERIFY(one.sync());
        QVERIFY(other.sync());

        const UserDefaults reloaded(path);
        QCOMPARE(reloaded.keys(), (QStringList {u"one"_s, u"other"_s, u"shared"_s}));
        QCOMPARE(reloaded.stringValue(u"shared"_s),
                 std::optional<QString>(u"changed by the other"_s));
        QCOMPARE(filesIn(folder), QStringList {u"defaults.json"_s});
    }

    void writeWaitsForTheLockOfAnotherProcess()
    {
        kivora::test::TempFolder folder;
        const QString path = folder.filePath(u"defaults.json"_s);
        ManualClock clock;
        UserDefaults store(path, clock);
        QLockFile otherWriter(path + u".lock"_s);
        QVERIFY(otherWriter.tryLock(0));

        store.set(u"key"_s, 1);
        QTest::ignoreMessage(QtWarningMsg, writeFailed);
        QVERIFY(!store.sync());
        QVERIFY(!QFile::exists(path));

        otherWriter.unlock();
        clock.advance(std::chrono::seconds(1));
        QCOMPARE(UserDefaults(path).integerValue(u"key"_s), std::optional<qint64>(1));
    }

    void failedWriteKeepsTheOldFileAndIsRetried()
    {
        kivora::test::TempFolder folder;
        // A "%3" in the path must come out as written, not as the retry delay.
        const QString path = folder.filePath(u"defaults %3.json"_s);
        ManualClock clock;
        UserDefaults store(path, clock);
        store.set(u"small"_s, 1);
        QVERIFY(store.sync());
        const QByteArray before = readAll(path);

        kivora::test::FileSizeLimit fullDisk(4096);
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QRegularExpression::escape(path)
                                                + u" \\(.*\\); .* again in 1 s$"_s));
        store.set(u"big"_s, QByteArray(64 * 1024, 'x'));
        QVERIFY(!store.sync());
        QCOMPARE(readAll(path), before);
        QCOMPARE(filesIn(folder), QStringList {u"defaults %3.json"_s});

        // Retried by itself a second later, and again two seconds after that failure.
        QTest::ignoreMessage(QtWarningMsg, writeFailed);
        clock.advance(std::chrono::seconds(1));
        QCOMPARE(readAll(path), before);
        fullDisk.lift();
        clock.advance(std::chrono::milliseconds(1999));
        QCOMPARE(readAll(path), before);
        clock.advance(std::chrono::milliseconds(1));
        QCOMPARE(UserDefaults(path).dataValue(u"big"_s)->size(), 64 * 1024);
    }
};

QTEST_GUILESS_MAIN(TestUserDefaults)
#include "tst_userdefaults.moc"
