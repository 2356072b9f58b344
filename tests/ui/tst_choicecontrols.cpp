#include "ui/ViewFixture.h"

#include <QSignalSpy>

using namespace Qt::Literals::StringLiterals;
using namespace kivora;

// The segmented picker, the picker row and the list filter controls.

class TestChoiceControls : public QObject
{
    Q_OBJECT

    test::ViewFixture fixture;

private slots:
    void cleanup() { fixture.reset(); }

    void segmentedThumb_data()
    {
        QTest::addColumn<QByteArray>("properties");
        QTest::addColumn<qreal>("width");
        QTest::addColumn<qreal>("thumbX");
        QTest::addColumn<qreal>("thumbWidth");

        QTest::newRow("fixed segments, third chosen")
            << QByteArray("segmentWidth: 80; selection: 3") << 240.0 << 160.0 << 80.0;
        QTest::newRow("width offered, second chosen")
            << QByteArray("width: 300; selection: 2") << 300.0 << 100.0 << 100.0;
        QTest::newRow("no option chosen: under the first")
            << QByteArray("segmentWidth: 80; selection: 9") << 240.0 << 0.0 << 80.0;
    }

    void segmentedThumb()
    {
        QFETCH(QByteArray, properties);
        QFETCH(qreal, width);
        QFETCH(qreal, thumbX);
        QFETCH(qreal, thumbWidth);

        QQuickItem *picker = fixture.show(
            "AnimatedSegmentedPicker { options: [{ value: 1, label: 'Day' }, { value: 2, label: "
            "'Week' }, { value: 3, label: 'Month' }]; "
            + properties + " }");
        QVERIFY(picker);
        QCOMPARE(picker->width(), width);
        auto *thumb = fixture.find(u"segmentThumb"_s);
        QTRY_COMPARE(thumb->x(), thumbX);
        QCOMPARE(thumb->width(), thumbWidth);
    }

    // A click chooses its segment and the thumb follows.
    void segmentClickChooses()
    {
        QQuickItem *picker = fixture.show(
            "AnimatedSegmentedPicker { segmentWidth: 80; selection: 1; options: [{ value: 1, "
            "label: 'Day' }, { value: 2, label: 'Week' }] }");
        QVERIFY(picker);
        QSignalSpy chosen(picker, SIGNAL(chosen(QVariant)));
        QTest::mouseClick(fixture.view(), Qt::LeftButton, {}, QPoint(120, 10));
        QCOMPARE(picker->property("selection").toInt(), 2);
        QCOMPARE(chosen.size(), 1);
        QTRY_COMPARE(fixture.find(u"segmentThumb"_s)->x(), 80.0);
    }

    void pickerRowPlaceholder()
    {
        QVERIFY(fixture.show("PickerRow { width: 300; title: 'Area'; selection: 'x'; "
                             "options: [{ value: 'renamer', label: 'Renamer' }] }"));
        const auto fields = fixture.visibleItems(u"dropdownFieldText"_s);
        QCOMPARE(fields.size(), 1);
        QCOMPARE(fields.at(0)->property("text").toString(), u"Select..."_s);
    }

    // The chip names the active option unless it is the one labelled exactly "All".
    void statusFilterLabel_data()
    {
        QTest::addColumn<QByteArray>("selection");
        QTest::addColumn<QString>("shown");

        QTest::newRow("All active") << QByteArray("'all'") << QString();
        QTest::newRow("other option active") << QByteArray("'missing'") << u"(Missing)"_s;
        QTest::newRow("all in lower case is no All") << QByteArray("'lower'") << u"(all)"_s;
        QTest::newRow("nothing active") << QByteArray("'gone'") << QString();
    }

    void statusFilterLabel()
    {
        QFETCH(QByteArray, selection);
        QFETCH(QString, shown);
        QVERIFY(fixture.show("WatchlistStatusFilterPicker { selection: " + selection
                             + "; options: [{ value: 'all', label: 'All', count: 4 }, { value: "
                               "'missing', label: 'Missing', count: 0 }, { value: 'lower', label: "
                               "'all', count: 1 }] }"));
        const auto active = fixture.visibleItems(u"activeFilter"_s);
        QCOMPARE(active.isEmpty() ? QString() : active.at(0)->property("text").toString(), shown);
    }

    // Every item shows its count, zero included; only the active one is checked, and choosing
    // one writes the selection.
    void statusFilterMenu()
    {
        QQuickItem *picker = fixture.show(
            "WatchlistStatusFilterPicker { x: 10; y: 10; selection: 'missing'; options: [{ "
            "value: 'all', label: 'All', count: 4 }, { value: 'missing', label: 'Missing', "
            "count: 0 }] }");
        QVERIFY(picker);
        fixture.click(picker);
        QTRY_COMPARE(fixture.visibleItems(u"filterOption"_s).size(), 2);
        const auto options = fixture.visibleItems(u"filterOption"_s);
        QCOMPARE(options.at(0)->property("text").toString(), u"All (4)"_s);
        QCOMPARE(options.at(1)->property("text").toString(), u"Missing (0)"_s);
        const auto checks = fixture.visibleItems(u"filterCheck"_s);
        QCOMPARE(checks.size(), 1);
        QCOMPARE(checks.at(0)->parentItem(), options.at(1));

        fixture.click(options.at(0));
        QCOMPARE(picker->property("selection").toString(), u"all"_s);
    }

    // An empty badge is still a badge; only leaving it out removes it.
    void filterButtonBadge_data()
    {
        QTest::addColumn<QByteArray>("properties");
        QTest::addColumn<bool>("badgeShown");

        QTest::newRow("badge") << QByteArray("hasBadge: true; badgeText: '12'") << true;
        QTest::newRow("empty badge") << QByteArray("hasBadge: true; badgeText: ''") << true;
        QTest::newRow("no badge") << QByteArray() << false;
    }

    void filterButtonBadge()
    {
        QFETCH(QByteArray, properties);
        QFETCH(bool, badgeShown);
        QQuickItem *button = fixture.show("WatchlistFilterButton { icon: 'clock'; label: 'Recent'; "
                                          + properties + " }");
        QVERIFY(button);
        QCOMPARE(fixture.visibleItems(u"filterBadge"_s).size(), badgeShown ? 1 : 0);
        QSignalSpy clicks(button, SIGNAL(clicked()));
        fixture.click(button);
        QCOMPARE(clicks.size(), 1);
    }
};

QTEST_MAIN(TestChoiceControls)
#include "tst_choicecontrols.moc"
