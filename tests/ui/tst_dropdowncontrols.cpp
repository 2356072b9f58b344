#include "ui/ViewFixture.h"

#include <QSignalSpy>

using namespace Qt::Literals::StringLiterals;
using namespace kivora;

// The controls that show their lists in the dropdown panel: the option picker, the sectioned
// picker and the action menu.

class TestDropdownControls : public QObject
{
    Q_OBJECT

    test::ViewFixture fixture;

    QList<QQuickItem *> visible(const QString &objectName) const
    {
        return fixture.visibleItems(objectName);
    }

private slots:
    void cleanup() { fixture.reset(); }

    void optionPickerFieldText_data()
    {
        QTest::addColumn<QByteArray>("properties");
        QTest::addColumn<QString>("expected");

        QTest::newRow("the chosen option's label") << QByteArray("selection: 2") << u"Year"_s;
        QTest::newRow("no option matches: the placeholder")
            << QByteArray("selection: 7") << u"Pick one"_s;
        QTest::newRow("a title prefixes the label")
            << QByteArray("selection: 2; title: 'Sort'") << u"Sort: Year"_s;
        QTest::newRow("a field label wins over label and placeholder, after the title")
            << QByteArray("selection: 7; title: 'Sort'; fieldLabel: v => 'Custom ' + v")
            << u"Sort: Custom 7"_s;
    }

    void optionPickerFieldText()
    {
        QFETCH(QByteArray, properties);
        QFETCH(QString, expected);
        QVERIFY(fixture.show("OptionPicker { placeholder: 'Pick one'; options: [{ value: 1, "
                             "label: 'Title' }, { value: 2, label: 'Year' }]; "
                             + properties + " }"));
        QCOMPARE(fixture.view()->rootObject()->property("fieldText").toString(), expected);
    }

    // A click opens the list; a row chooses and closes it; a click on the field while open only
    // closes it.
    void optionPickerChoosesAndCloses()
    {
        QQuickItem *picker = fixture.show(
            "OptionPicker { x: 20; y: 20; selection: 1; options: [{ value: 1, label: 'Title' }, "
            "{ value: 2, label: 'Year' }] }");
        QVERIFY(picker);
        QSignalSpy chosen(picker, SIGNAL(chosen(QVariant)));
        fixture.click(picker);
        QVERIFY(picker->property("isOpen").toBool());
        QTRY_COMPARE(visible(u"optionRowLabel"_s).size(), 2);
        const auto selected = visible(u"optionRowBackground"_s);
        QCOMPARE(selected.at(0)->property("color").value<QColor>(), QColor::fromRgbF(1, 1, 1, 0.6));

        fixture.click(visible(u"optionRowLabel"_s).at(1));
        QCOMPARE(picker->property("selection").toInt(), 2);
        QCOMPARE(chosen.size(), 1);
        QVERIFY(!picker->property("isOpen").toBool());

        fixture.click(picker);
        QVERIFY(picker->property("isOpen").toBool());
        fixture.click(picker);
        QVERIFY(!picker->property("isOpen").toBool());
        QCOMPARE(chosen.size(), 1);
    }

    void actionMenuDividers_data()
    {
        QTest::addColumn<QStringList>("roles");
        QTest::addColumn<QList<int>>("rowsUnderADivider");

        QTest::newRow("normal, normal, destructive, destructive")
            << QStringList {u"normal"_s, u"normal"_s, u"destructive"_s, u"destructive"_s}
            << QList<int> {2};
        QTest::newRow("destructive, normal, destructive")
            << QStringList {u"destructive"_s, u"normal"_s, u"destructive"_s} << QList<int> {2};
        QTest::newRow("destructive first has none on top")
            << QStringList {u"destructive"_s, u"destructive"_s} << QList<int> {};
        QTest::newRow("no destructive action")
            << QStringList {u"normal"_s, u"normal"_s} << QList<int> {};
    }

    // Destructive commands are set apart from ordinary ones above them, once per run.
    void actionMenuDividers()
    {
        QFETCH(QStringList, roles);
        QFETCH(QList<int>, rowsUnderADivider);

        QStringList actions;
        for (qsizetype i = 0; i < roles.size(); ++i)
            actions << u"{ label: 'Action %1', role: '%2' }"_s.arg(QString::number(i), roles[i]);
        QQuickItem *menu = fixture.show("ActionMenu { x: 20; y: 20; actions: ["
                                        + actions.join(u", "_s).toUtf8() + "] }");
        QVERIFY(menu);
        fixture.click(menu);
        QTRY_COMPARE(visible(u"actionRow"_s).size(), roles.size());

        const auto rows = visible(u"actionRow"_s);
        const auto dividers = visible(u"destructiveDivider"_s);
        QCOMPARE(dividers.size(), rowsUnderADivider.size());
        for (qsizetype i = 0; i < dividers.size(); ++i) {
            const int row = rowsUnderADivider[i];
            const qreal dividerY = dividers[i]->mapToScene({0, 0}).y();
            QVERIFY(dividerY > rows[row - 1]->mapToScene({0, 0}).y());
            QVERIFY(dividerY < rows[row]->mapToScene({0, 0}).y());
        }
    }

    // A command runs with its menu already gone; a click on the button while open only closes.
    void actionMenuClosesBeforeRunning()
    {
        QQuickItem *root = fixture.show(
            "Item { property var openWhenRun: null\n"
            "  ActionMenu { objectName: 'menu'; x: 20; y: 20; size: 'header'\n"
            "    actions: [{ label: 'Delete', role: 'destructive', perform: () => openWhenRun = "
            "isOpen }] } }");
        QVERIFY(root);
        auto *menu = fixture.find(u"menu"_s);
        QCOMPARE(menu->width(), 40.0);
        fixture.click(menu);
        QVERIFY(menu->property("isOpen").toBool());
        fixture.click(menu);
        QVERIFY(!menu->property("isOpen").toBool());

        fixture.click(menu);
        QTRY_COMPARE(visible(u"actionRow"_s).size(), 1);
        fixture.click(visible(u"actionRow"_s).at(0));
        QCOMPARE(root->property("openWhenRun"), QVariant(false));
    }

    // The menu picker keeps no choice of its own: an item runs its own action, and the field
    // changes only when the caller passes a new label. A longer label widens the picker.
    void menuPickerLeavesTheChoiceToItsItems()
    {
        QQuickItem *root = fixture.show(
            "Item { property string chosen: 'plex'\n"
            "  KivoMenuPicker { objectName: 'picker'; x: 20; y: 20; selectedLabel: 'Plex'\n"
            "    MenuItem { objectName: 'jellyfinItem'; text: 'Jellyfin'; "
            "onTriggered: chosen = 'jellyfin' } } }");
        QVERIFY(root);
        auto *picker = fixture.find(u"picker"_s);
        const qreal narrow = picker->width();
        fixture.click(picker);
        QTRY_VERIFY(picker->property("isMenuOpen").toBool());
        QTRY_COMPARE(visible(u"jellyfinItem"_s).size(), 1);
        fixture.click(visible(u"jellyfinItem"_s).at(0));
        QCOMPARE(root->property("chosen").toString(), u"jellyfin"_s);
        QTRY_VERIFY(!picker->property("isMenuOpen").toBool());
        QCOMPARE(picker->property("selectedLabel").toString(), u"Plex"_s);

        picker->setProperty("selectedLabel", u"Jellyfin in the living room"_s);
        QTRY_VERIFY(picker->width() > narrow);
    }

    // A row's own action runs while the list is still open; headings and dividers follow the
    // sections.
    void sectionedPickerSelectsBeforeClosing()
    {
        QQuickItem *root = fixture.show(
            "Item { property var openWhenSelected: null\n"
            "  SectionedPicker { objectName: 'picker'; x: 20; y: 20; title: 'Show'\n"
            "    sections: [{ title: 'Status', rows: [{ label: 'All', isSelected: true }] },\n"
            "      { title: 'Type', rows: [{ label: 'Films', select: () => openWhenSelected = "
            "isOpen }] }] } }");
        QVERIFY(root);
        auto *picker = fixture.find(u"picker"_s);
        fixture.click(picker);
        QTRY_COMPARE(visible(u"sectionHeading"_s).size(), 2);
        QCOMPARE(visible(u"sectionDivider"_s).size(), 1);
        QVERIFY(visible(u"sectionDivider"_s).at(0)->mapToScene({0, 0}).y()
                > visible(u"sectionHeading"_s).at(0)->mapToScene({0, 0}).y());

        fixture.click(visible(u"optionRowLabel"_s).at(1));
        QCOMPARE(root->property("openWhenSelected"), QVariant(true));
        QVERIFY(!picker->property("isOpen").toBool());
    }
};

QTEST_MAIN(TestDropdownControls)
#include "tst_dropdowncontrols.moc"
