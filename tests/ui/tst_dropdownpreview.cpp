#include "platform/ManualClock.h"
#include "platform/TestHost.h"
#include "ui/ViewFixture.h"
#include "ui/shared/DropdownPanelController.h"

#include <chrono>

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;
using namespace kivora;

// In a preview, the dropdown named by KIVO_PREVIEW_MENU opens by itself two seconds after it
// appears.

namespace {

// Preview mode is read once per process: it is set before anything can ask.
struct PreviewEnvironment
{
    PreviewEnvironment()
    {
        platform::setTestHostOverride(true);
        qputenv("KIVO_PREVIEW", "1");
        qputenv("KIVO_PREVIEW_MENU", "Sort");
    }
};

} // namespace

class TestDropdownPreview : public QObject
{
    Q_OBJECT

    PreviewEnvironment preview;
    platform::ManualClock clock;
    test::ViewFixture fixture;

private slots:
    void initTestCase() { ui::DropdownPanelController::setPreviewClock(&clock); }
    void cleanupTestCase() { ui::DropdownPanelController::setPreviewClock(nullptr); }

    void namedDropdownOpensAfterTwoSeconds()
    {
        QVERIFY(fixture.show(
            "Column {\n"
            "  OptionPicker { objectName: 'named'; title: 'Sort'; options: [{ value: 1, label: "
            "'Title' }] }\n"
            "  SectionedPicker { objectName: 'other'; title: 'Show' }\n"
            "}"));
        auto *named = fixture.find(u"named"_s);
        auto *other = fixture.find(u"other"_s);
        clock.advance(1999ms);
        QCoreApplication::processEvents();
        QVERIFY(!named->property("isOpen").toBool());
        clock.advance(1ms);
        QTRY_VERIFY(named->property("isOpen").toBool());
        QVERIFY(!other->property("isOpen").toBool());
    }
};

QTEST_MAIN(TestDropdownPreview)
#include "tst_dropdownpreview.moc"
