#include "ColorAssertions.h"
#include "ui/shared/ControlRules.h"
#include "ui/shared/DesignTokens.h"
#include "ui/shared/MediaServerLibrary.h"
#include "ui/shared/PlexLibraryState.h"
#include "ui/shared/StatusAppearance.h"

#include <QSet>
#include <QTest>

#include <cmath>
#include <limits>

using namespace Qt::Literals::StringLiterals;
using namespace kivora;
using namespace kivora::ui;
using Level = StatusAppearance::RatingLevel;

namespace {

// What the media servers know, set field by field.
class FakeLibrary : public MediaServerLibrary
{
public:
    ActiveMediaServer server = ActiveMediaServer::plex();
    bool plexConnected = true;
    QSet<qint64> serverItems;
    QSet<qint64> plexKeys;
    QSet<qint64> jellyfinMovies;
    QSet<qint64> jellyfinSeries;

    ActiveMediaServer activeServer() const override { return server; }
    bool hasMediaServerItem(qint64 tmdbId) const override { return serverItems.contains(tmdbId); }
    bool isActivePlexConnection() const override { return plexConnected; }
    bool plexRatingKeyIndexIsEmpty() const override { return plexKeys.isEmpty(); }
    bool hasPlexRatingKey(qint64 tmdbId) const override { return plexKeys.contains(tmdbId); }
    bool jellyfinIndexHasItem(qint64 tmdbId, bool isMovie) const override
    {
        return (isMovie ? jellyfinMovies : jellyfinSeries).contains(tmdbId);
    }
};

const ActiveMediaServer jellyfin = ActiveMediaServer::jellyfin({u"server-1"_s, {}, {}, {}});

} // namespace

class TestStatusAppearance : public QObject
{
    Q_OBJECT

private slots:
    void ratingScore_data()
    {
        QTest::addColumn<double>("rating");
        QTest::addColumn<int>("percent");
        QTest::addColumn<Level>("level");

        QTest::newRow("7.0 is good") << 7.0 << 70 << Level::good;
        QTest::newRow("6.99 truncates to fair") << 6.99 << 69 << Level::fair;
        QTest::newRow("5.0 is fair") << 5.0 << 50 << Level::fair;
        QTest::newRow("4.99 truncates to poor") << 4.99 << 49 << Level::poor;
        QTest::newRow("7.25 truncates") << 7.25 << 72 << Level::good;
        QTest::newRow("zero") << 0.0 << 0 << Level::poor;
        QTest::newRow("ten") << 10.0 << 100 << Level::good;
    }

    void ratingScore()
    {
        QFETCH(double, rating);
        QFETCH(int, percent);
        QFETCH(Level, level);
        const auto score = StatusAppearance::ratingScore(rating);
        QVERIFY(score);
        QCOMPARE(score->percent, percent);
        QCOMPARE(score->level, level);
    }

    void ratingDotColours()
    {
        QCOMPARE(StatusAppearance::ratingDotColor(Level::good),
                 DesignTokens::systemColor(DesignTokens::Signal::green));
        QCOMPARE(StatusAppearance::ratingDotColor(Level::fair),
                 DesignTokens::systemColor(DesignTokens::Signal::yellow));
        QCOMPARE(StatusAppearance::ratingDotColor(Level::poor),
                 DesignTokens::systemColor(DesignTokens::Signal::red));
    }

    // Converting such a rating to an int would be undefined; no badge rather than a made-up one.
    void ratingWithoutScore_data()
    {
        QTest::addColumn<double>("rating");
        QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN();
        QTest::newRow("infinity") << std::numeric_limits<double>::infinity();
        QTest::newRow("minus infinity") << -std::numeric_limits<double>::infinity();
        QTest::newRow("tenfold beyond int") << 3e8;
    }

    void ratingWithoutScore()
    {
        QFETCH(double, rating);
        QVERIFY(!StatusAppearance::ratingScore(rating));
        QVERIFY(ControlRules().ratingScore(rating).isEmpty());
    }

    void badgeColours_data()
    {
        QTest::addColumn<WatchlistStatus>("status");
        QTest::addColumn<QColor>("darkThemes");
        QTest::addColumn<QColor>("light");

        const QColor amber = test::rgb(200, 140, 70);
        const QColor amberLight = test::rgb(150, 100, 30);
        const QColor blue = test::rgb(110, 160, 220);
        const QColor blueLight = test::rgb(40, 90, 150);
        const QColor gray = test::rgb(142, 142, 147);
        using S = WatchlistStatus;
        QTest::newRow("watchlist") << S::watchlist << blue << blueLight;
        QTest::newRow("requested") << S::requested << blue << blueLight;
        QTest::newRow("downloading") << S::downloading << amber << amberLight;
        QTest::newRow("downloaded") << S::downloaded << amber << amberLight;
        QTest::newRow("processing") << S::processing << amber << amberLight;
        QTest::newRow("organized")
            << S::organized << test::rgb(60, 180, 140) << test::rgb(20, 130, 90);
        QTest::newRow("failed") << S::failed << blue << blueLight;
        QTest::newRow("unmatchable") << S::unmatchable << gray << gray;
        QTest::newRow("skipped") << S::skipped << blue << blueLight;
        QTest::newRow("unavailable") << S::unavailable << gray << gray;
    }

    void badgeColours()
    {
        QFETCH(WatchlistStatus, status);
        QFETCH(QColor, darkThemes);
        QFETCH(QColor, light);
        QVERIFY(
            test::sameColor(StatusAppearance::badgeColor(status, AppTheme::purple), darkThemes));
        QVERIFY(test::sameColor(StatusAppearance::badgeColor(status, AppTheme::dark), darkThemes));
        QVERIFY(test::sameColor(StatusAppearance::badgeColor(status, AppTheme::light), light));
    }

    void pill_data()
    {
        QTest::addColumn<WatchlistStatus>("status");
        QTest::addColumn<bool>("hasItemId");
        QTest::addColumn<bool>("searchMarked");
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("pulses");

        using S = WatchlistStatus;
        QTest::newRow("requested and searched")
            << S::requested << true << true << u"magnifyingglass"_s << u"Searching"_s << true;
        QTest::newRow("watchlist and searched")
            << S::watchlist << true << true << u"magnifyingglass"_s << u"Searching"_s << true;
        QTest::newRow("searched without an item id")
            << S::requested << false << true << u"clock"_s << u"Queued"_s << false;
        QTest::newRow("downloading keeps its word while still marked")
            << S::downloading << true << true << u"arrow.down.circle"_s << u"On Its Way"_s << true;
        QTest::newRow("failed is never searching")
            << S::failed << true << true << u"clock"_s << u"Queued"_s << false;
        QTest::newRow("downloaded")
            << S::downloaded << false << false << u"arrow.down.circle"_s << u"On Its Way"_s << true;
        QTest::newRow("processing")
            << S::processing << false << false << u"arrow.down.circle"_s << u"On Its Way"_s << true;
        QTest::newRow("organized")
            << S::organized << true << false << u"checkmark.seal.fill"_s << u"Watchable"_s << false;
        QTest::newRow("unmatchable") << S::unmatchable << true << false
                                     << u"exclamationmark.triangle"_s << u"Unavailable"_s << false;
        QTest::newRow("unavailable")
            << S::unavailable << true << false << u"minus.circle"_s << u"Unavailable"_s << false;
        QTest::newRow("skipped") << S::skipped << true << false << u"clock"_s << u"Queued"_s
                                 << false;
    }

    void pill()
    {
        QFETCH(WatchlistStatus, status);
        QFETCH(bool, hasItemId);
        QFETCH(bool, searchMarked);
        QFETCH(QString, symbol);
        QFETCH(QString, text);
        QFETCH(bool, pulses);
        const auto pill = StatusAppearance::pill(status, hasItemId, searchMarked, AppTheme::dark);
        QCOMPARE(pill.symbol, symbol);
        QCOMPARE(pill.text, text);
        QCOMPARE(pill.pulses, pulses);
        const QColor expected = text == u"Searching"_s
            ? DesignTokens::DetailSheetColors::teal()
            : StatusAppearance::badgeColor(status, AppTheme::dark);
        QCOMPARE(pill.color, expected);
    }

    // The large pill draws filled symbols where the icon set has them, its own otherwise.
    void largePillFillsItsSymbol()
    {
        using S = WatchlistStatus;
        QCOMPARE(StatusAppearance::pill(S::downloading, false, false, AppTheme::dark, true).symbol,
                 u"arrow.down.circle.fill"_s);
        QCOMPARE(StatusAppearance::pill(S::organized, false, false, AppTheme::dark, true).symbol,
                 u"checkmark.seal.fill"_s);
        QCOMPARE(StatusAppearance::pill(S::requested, true, true, AppTheme::dark, true).symbol,
                 u"magnifyingglass"_s);
    }

    // Forced dark tokens pass the purple theme: a light window still shows the purple colours,
    // and the fill is darkened for white text.
    void pillForQml()
    {
        const ControlRules rules;
        const QVariantMap forced =
            rules.statusPill(u"organized"_s, false, false, u"Purple"_s, false);
        QCOMPARE(forced.value(u"fill"_s).value<QColor>(),
                 DesignTokens::darkened(test::rgb(60, 180, 140), 4.6));
        const QVariantMap light = rules.statusPill(u"organized"_s, false, false, u"Light"_s, false);
        QCOMPARE(light.value(u"fill"_s).value<QColor>(),
                 DesignTokens::darkened(test::rgb(20, 130, 90), 4.6));
        QCOMPARE(light.value(u"text"_s).toString(), u"Watchable"_s);
    }

    void isInLibrary_data()
    {
        QTest::addColumn<bool>("jellyfinActive");
        QTest::addColumn<bool>("plexConnected");
        QTest::addColumn<bool>("serverHasItem");
        QTest::addColumn<QList<qint64>>("plexKeys");
        QTest::addColumn<bool>("downloadedInPlex");
        QTest::addColumn<bool>("expected");

        const QList<qint64> none;
        const QList<qint64> other {7};
        const QList<qint64> title {42};
        QTest::newRow("jellyfin, indexed") << true << false << true << none << false << true;
        QTest::newRow("jellyfin, not indexed, flagged")
            << true << false << false << none << true << true;
        QTest::newRow("jellyfin, not indexed") << true << true << false << title << false << false;
        QTest::newRow("plex not connected, flagged")
            << false << false << true << title << true << false;
        QTest::newRow("plex, empty index, flagged")
            << false << true << false << none << true << true;
        QTest::newRow("plex, empty index") << false << true << true << none << false << false;
        QTest::newRow("plex, indexed") << false << true << false << title << false << true;
        QTest::newRow("plex, other titles, flagged")
            << false << true << false << other << true << true;
        QTest::newRow("plex, other titles") << false << true << false << other << false << false;
    }

    void isInLibrary()
    {
        QFETCH(bool, jellyfinActive);
        QFETCH(bool, plexConnected);
        QFETCH(bool, serverHasItem);
        QFETCH(QList<qint64>, plexKeys);
        QFETCH(bool, downloadedInPlex);
        QFETCH(bool, expected);

        FakeLibrary library;
        library.server = jellyfinActive ? jellyfin : ActiveMediaServer::plex();
        library.plexConnected = plexConnected;
        if (serverHasItem)
            library.serverItems.insert(42);
        library.plexKeys = QSet<qint64>(plexKeys.begin(), plexKeys.end());
        QCOMPARE(PlexLibraryState::isInLibrary(library, 42, downloadedInPlex), expected);
    }

    void isInMediaServerLibrary()
    {
        FakeLibrary library;
        library.plexKeys = {42};
        library.jellyfinMovies = {7};
        library.jellyfinSeries = {8};
        QVERIFY(PlexLibraryState::isInMediaServerLibrary(library, 42, true));
        QVERIFY(!PlexLibraryState::isInMediaServerLibrary(library, 7, true));
        library.server = ActiveMediaServer::none();
        QVERIFY(PlexLibraryState::isInMediaServerLibrary(library, 42, false));

        library.server = jellyfin;
        QVERIFY(!PlexLibraryState::isInMediaServerLibrary(library, 42, true));
        QVERIFY(PlexLibraryState::isInMediaServerLibrary(library, 7, true));
        QVERIFY(!PlexLibraryState::isInMediaServerLibrary(library, 7, false));
        QVERIFY(PlexLibraryState::isInMediaServerLibrary(library, 8, false));
    }

    void libraryTexts()
    {
        FakeLibrary library;
        QCOMPARE(PlexLibraryState::alreadyInLibraryText(library),
                 u"This title is already in your Plex library."_s);
        library.server = jellyfin;
        QCOMPARE(PlexLibraryState::noLongerInLibraryText(library),
                 u"This title is no longer in your Jellyfin library."_s);
        library.server = ActiveMediaServer::none();
        QCOMPARE(PlexLibraryState::alreadyInLibraryText(library),
                 u"This title is already in your library."_s);
        QCOMPARE(PlexLibraryState::noLongerInLibraryText(library),
                 u"This title is no longer in your library."_s);
    }

    void displayStatus_data()
    {
        QTest::addColumn<WatchlistStatus>("status");
        QTest::addColumn<bool>("flagged");
        QTest::addColumn<bool>("serverHasItem");
        QTest::addColumn<std::optional<bool>>("inLibrary");
        QTest::addColumn<WatchlistStatus>("expected");

        using S = WatchlistStatus;
        const std::optional<bool> unknown;
        QTest::newRow("unavailable stays, even in the library")
            << S::unavailable << true << true << std::optional(true) << S::unavailable;
        QTest::newRow("organized, not known")
            << S::organized << false << false << unknown << S::organized;
        QTest::newRow("organized, gone from the library")
            << S::organized << false << false << std::optional(false) << S::requested;
        QTest::newRow("organized, gone but flagged")
            << S::organized << true << false << std::optional(false) << S::organized;
        QTest::newRow("flagged and on the server")
            << S::downloading << true << true << unknown << S::organized;
        QTest::newRow("flagged, not on the server")
            << S::downloading << true << false << unknown << S::downloading;
        QTest::newRow("failed, in the library")
            << S::failed << false << false << std::optional(true) << S::organized;
        QTest::newRow("requested, not in the library")
            << S::requested << false << true << std::optional(false) << S::requested;
    }

    void displayStatus()
    {
        QFETCH(WatchlistStatus, status);
        QFETCH(bool, flagged);
        QFETCH(bool, serverHasItem);
        QFETCH(std::optional<bool>, inLibrary);
        QFETCH(WatchlistStatus, expected);

        FakeLibrary library;
        if (serverHasItem)
            library.serverItems.insert(42);
        WatchlistItem item;
        item.tmdbId = 42;
        item.status = status;
        item.isDownloadedInPlex = flagged;
        QCOMPARE(PlexLibraryState::displayStatus(item, inLibrary, library), expected);
    }
};

QTEST_GUILESS_MAIN(TestStatusAppearance)
#include "tst_statusappearance.moc"
