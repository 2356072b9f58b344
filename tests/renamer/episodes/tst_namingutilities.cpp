#include "core/models/TMDBDetails.h"
#include "renamer/episodes/NamingUtilities.h"

#include <QTest>

using namespace kivora;
using namespace Qt::Literals::StringLiterals;

namespace {

using ReleaseDateResult = TMDB::TMDBMovieDetails::ReleaseDateResult;

ReleaseDateResult country(const QString &code, std::optional<QStringList> certifications)
{
    ReleaseDateResult result;
    result.iso31661 = code;
    if (certifications) {
        result.releaseDates.emplace();
        for (const QString &certification : *certifications)
            result.releaseDates->append({certification});
    }
    return result;
}

} // namespace

class TestNamingUtilities : public QObject
{
    Q_OBJECT

private slots:
    void formatEpisodeNumber_data()
    {
        QTest::addColumn<qint64>("episode");
        QTest::addColumn<QString>("expected");
        QTest::newRow("zero") << qint64(0) << u"00"_s;
        QTest::newRow("one digit") << qint64(7) << u"07"_s;
        QTest::newRow("largest of two") << qint64(99) << u"99"_s;
        QTest::newRow("three digits") << qint64(100) << u"100"_s;
        QTest::newRow("largest of three") << qint64(999) << u"999"_s;
        QTest::newRow("four digits") << qint64(1000) << u"1000"_s;
        QTest::newRow("five digits in full") << qint64(12345) << u"12345"_s;
    }

    void formatEpisodeNumber()
    {
        QFETCH(qint64, episode);
        QFETCH(QString, expected);
        QCOMPARE(kivora::formatEpisodeNumber(episode), expected);
    }

    void episodelessSeriesMessage_data()
    {
        QTest::addColumn<TMDBMediaKind>("kind");
        QTest::addColumn<std::optional<qint64>>("season");
        QTest::addColumn<std::optional<QString>>("expected");
        const QString tail = u" but carries no episode number, so it was not filed as a movie. "
                             u"Rename it with its episode number (S01E03) or use Manual Match."_s;
        QTest::newRow("series with a season")
            << TMDBMediaKind::series << std::optional<qint64>(2)
            << std::optional(u"'Show.mkv' matched the series 'Show' season 2"_s + tail);
        QTest::newRow("series without a season")
            << TMDBMediaKind::series << std::optional<qint64>()
            << std::optional(u"'Show.mkv' matched the series 'Show'"_s + tail);
        QTest::newRow("season 0 is left to the specials")
            << TMDBMediaKind::series << std::optional<qint64>(0) << std::optional<QString>();
        QTest::newRow("a film is no series")
            << TMDBMediaKind::movie << std::optional<qint64>(2) << std::optional<QString>();
    }

    void episodelessSeriesMessage()
    {
        QFETCH(TMDBMediaKind, kind);
        QFETCH(std::optional<qint64>, season);
        QFETCH(std::optional<QString>, expected);
        QCOMPARE(kivora::episodelessSeriesMessage(u"Show.mkv"_s, kind, u"Show"_s, season),
                 expected);
    }

    void usCertification_data()
    {
        QTest::addColumn<std::optional<QList<ReleaseDateResult>>>("results");
        QTest::addColumn<std::optional<QString>>("expected");
        using Results = std::optional<QList<ReleaseDateResult>>;
        QTest::newRow("lower-case code after other countries")
            << Results({country(u"GB"_s, QStringList {u"15"_s}),
                        country(u"us"_s, QStringList {u""_s, u"PG-13"_s})})
            << std::optional(u"PG-13"_s);
        QTest::newRow("first US entry without ratings decides") << Results(
            {country(u"US"_s, QStringList {u""_s}), country(u"US"_s, QStringList {u"R"_s})})
                                                                << std::optional<QString>();
        QTest::newRow("first US entry without release dates decides")
            << Results({country(u"US"_s, std::nullopt), country(u"US"_s, QStringList {u"R"_s})})
            << std::optional<QString>();
        QTest::newRow("no US entry")
            << Results({country(u"DE"_s, QStringList {u"12"_s})}) << std::optional<QString>();
        QTest::newRow("no release dates") << Results() << std::optional<QString>();
    }

    void usCertification()
    {
        QFETCH(std::optional<QList<ReleaseDateResult>>, results);
        QFETCH(std::optional<QString>, expected);
        TMDB::TMDBMovieDetails movie;
        if (results)
            movie.releaseDates = TMDB::TMDBMovieDetails::ReleaseDatesContainer {results};
        QCOMPARE(kivora::usCertification(movie), expected);
    }
};

QTEST_GUILESS_MAIN(TestNamingUtilities)
#include "tst_namingutilities.moc"
