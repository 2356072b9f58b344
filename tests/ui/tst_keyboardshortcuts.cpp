#include "ui/ViewFixture.h"
#include "ui/shared/KeyboardShortcutList.h"

#include <QSignalSpy>

using namespace Qt::Literals::StringLiterals;
using namespace kivora;
using Shortcut = ui::KeyboardShortcutList::Shortcut;

// The keyboard shortcuts card: its grouping, and the sheet that shows it.

class TestKeyboardShortcuts : public QObject
{
    Q_OBJECT

    test::ViewFixture fixture;

private slots:
    void cleanup() { fixture.reset(); }

    // Categories sort alphabetically; rows keep the list's order inside each.
    void sectionsGroupByCategory_data()
    {
        QTest::addColumn<QList<Shortcut>>("shortcuts");
        QTest::addColumn<QStringList>("categories");
        QTest::addColumn<QList<QStringList>>("actions");

        QTest::newRow("standard list")
            << ui::KeyboardShortcutList::standard()
            << QStringList {u"File Operations"_s, u"Matching"_s, u"Navigation"_s, u"Selection"_s}
            << QList<QStringList> {{u"Import Files"_s, u"Clear All Files"_s, u"Rename Files"_s,
                                    u"Undo Last Rename"_s},
                                   {u"Manual Match"_s},
                                   {u"Open Settings"_s, u"Close Window"_s, u"Quit App"_s},
                                   {u"Select All"_s, u"Toggle Selection"_s, u"Delete Selected"_s}};
        QTest::newRow("categories out of order")
            << QList<Shortcut> {{u"B"_s, u"Second b"_s, u"Beta"_s},
                                {u"A"_s, u"First a"_s, u"Alpha"_s},
                                {u"C"_s, u"First b"_s, u"Beta"_s}}
            << QStringList {u"Alpha"_s, u"Beta"_s}
            << QList<QStringList> {{u"First a"_s}, {u"Second b"_s, u"First b"_s}};
        QTest::newRow("empty") << QList<Shortcut> {} << QStringList {} << QList<QStringList> {};
    }

    void sectionsGroupByCategory()
    {
        QFETCH(QList<Shortcut>, shortcuts);
        QFETCH(QStringList, categories);
        QFETCH(QList<QStringList>, actions);

        const auto sections = ui::KeyboardShortcutList::sections(shortcuts);
        QStringList gotCategories;
        QList<QStringList> gotActions;
        for (const auto &section : sections) {
            gotCategories << section.category;
            QStringList rows;
            for (const Shortcut &row : section.rows)
                rows << row.action;
            gotActions << rows;
        }
        QCOMPARE(gotCategories, categories);
        QCOMPARE(gotActions, actions);
    }

    // Rows of a category are parted by dividers, none after the last; the close button and
    // Escape ask the presenter to dismiss the sheet.
    void sheetShowsTheCardAndCloses()
    {
        QQuickItem *sheet = fixture.show("KeyboardShortcutsSheet {}", {480, 600});
        QVERIFY(sheet);
        fixture.view()->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(fixture.view()));
        QCOMPARE(QSizeF(sheet->width(), sheet->height()), QSizeF(480, 600));

        QCOMPARE(fixture.visibleItems(u"shortcutSection"_s).size(), 4);
        QCOMPARE(fixture.visibleItems(u"shortcutRow"_s).size(), 11);
        QCOMPARE(fixture.visibleItems(u"shortcutDivider"_s).size(), 3 + 0 + 2 + 2);

        QSignalSpy dismissals(sheet, SIGNAL(dismiss()));
        QTest::keyClick(fixture.view(), Qt::Key_Escape);
        QCOMPARE(dismissals.size(), 1);
        fixture.click(fixture.visibleItems(u"sheetHeaderClose"_s).value(0));
        QCOMPARE(dismissals.size(), 2);
    }
};

QTEST_MAIN(TestKeyboardShortcuts)
#include "tst_keyboardshortcuts.moc"
