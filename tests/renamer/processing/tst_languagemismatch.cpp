#include "ProcessingFixture.h"
#include "renamer/processing/LanguageMismatch.h"
#include "renamer/processing/RejectedReleaseRemoval.h"
#include "support/LogWatch.h"

#include <QFileInfo>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace kivora {
namespace {

struct Fixture : test::ProcessingFixture
{
    RejectedReleaseRemoval removal {store(), radarr, sonarr, files, AppLogger::shared()};
    LanguageMismatchCheck check {store(), requestItems, removal,
                                 radarr,  sonarr,       AppLogger::shared()};
};

} // namespace

class TestLanguageMismatch : public QObject
{
    Q_OBJECT

private slots:
    void rule_data()
    {
        QTest::addColumn<QStringList>("languages");
        QTest::addColumn<QString>("preferred");
        QTest::addColumn<bool>("anime");
        QTest::addColumn<bool>("animeAllows");
        QTest::addColumn<bool>("othersAllow");
        QTest::addColumn<std::optional<QString>>("original");
        QTest::addColumn<bool>("mismatch");

        const std::optional<QString> none;
        const auto lang = [](const QString &code) {
            return std::optional<QString>(code);
        };
        QTest::newRow("no audio tracks")
            << QStringList() << u"en"_s << false << true << true << lang(u"ja"_s) << false;
        QTest::newRow("only undetermined or empty tags")
            << QStringList {u"und"_s, u""_s} << u"en"_s << false << false << false << none << false;
        QTest::newRow("en and und, preferred en") << QStringList {u"en"_s, u"und"_s} << u"en"_s
                                                  << false << false << false << none << false;
        QTest::newRow("en and und, preferred fr: one track undetermined")
            << QStringList {u"en"_s, u"und"_s} << u"fr"_s << false << false << false << none
            << false;
        QTest::newRow("jpn against ja")
            << QStringList {u"jpn"_s} << u"ja"_s << false << false << false << none << false;
        QTest::newRow("padded EN against en")
            << QStringList {u" EN "_s} << u"en"_s << false << false << false << none << false;
        QTest::newRow("ja and de, preferred en, every allowance on")
            << QStringList {u"ja"_s, u"de"_s} << u"en"_s << true << true << true << lang(u"ja"_s)
            << true;
        QTest::newRow("ja and de, preferred ja") << QStringList {u"ja"_s, u"de"_s} << u"ja"_s
                                                 << false << false << false << none << false;
        QTest::newRow("anime in its original language, allowed")
            << QStringList {u"ja"_s} << u"en"_s << true << true << false << lang(u"ja"_s) << false;
        QTest::newRow("anime in its original language, not allowed")
            << QStringList {u"ja"_s} << u"en"_s << true << false << true << lang(u"ja"_s) << true;
        QTest::newRow("foreign show allowed, the anime switch plays no part")
            << QStringList {u"fr"_s} << u"en"_s << false << false << true << lang(u"fr"_s) << false;
        QTest::newRow("foreign show not allowed")
            << QStringList {u"fr"_s} << u"en"_s << false << true << false << lang(u"fr"_s) << true;
        QTest::newRow("cn accepts yue") << QStringList {u"yue"_s} << u"en"_s << false << false
                                        << true << lang(u"cn"_s) << false;
        QTest::newRow("cn accepts zh")
            << QStringList {u"zh"_s} << u"en"_s << false << false << true << lang(u"cn"_s) << false;
        QTest::newRow("cn refuses ja")
            << QStringList {u"ja"_s} << u"en"_s << false << false << true << lang(u"cn"_s) << true;
        QTest::newRow("zh refuses yue")
            << QStringList {u"yue"_s} << u"en"_s << false << false << true << lang(u"zh"_s) << true;
        QTest::newRow("original is the preferred language")
            << QStringList {u"fr"_s} << u"en"_s << false << true << true << lang(u"en"_s) << true;
        QTest::newRow("no original language")
            << QStringList {u"fr"_s} << u"en"_s << false << true << true << none << true;
        QTest::newRow("empty original language")
            << QStringList {u"fr"_s} << u"en"_s << false << true << true << lang(u""_s) << true;
    }

    void rule()
    {
        QFETCH(QStringList, languages);
        QFETCH(QString, preferred);
        QFETCH(bool, anime);
        QFETCH(bool, animeAllows);
        QFETCH(bool, othersAllow);
        QFETCH(std::optional<QString>, original);
        QFETCH(bool, mismatch);
        QCOMPARE(isAudioLanguageMismatch(languages, anime, preferred, animeAllows, original,
                                         othersAllow),
                 mismatch);
    }

    // The decision reads the settings as they are now: an anime preference of "Dubbed" in
    // Sonarr takes the anime allowance away; a request item of kind anime makes a film anime.
    void decisionReadsSettings()
    {
        Fixture f;
        f.store().setPreferredAudioLanguage(u"en"_s);
        f.store().setAnimeAllowOriginalLanguage(true);
        f.requestItems.list = {test::requestItem(u"Akira"_s, 149, MediaType::anime)};
        RenamerResult result =
            test::placedResult(f.placedFile(u"Akira.mkv"_s), 149, MediaType::movie);
        result.audioLanguages = {u"jpn"_s};
        result.chosenMatch.originalLanguage = u"ja"_s;
        QCOMPARE(f.check.languageMismatch(result), std::nullopt);

        f.sonarrConnection.animePreference = u"Dubbed"_s;
        f.connectSonarr();
        const std::optional<LanguageMismatch> mismatch = f.check.languageMismatch(result);
        QVERIFY(mismatch);
        QCOMPARE(*mismatch,
                 (LanguageMismatch {{u"jpn"_s}, u"en"_s, MediaType::anime, qint64(149)}));
    }

    void handling_data()
    {
        QTest::addColumn<MediaType>("type");
        QTest::addColumn<bool>("connected");
        QTest::addColumn<bool>("refuseTrash");
        QTest::addColumn<bool>("refuseMove");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("fileStays");
        QTest::addColumn<QString>("lastLine");

        QTest::newRow("film without Radarr is kept")
            << MediaType::movie << false << false << false
            << u"Wrong language, kept: Radarr is not configured."_s << true
            << u"[WARNING] Wrong-language release 'Heat.mkv' left in place: Radarr is not "
               u"configured, so removing it would leave nothing to watch and nothing fetching "
               u"another."_s;
        QTest::newRow("film trashed and blocklisted")
            << MediaType::movie << true << false << false
            << u"Wrong language: moved to the trash and blocklisted in Radarr."_s << false
            << u"[INFO] Triggered Radarr movie search for Radarr ID 5"_s;
        QTest::newRow("episode set aside, nothing blocklisted")
            << MediaType::series << true << true << false
            << u"Wrong language: set aside, but nothing was blocklisted."_s << false
            << u"[WARNING] Sonarr could not blocklist wrong-language release 'Heat.mkv'; a "
               u"replacement search was still requested"_s;
        QTest::newRow("removal fails")
            << MediaType::movie << true << true << true
            << u"Wrong language, but the file could not be removed."_s << true
            << u"[ERROR] Wrong-language release 'Heat.mkv' could not be removed, so it has NOT "
               u"been blocklisted and no replacement was requested. The file is still in place."_s;
    }

    void handling()
    {
        QFETCH(MediaType, type);
        QFETCH(bool, connected);
        QFETCH(bool, refuseTrash);
        QFETCH(bool, refuseMove);
        QFETCH(QString, text);
        QFETCH(bool, fileStays);
        QFETCH(QString, lastLine);
        Fixture f;
        f.files.refuseTrash = refuseTrash;
        f.files.refuseMove = refuseMove;
        WatchlistItem item = test::requestItem(u"Heat"_s, 949, type);
        item.sonarrId = 31;
        f.requestItems.list = {item};
        if (connected) {
            f.connectRadarr();
            f.connectSonarr();
        }
        f.radarrHolds(949);
        const QUrl file = f.placedFile(u"Heat.mkv"_s);
        RenamerResult result = test::placedResult(file, 949, type, 1, 5);
        result.audioLanguages = {u"de"_s};
        const test::LogWatch watch;

        const LanguageMismatchOutcome outcome = test::runTask(f.check.handleLanguageMismatch(
            {result.audioLanguages, u"en"_s, type, 949}, result, file));

        QCOMPARE(outcome.message(), text);
        QCOMPARE(QFileInfo::exists(file.toLocalFile()), fileStays);
        const QStringList lines = watch.lines();
        QCOMPARE(lines.first(), u"[WARNING] [RP.1] Language mismatch for 'Heat.mkv'"_s);
        QVERIFY2(lines.last().startsWith(lastLine), qPrintable(lines.join(u'\n')));
        // Nothing is blocklisted unless the file went.
        const qsizetype radarrBlocklists =
            f.radarrServer.server().requests("POST", u"/api/v3/history/failed/*"_s).size();
        QCOMPARE(radarrBlocklists, type == MediaType::movie && !fileStays ? 1 : 0);
        if (fileStays)
            QCOMPARE(f.sonarrServer.server().requests().size(), 0);
    }
};

} // namespace kivora

QTEST_GUILESS_MAIN(kivora::TestLanguageMismatch)
#include "tst_languagemismatch.moc"
