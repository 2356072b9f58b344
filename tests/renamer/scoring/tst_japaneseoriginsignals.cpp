#include "SeriesDetails.h"
#include "renamer/scoring/JapaneseOriginSignals.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;
using namespace kivora;

using OptionalAudio = std::optional<AudioTrackLanguages>;

namespace {

OptionalAudio audio(const QStringList &codes, qsizetype trackCount)
{
    return AudioTrackLanguages {codes, {u"en"_s}, trackCount};
}

} // namespace

class TestJapaneseOriginSignals : public QObject
{
    Q_OBJECT

private slots:
    void audioSignals_data()
    {
        QTest::addColumn<OptionalAudio>("audio");
        QTest::addColumn<TMDB::TMDBTVDetails>("details");
        QTest::addColumn<qint64>("score");
        QTest::addColumn<QStringList>("lines");
        const TMDB::TMDBTVDetails anime = test::SeriesDetails().language(u"ja"_s).animation();
        const TMDB::TMDBTVDetails liveAction = test::SeriesDetails().language(u"ja"_s);
        const TMDB::TMDBTVDetails english = test::SeriesDetails().language(u"en"_s);
        const TMDB::TMDBTVDetails westernAnimation =
            test::SeriesDetails().language(u"en"_s).animation();
        const TMDB::TMDBTVDetails noLanguage;
        const QString jaList = u"    - Audio tracks detected: [ja, en] (2 track(s))"_s;
        const QString animeBonus = u"    - BONUS: Japanese audio track matches Japanese Animation "
                                   u"candidate. New score: 401000."_s;

        QTest::newRow("no file") << OptionalAudio() << anime << qint64(1000) << QStringList();
        QTest::newRow("tracks without codes")
            << audio({}, 2) << anime << qint64(1000) << QStringList();
        QTest::newRow("three-letter Japanese, one track")
            << audio({u"jpn"_s}, 1) << anime << qint64(401000)
            << QStringList {u"    - Audio tracks detected: [jpn] (1 track(s))"_s, animeBonus};
        QTest::newRow("dual audio on two tracks")
            << audio({u"ja"_s, u"en"_s}, 2) << anime << qint64(551000)
            << QStringList {jaList, animeBonus,
                            u"    - BONUS: Dual-audio (JA+EN) file strongly indicates anime "
                            u"release. New score: 551000."_s};
        QTest::newRow("dual codes, one track counted")
            << audio({u"ja"_s, u"en"_s}, 1) << liveAction << qint64(201000)
            << QStringList {u"    - Audio tracks detected: [ja, en] (1 track(s))"_s,
                            u"    - BONUS: Japanese audio track matches Japanese-origin "
                            u"candidate. New score: 201000."_s};
        QTest::newRow("Japanese audio, English series: no English bonus")
            << audio({u"ja"_s, u"en"_s}, 2) << english << qint64(-299000)
            << QStringList {jaList,
                            u"    - PENALTY: Japanese audio track but candidate is not "
                            u"Japanese-origin ('en'). New score: -299000."_s};
        QTest::newRow("Japanese audio, no language")
            << audio({u"ja"_s}, 1) << noLanguage << qint64(-299000)
            << QStringList {u"    - Audio tracks detected: [ja] (1 track(s))"_s,
                            u"    - PENALTY: Japanese audio track but candidate is not "
                            u"Japanese-origin (''). New score: -299000."_s};
        QTest::newRow("English only, Japanese animation")
            << audio({u"eng"_s}, 1) << anime << qint64(-49000)
            << QStringList {u"    - Audio tracks detected: [eng] (1 track(s))"_s,
                            u"    - PENALTY (mild): English-only audio but candidate is Japanese "
                            u"Animation. Possible dub. New score: -49000."_s};
        QTest::newRow("English only, Japanese live action")
            << audio({u"eng"_s}, 1) << liveAction << qint64(1000)
            << QStringList {u"    - Audio tracks detected: [eng] (1 track(s))"_s};
        QTest::newRow("English only, animation not from Japan")
            << audio({u"en"_s}, 1) << westernAnimation << qint64(101000)
            << QStringList {u"    - Audio tracks detected: [en] (1 track(s))"_s,
                            u"    - BONUS: English audio track matches non-Japanese candidate. "
                            u"New score: 101000."_s};
        QTest::newRow("codes in capitals or with a region are neither")
            << audio({u"JA"_s, u"EN"_s, u"ja-JP"_s}, 3) << anime << qint64(1000)
            << QStringList {u"    - Audio tracks detected: [JA, EN, ja-JP] (3 track(s))"_s};
        QTest::newRow("origin written in capitals is not Japanese")
            << audio({u"ja"_s}, 1)
            << TMDB::TMDBTVDetails(test::SeriesDetails().language(u"JA"_s).animation())
            << qint64(-299000)
            << QStringList {u"    - Audio tracks detected: [ja] (1 track(s))"_s,
                            u"    - PENALTY: Japanese audio track but candidate is not "
                            u"Japanese-origin ('JA'). New score: -299000."_s};
    }

    void audioSignals()
    {
        QFETCH(OptionalAudio, audio);
        QFETCH(TMDB::TMDBTVDetails, details);
        QFETCH(qint64, score);
        QFETCH(QStringList, lines);
        ScoreSheet sheet;
        sheet.score = 1000;
        applyAudioLanguageSignals(sheet, details, audio);
        QCOMPARE(sheet.texts(), lines);
        QCOMPARE(sheet.score, score);
    }

    void franchiseMismatch()
    {
        ScoreSheet sheet;
        sheet.score = 1000;
        applyFranchiseMismatch(sheet, 0);
        QCOMPARE(sheet.lines.size(), 0);
        applyFranchiseMismatch(sheet, 300000);
        QCOMPARE(sheet.score, -299000);
        QCOMPARE(sheet.texts(),
                 QStringList {u"    - PENALTY: Franchise mismatch detected. Penalty: -300000. New "
                              u"score: -299000."_s});
    }
};

QTEST_GUILESS_MAIN(TestJapaneseOriginSignals)
#include "tst_japaneseoriginsignals.moc"
