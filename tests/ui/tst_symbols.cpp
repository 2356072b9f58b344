#include "support/Fixtures.h"
#include "ui/shared/SymbolImageProvider.h"
#include "ui/shared/SymbolTable.h"

#include <QFile>
#include <QGuiApplication>
#include <QTest>

using namespace Qt::Literals::StringLiterals;
using namespace kivora::ui;

namespace {

// How many pixels of the image are at least half opaque.
int inkedPixels(const QImage &image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += image.pixelColor(x, y).alpha() >= 128;
    return count;
}

} // namespace

class TestSymbols : public QObject
{
    Q_OBJECT

private slots:
    // Every symbol name the views use has its own row and an SVG that draws something.
    void everyNameTheViewsUseDraws()
    {
        const QStringList names =
            QString::fromUtf8(kivora::test::loadFixture(u"ui/symbol-names.txt"_s))
                .split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(names.size(), 219);
        for (const QString &name : names) {
            const auto entry = SymbolTable::find(name);
            QVERIFY2(entry, qPrintable(name));
            QVERIFY2(QFile::exists(SymbolTable::resourcePath(entry->icon)), qPrintable(name));
            QVERIFY2(inkedPixels(SymbolImageProvider::render(name, Qt::black, {24, 24})) > 10,
                     qPrintable(name));
        }
        QCOMPARE(SymbolTable::entries().size(), names.size());
    }

    void unknownNamesDrawTheGenericIcon()
    {
        QCOMPARE(SymbolTable::iconFor(u"no.such.symbol"_s), SymbolTable::fallbackIcon());
        const QImage unknown =
            SymbolImageProvider::render(u"no.such.symbol"_s, Qt::black, {24, 24});
        QCOMPARE(unknown, SymbolImageProvider::render(u"fish.fill"_s, Qt::black, {24, 24}));
        QVERIFY(inkedPixels(unknown) > 10);
    }

    // Tinting keeps the icon's shape and gives every drawn pixel the asked colour.
    void theProviderTintsAtTheAskedSize()
    {
        SymbolImageProvider provider;
        QSize size;
        const QImage image =
            provider.requestImage(u"checkmark.circle.fill/805a6cdc"_s, &size, {32, 0});
        QCOMPARE(size, QSize(32, 32));
        QCOMPARE(image.size(), QSize(32, 32));
        const QImage black =
            SymbolImageProvider::render(u"checkmark.circle.fill"_s, Qt::black, {32, 32});
        int inked = 0;
        for (int y = 0; y < 32; ++y) {
            for (int x = 0; x < 32; ++x) {
                const QColor pixel = image.pixelColor(x, y);
                QCOMPARE(pixel.alpha() > 0, black.pixelColor(x, y).alpha() > 0);
                if (black.pixelColor(x, y).alpha() == 255) {
                    ++inked;
                    // Premultiplied storage may round a component by one.
                    QCOMPARE(pixel.alpha(), 128);
                    QVERIFY(qAbs(pixel.red() - 90) <= 1 && qAbs(pixel.green() - 108) <= 1
                            && qAbs(pixel.blue() - 220) <= 1);
                }
            }
        }
        QVERIFY(inked > 100);
    }
};

QTEST_MAIN(TestSymbols)
#include "tst_symbols.moc"
