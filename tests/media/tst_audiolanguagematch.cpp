#include "media/AudioLanguageMatch.h"

#include <QTest>

using namespace kivora;
using namespace Qt::Literals::StringLiterals;

class TestAudioLanguageMatch : public QObject
{
    Q_OBJECT

private slots:
    void answers_data()
    {
        QTest::addColumn<QString>("expected");
        QTest::addColumn<std::optional<QStringList>>("codes");
        QTest::addColumn<std::optional<bool>>("answer");
        const std::optional<bool> none;
        QTest::newRow("codes unknown") << u"en"_s << std::optional<QStringList>() << none;
        QTest::newRow("no tracks") << u"en"_s << std::optional(QStringList {}) << none;
        QTest::newRow("only undetermined codes")
            << u"en"_s << std::optional(QStringList {u""_s, u"  "_s, u"UND"_s}) << none;
        QTest::newRow("trimmed, lower-cased, mapped")
            << u"ja"_s << std::optional(QStringList {u"JPN "_s}) << std::optional(true);
        QTest::newRow("bibliographic form")
            << u"de"_s << std::optional(QStringList {u"ger"_s}) << std::optional(true);
        QTest::newRow("terminological form")
            << u"de"_s << std::optional(QStringList {u"deu"_s}) << std::optional(true);
        QTest::newRow("Norwegian Bokmål")
            << u"no"_s << std::optional(QStringList {u"nb"_s}) << std::optional(true);
        QTest::newRow("und ignored beside a known code")
            << u"ja"_s << std::optional(QStringList {u"eng"_s, u"und"_s}) << std::optional(false);
        QTest::newRow("region kept")
            << u"pt"_s << std::optional(QStringList {u"pt-br"_s}) << std::optional(false);
        QTest::newRow("expected code not normalised")
            << u"JA"_s << std::optional(QStringList {u"ja"_s}) << std::optional(false);
    }

    void answers()
    {
        QFETCH(QString, expected);
        QFETCH(std::optional<QStringList>, codes);
        QFETCH(std::optional<bool>, answer);
        QCOMPARE(audioHasLanguage(expected, codes), answer);
    }
};

QTEST_GUILESS_MAIN(TestAudioLanguageMatch)
#include "tst_audiolanguagematch.moc"
