#include "renamer/RenamerError.h"

#include <QTest>

using namespace kivora;
using namespace Qt::Literals::StringLiterals;

Q_DECLARE_METATYPE(kivora::RenamerError)

class TestRenamerError : public QObject
{
    Q_OBJECT

private slots:
    void texts_data()
    {
        QTest::addColumn<RenamerError>("error");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("skipMessage"); // null when the case has none

        const QString guidance = u". Try re-selecting the folder in Settings → Folders, or check "
                                 u"System Settings → Privacy & Security → Files and Folders."_s;
        const QString durationSkip = u"Skipped: media duration (2:10) is below the 20-minute "
                                     u"minimum. This is likely a trailer or fake release."_s;
        QTest::newRow("below minimum: the duration text goes in as it comes")
            << RenamerError::belowMinimumDuration(u"2:10"_s, 20)
            << u"File not processable: "_s + durationSkip << durationSkip;
        QTest::newRow("not processable: the reason is the skip message")
            << RenamerError::fileNotProcessable(u"Skipped: matched skip keyword 'NCOP'."_s)
            << u"File not processable: Skipped: matched skip keyword 'NCOP'."_s
            << u"Skipped: matched skip keyword 'NCOP'."_s;
        QTest::newRow("no match") << RenamerError::tmdbLookupFailed(ParsedInfo())
                                  << u"Could not find a suitable match for this file."_s
                                  << QString();
        QTest::newRow("cannot read: path of the URL, not the URL")
            << RenamerError::securityScopeError(QUrl::fromLocalFile(u"/media/in/a b.mkv"_s),
                                                u"read from"_s)
            << u"Could not get permission to read from the file at /media/in/a b.mkv"_s + guidance
            << QString();
        QTest::newRow("cannot write")
            << RenamerError::securityScopeError(QUrl::fromLocalFile(u"/lib/x.mkv"_s), u"write to"_s)
            << u"Could not get permission to write to the file at /lib/x.mkv"_s + guidance
            << QString();
        QTest::newRow("permission required")
            << RenamerError::permissionRequired(QUrl::fromLocalFile(u"/lib/Films"_s))
            << u"Write permission is required for the folder at /lib/Films. Open Settings → "
               u"Folders and re-select this directory to grant access."_s
            << QString();
        QTest::newRow("not confirmed")
            << RenamerError::matchVerificationFailed(u"year differs"_s, ParsedInfo {})
            << u"Could not confirm a match: year differs"_s << QString();
        QTest::newRow("source deleted: a %1 in the name stays as it is")
            << RenamerError::sourceDeletedBeforeMove(u"Film %1.mkv"_s)
            << u"'Film %1.mkv' was deleted before it could be organized, and nothing arrived in "
               u"the library. The release is gone — request it again."_s
            << QString();
    }

    void texts()
    {
        QFETCH(RenamerError, error);
        QFETCH(QString, description);
        QFETCH(QString, skipMessage);

        QCOMPARE(error.errorDescription(), description);
        QCOMPARE(QString::fromUtf8(error.what()), description);
        QCOMPARE(error.minimumDurationSkipMessage().has_value(), !skipMessage.isNull());
        if (!skipMessage.isNull())
            QCOMPARE(*error.minimumDurationSkipMessage(), skipMessage);
    }
};

QTEST_GUILESS_MAIN(TestRenamerError)
#include "tst_renamererror.moc"
