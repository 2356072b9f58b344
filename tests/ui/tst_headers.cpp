#include "ui/ViewFixture.h"

#include <QSignalSpy>

using namespace Qt::Literals::StringLiterals;
using namespace kivora;

// Page and sheet headers and their glass buttons: what runs on a click and on Escape.

class TestHeaders : public QObject
{
    Q_OBJECT

    test::ViewFixture fixture;

    // Shortcuts answer only in the active window.
    QQuickItem *showActive(const QByteArray &body)
    {
        QQuickItem *root = fixture.show(body);
        if (!root)
            return nullptr;
        fixture.view()->requestActivate();
        return QTest::qWaitForWindowActive(fixture.view()) ? root : nullptr;
    }

private slots:
    void cleanup() { fixture.reset(); }

    // Escape does what the back button does, and nothing without one.
    void escapeGoesBack_data()
    {
        QTest::addColumn<bool>("hasBack");
        QTest::newRow("with a way back") << true;
        QTest::newRow("without") << false;
    }

    void escapeGoesBack()
    {
        QFETCH(bool, hasBack);
        QQuickItem *header =
            showActive(QByteArray("PageHeader { width: 300; title: 'Pane'; hasBack: ")
                       + (hasBack ? "true" : "false") + " }");
        QVERIFY(header);
        QSignalSpy backs(header, SIGNAL(back()));
        auto *backButton = fixture.find(u"settings-pane-back"_s);
        QVERIFY(backButton);
        QCOMPARE(backButton->isVisible(), hasBack);
        QCOMPARE(header->height(), 40.0);

        QTest::keyClick(fixture.view(), Qt::Key_Escape);
        QCOMPARE(backs.size(), hasBack ? 1 : 0);
        if (hasBack) {
            fixture.click(backButton);
            QCOMPARE(backs.size(), 2);
        }
    }

    // Only a double click on the title runs its action, and not while a field stands in for it.
    void titleDoubleClick()
    {
        QQuickItem *header = showActive("PageHeader { width: 300; title: 'Renamable' }");
        QVERIFY(header);
        QSignalSpy doubleClicks(header, SIGNAL(titleDoubleClicked()));
        auto *title = fixture.find(u"pageHeaderTitle"_s);
        fixture.click(title);
        QCOMPARE(doubleClicks.size(), 0);
        QTest::mouseDClick(fixture.view(), Qt::LeftButton, {}, test::ViewFixture::centreOf(title));
        QCOMPARE(doubleClicks.size(), 1);
    }

    // The close button and Escape both ask to close, with or without a title; the whole disc
    // takes the click, not only the glyph.
    void sheetHeaderCloses_data()
    {
        QTest::addColumn<QByteArray>("title");
        QTest::newRow("titled") << QByteArray("title: 'Keyboard Shortcuts'");
        QTest::newRow("close button alone") << QByteArray();
    }

    void sheetHeaderCloses()
    {
        QFETCH(QByteArray, title);
        QQuickItem *header = showActive("SheetHeader { width: 300; " + title + " }");
        QVERIFY(header);
        QSignalSpy closes(header, SIGNAL(close()));
        auto *button = fixture.find(u"sheetHeaderClose"_s);
        QCOMPARE(button->width(), 40.0);
        QCOMPARE(button->x() + button->width(), 300.0);

        const QPointF nearRim = button->mapToScene(QPointF(8, 20));
        QTest::mouseClick(fixture.view(), Qt::LeftButton, {}, nearRim.toPoint());
        QCOMPARE(closes.size(), 1);
        QTest::keyClick(fixture.view(), Qt::Key_Escape);
        QCOMPARE(closes.size(), 2);
    }
};

QTEST_MAIN(TestHeaders)
#include "tst_headers.moc"
