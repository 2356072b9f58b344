#include "ui/ViewFixture.h"

using namespace Qt::Literals::StringLiterals;
using namespace kivora;

// The poster card: the room it keeps for its title, and what it shows without a poster.

class TestPosterCard : public QObject
{
    Q_OBJECT

    test::ViewFixture fixture;

    qreal infoHeight(const QString &card) const { return infoHeight(fixture.find(card)); }
    static qreal infoHeight(const QQuickItem *card)
    {
        return card->findChild<QQuickItem *>(u"posterCardInfo"_s)->height();
    }

private slots:
    void cleanup() { fixture.reset(); }

    // Cards of one row line up when they keep a second title line, whatever their titles.
    void secondTitleLineIsReserved()
    {
        QVERIFY(fixture.show(
            "Row {\n"
            "  PosterCard { objectName: 'reserving'; width: 150; title: 'Up'; "
            "mediaTypeLabel: 'Movie'; reservesSecondTitleLine: true }\n"
            "  PosterCard { objectName: 'twoLines'; width: 150; mediaTypeLabel: 'Movie'; "
            "title: 'A title long enough to need two lines here' }\n"
            "  PosterCard { objectName: 'oneLine'; width: 150; title: 'Up'; "
            "mediaTypeLabel: 'Movie' }\n"
            "  PosterCard { objectName: 'cut'; width: 150; mediaTypeLabel: 'Movie'; "
            "title: 'A title so long that it goes on past the second line and has to be cut' }\n"
            "}",
            {700, 400}));
        QCOMPARE(infoHeight(u"reserving"_s), infoHeight(u"twoLines"_s));
        QVERIFY(infoHeight(u"oneLine"_s) < infoHeight(u"twoLines"_s));
        QCOMPARE(infoHeight(u"cut"_s), infoHeight(u"twoLines"_s));
        // The shown title, not its hidden blank copy.
        const auto titles =
            fixture.find(u"cut"_s)->findChildren<QQuickItem *>(u"posterCardTitle"_s);
        const auto shown = std::find_if(titles.cbegin(), titles.cend(),
                                        [](QQuickItem *title) { return title->isVisible(); });
        QVERIFY(shown != titles.cend());
        QVERIFY((*shown)->property("truncated").toBool());
        QCOMPARE((*shown)->property("lineCount").toInt(), 2);
    }

    void withoutPoster_data()
    {
        QTest::addColumn<QByteArray>("properties");
        QTest::addColumn<QString>("accessibleName");

        QTest::newRow("with a year") << QByteArray("year: '2016'") << u"Arrival, Movie, 2016"_s;
        QTest::newRow("without a year") << QByteArray() << u"Arrival, Movie"_s;
    }

    // No poster path: the tinted placeholder with its words, and nothing asked of TMDB.
    void withoutPoster()
    {
        QFETCH(QByteArray, properties);
        QFETCH(QString, accessibleName);
        QQuickItem *card =
            fixture.show("PosterCard { width: 150; title: 'Arrival'; mediaTypeLabel: 'Movie'; "
                         + properties + " }");
        QVERIFY(card);
        QVERIFY(fixture.find(u"noPoster"_s)->isVisible());
        // The 2:3 poster over the information area.
        QCOMPARE(card->height(), 225.0 + infoHeight(card));
        QCOMPARE(card->property("accessibleName").toString(), accessibleName);
    }
};

QTEST_MAIN(TestPosterCard)
#include "tst_postercard.moc"
