#include "renamer/RenamerError.h"
#include "renamer/classify/AIResultCheck.h"
#include "support/LogWatch.h"

#include <QTest>

using namespace kivora;
using namespace Qt::Literals::StringLiterals;

using OptionalText = std::optional<QString>;

namespace {

AINormalizationResult answer(const QString &name, AICategory category, const OptionalText &title)
{
    AINormalizationResult result;
    result.inputFilename = name;
    result.category = category;
    result.canonicalTitle = title;
    return result;
}

} // namespace

class TestAIResultCheck : public QObject
{
    Q_OBJECT

private slots:
    void titleWords_data()
    {
        QTest::addColumn<QString>("baseName");
        QTest::addColumn<QStringList>("words");

        QTest::newRow("one letter skipped, year stops")
            << u"A.Quiet.Place.2018.1080p"_s << QStringList {u"Quiet"_s, u"Place"_s};
        QTest::newRow("brackets go, bare number stops")
            << u"[Group] Title Name - 05 [720p]"_s << QStringList {u"Title"_s, u"Name"_s};
        QTest::newRow("episode tag stops, case kept")
            << u"the.OFFICE.s02e03.Dinner"_s << QStringList {u"the"_s, u"OFFICE"_s};
        QTest::newRow("glued special number stops")
            << u"Chainsaw Man OVA2 Extra"_s << QStringList {u"Chainsaw"_s, u"Man"_s};
        QTest::newRow("release tag first") << u"1080p.Show.Name"_s << QStringList();
    }

    void titleWords()
    {
        QFETCH(QString, baseName);
        QFETCH(QStringList, words);
        QCOMPARE(filenameTitleWords(baseName), words);
    }

    // The AI title of each row agrees with the name, so only category lines are written.
    void category_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<AICategory>("said");
        QTest::addColumn<AICategory>("corrected");
        QTest::addColumn<QStringList>("lines");

        const QString episodeWarning =
            u"[WARNING] AI classified '%1' as MOVIE, but filename has an episode number pattern "
            u"and does not contain the word 'movie'. Overriding to SERIES."_s;
        const QString special = u"[INFO] Detected special keyword (OVA/SPECIAL) in '%1'. Forcing "
                                u"SERIES classification for Season 0 handling."_s;
        const QString name = u"Show.Name.S01E02.1080p.mkv"_s;

        QTest::newRow("episode called a film") << name << AICategory::MOVIE << AICategory::SERIES
                                               << QStringList {episodeWarning.arg(name)};
        QTest::newRow("episode called an anime film")
            << name << AICategory::ANIME_MOVIE << AICategory::ANIME_SERIES
            << QStringList {episodeWarning.arg(name)};
        QTest::newRow("the word movie keeps the film")
            << u"Show.Name.Movie.S01E02.mkv"_s << AICategory::MOVIE << AICategory::MOVIE
            << QStringList();
        QTest::newRow("bare episode number")
            << u"Some Anime - 01 [1080p].mkv"_s << AICategory::ANIME_MOVIE
            << AICategory::ANIME_SERIES
            << QStringList {u"[WARNING] AI classified 'Some Anime - 01 [1080p].mkv' as "
                            u"ANIME_MOVIE, but filename has bare episode pattern (e.g., ' - "
                            u"01'). Overriding to ANIME_SERIES."_s};
        QTest::newRow("number before the extension is no bare episode")
            << u"Some Anime - 01.mkv"_s << AICategory::ANIME_MOVIE << AICategory::ANIME_MOVIE
            << QStringList();
        QTest::newRow("special keyword makes a film a series")
            << u"Some.Show.OVA.2.mkv"_s << AICategory::MOVIE << AICategory::SERIES
            << QStringList {special.arg(u"Some.Show.OVA.2.mkv"_s)};
        QTest::newRow("ova inside a word is no keyword")
            << u"Supernova.2000.mkv"_s << AICategory::MOVIE << AICategory::MOVIE << QStringList();
        QTest::newRow("special keyword leaves an anime film")
            << u"Some.Show.OVA.2.mkv"_s << AICategory::ANIME_MOVIE << AICategory::ANIME_MOVIE
            << QStringList {special.arg(u"Some.Show.OVA.2.mkv"_s)};
        QTest::newRow("unknown without episode")
            << u"Title.Name.2019.1080p.mkv"_s << AICategory::UNKNOWN << AICategory::MOVIE
            << QStringList {u"[WARNING] AI classification was inconclusive for "
                            u"'Title.Name.2019.1080p.mkv'. Assuming it is a movie."_s};
        QTest::newRow("unknown special without episode")
            << u"Title.Name.NCOP.2019.mkv"_s << AICategory::UNKNOWN << AICategory::MOVIE
            << QStringList {special.arg(u"Title.Name.NCOP.2019.mkv"_s),
                            u"[WARNING] AI classification was inconclusive for "
                            u"'Title.Name.NCOP.2019.mkv'. Assuming it is a movie."_s};
        QTest::newRow("unknown with a bare e7")
            << u"Se7en.1995.mkv"_s << AICategory::UNKNOWN << AICategory::ANIME_SERIES
            << QStringList {u"[WARNING] AI classification was inconclusive for 'Se7en.1995.mkv' "
                            u"but filename has episode-like patterns. Defaulting to "
                            u"ANIME_SERIES."_s};
        QTest::newRow("a special stays a special")
            << u"Show.Name.Special.S00E01.mkv"_s << AICategory::SPECIAL << AICategory::SPECIAL
            << QStringList {special.arg(u"Show.Name.Special.S00E01.mkv"_s)};
        QTest::newRow("an episode marker never changes a series")
            << name << AICategory::ANIME_SERIES << AICategory::ANIME_SERIES << QStringList();
    }

    void category()
    {
        QFETCH(QString, fileName);
        QFETCH(AICategory, said);
        QFETCH(AICategory, corrected);
        QFETCH(QStringList, lines);

        const QString title =
            filenameTitleWords(fileName.left(fileName.lastIndexOf(u'.'))).join(u' ');
        const test::LogWatch log;
        const AINormalizationResult checked =
            checkedAIResult(answer(fileName, said, title), fileName, fileName);
        QCOMPARE(checked.category, corrected);
        QCOMPARE(log.lines(), lines);
    }

    void title_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<OptionalText>("aiTitle");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("lines");

        const QString mismatch =
            u"[WARNING] [RE.2] AI title mismatch detected, using filename-derived title"_s;

        QTest::newRow("cut down to its first word")
            << u"Star.Wars.The.Empire.Strikes.Back.1980.mkv"_s << OptionalText(u"Star"_s)
            << u"Star Wars The Empire Strikes Back"_s
            << QStringList {u"[INFO] AI title 'Star' appears over-stripped vs filename (1 vs 6 "
                            u"words). Using filename-derived title: 'Star Wars The Empire Strikes "
                            u"Back'."_s,
                            mismatch};
        QTest::newRow("half the words shared") << u"Great.British.Baking.Show.S01E01.mkv"_s
                                               << OptionalText(u"The Great British Bake Off"_s)
                                               << u"The Great British Bake Off"_s << QStringList();
        QTest::newRow("another work")
            << u"The.Night.Manager.S01E01.mkv"_s << OptionalText(u"Day Shift Agent"_s)
            << u"The Night Manager"_s << QStringList {mismatch};
        QTest::newRow("empty title filled from the name")
            << u"Some.Show.Name.2019.mkv"_s << OptionalText(u""_s) << u"Some Show Name"_s
            << QStringList {u"[INFO] AI title '' appears over-stripped vs filename (0 vs 3 "
                            u"words). Using filename-derived title: 'Some Show Name'."_s,
                            mismatch};
        QTest::newRow("short name keeps a longer title")
            << u"Dune.2021.mkv"_s << OptionalText(u"Dune Part One"_s) << u"Dune Part One"_s
            << QStringList();
        QTest::newRow("two-letter words never count")
            << u"Up.In.On.Dark.Water.S01E01.mkv"_s << OptionalText(u"Dark Water Rising Again"_s)
            << u"Dark Water Rising Again"_s << QStringList();
    }

    // Only the title changes; every other field goes on as the AI gave it.
    void title()
    {
        QFETCH(QString, fileName);
        QFETCH(OptionalText, aiTitle);
        QFETCH(QString, title);
        QFETCH(QStringList, lines);

        AINormalizationResult given = answer(fileName, AICategory::SERIES, aiTitle);
        given.year = u"1980"_s;
        given.season = 2;
        given.episodeStart = 3;
        given.episodeEnd = 4;
        given.episodeTitle = u"Pilot"_s;
        AINormalizationResult expected = given;
        expected.canonicalTitle = title;

        const test::LogWatch log;
        QCOMPARE(checkedAIResult(given, fileName, fileName), expected);
        QCOMPARE(log.lines(), lines);
    }

    // The refusal names the file; the log line names what the AI was asked about.
    void noTitleIsRefused_data()
    {
        QTest::addColumn<OptionalText>("aiTitle");
        QTest::addColumn<QString>("fileName");

        QTest::newRow("missing") << OptionalText() << u"Some.Show.Name.2019 {tmdb-7}.mkv"_s;
        QTest::newRow("empty, no title words") << OptionalText(u""_s) << u"S01E01.mkv"_s;
    }

    void noTitleIsRefused()
    {
        QFETCH(OptionalText, aiTitle);
        QFETCH(QString, fileName);

        const test::LogWatch log;
        try {
            checkedAIResult(answer(u"asked.mkv"_s, AICategory::SERIES, aiTitle), fileName,
                            u"asked.mkv"_s);
            QFAIL("not refused");
        } catch (const RenamerError &error) {
            QCOMPARE(error.errorCase(), RenamerError::Case::fileNotProcessable);
            QCOMPARE(error.reason(),
                     u"AI could not determine the title for '%1'. Please use 'Re-Match' or "
                     u"'Manual Match' to specify the correct title."_s.arg(fileName));
        }
        QCOMPARE(log.lines().filter(u"[ERROR]"_s),
                 QStringList {u"[ERROR] AI failed to extract a title from 'asked.mkv'. This file "
                              u"cannot be processed automatically."_s});
    }
};

QTEST_GUILESS_MAIN(TestAIResultCheck)
#include "tst_airesultcheck.moc"
