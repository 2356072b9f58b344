#include "OptionalPrinting.h"
#include "core/models/ErrorNotice.h"
#include "core/models/ReleaseDiscardPath.h"
#include "core/text/VisibleText.h"

#include <QTest>

using namespace kivora;
using namespace Qt::Literals::StringLiterals;

class TestReleaseMessages : public QObject
{
    Q_OBJECT

private slots:
    void rawValuesRoundTrip()
    {
        QCOMPARE(allReleaseDiscardPaths().size(), 9);
        for (const ReleaseDiscardPath path : allReleaseDiscardPaths())
            QVERIFY(json::fromRawValue<ReleaseDiscardPath>(json::rawValue(path)) == path);
        QVERIFY(json::fromRawValue<ReleaseDiscardPath>(u"stallBudgetSpent"_s)
                == ReleaseDiscardPath::stallBudgetSpent);
        QVERIFY(!json::fromRawValue<ReleaseDiscardPath>(u"StallBudgetSpent"_s));
    }

    void discardMessage_data()
    {
        QTest::addColumn<ReleaseDiscardPath>("path");
        QTest::addColumn<std::optional<QString>>("release");
        QTest::addColumn<bool>("searchAgain");
        QTest::addColumn<QString>("message");
        using O = std::optional<QString>;
        QTest::newRow("stalled, searching")
            << ReleaseDiscardPath::stalled << O(u"Show.S01E01.1080p-GRP"_s) << true
            << u"A release stopped partway, so it was removed. Searching again automatically.\n"
               u"service: Sonarr\npath: stalled\nrelease: Show.S01E01.1080p-GRP\n"
               u"blocklisted: yes\nsearchAgain: yes"_s;
        QTest::newRow("false download, not searching")
            << ReleaseDiscardPath::falseDownload << O() << false
            << u"Your Mac reported a release as ready, but it never reached your library. "
               u"Nothing for you to do. Not searching again on its own.\nservice: Sonarr\n"
               u"path: falseDownload\nblocklisted: yes\nsearchAgain: no"_s;
        QTest::newRow("empty release name") << ReleaseDiscardPath::safetyNet << O(QString()) << true
                                            << u"A release never started, so it was removed. "
                                               u"Searching again automatically.\nservice: Sonarr\n"
                                               u"path: safetyNet\nblocklisted: yes\n"
                                               u"searchAgain: yes"_s;
        QTest::newRow("line breaks in the name")
            << ReleaseDiscardPath::hashNamed << O(u"a\nb\r\nc"_s) << true
            << u"A release had a scrambled name, so it was removed. Searching again "
               u"automatically.\nservice: Sonarr\npath: hashNamed\nrelease: a b  c\n"
               u"blocklisted: yes\nsearchAgain: yes"_s;
    }

    void discardMessage()
    {
        QFETCH(ReleaseDiscardPath, path);
        QFETCH(std::optional<QString>, release);
        QFETCH(bool, searchAgain);
        QFETCH(QString, message);
        QCOMPARE(kivora::discardMessage(u"Sonarr"_s, path, release, true, searchAgain), message);
    }

    void longNamesAreCutByWhatPeopleSee()
    {
        // 400 family emoji (several code points each) cut to 300 whole ones.
        const QString family = u"\U0001F468\u200D\U0001F469\u200D\U0001F467"_s;
        const QString name = family.repeated(400);
        const QStringList lines =
            kivora::discardMessage(u"Radarr"_s, ReleaseDiscardPath::incomplete, name, false, false)
                .split(u'\n');
        QCOMPARE(lines.size(), 6);
        QCOMPARE(lines.at(3), u"release: "_s + family.repeated(300));
        QCOMPARE(lines.at(4), u"blocklisted: no"_s);
    }

    void grabbedMessage()
    {
        QCOMPARE(releaseGrabbedMessage(u"Radarr"_s, u"Alien.1979.2160p"_s, std::nullopt,
                                       std::nullopt, 0),
                 u"A release was picked: Alien.1979.2160p\nservice: Radarr\n"
                 u"release: Alien.1979.2160p\nscore: 0"_s);
        QCOMPARE(releaseGrabbedMessage(u"Sonarr"_s, u"x\ny"_s, QString(), u"WEBDL-1080p"_s, -20),
                 u"A release was picked: x y\nservice: Sonarr\nrelease: x y\n"
                 u"quality: WEBDL-1080p\nscore: -20"_s);
        QCOMPARE(releaseGrabbedMessage(u"Sonarr"_s, u"x"_s, u"Nyaa"_s, std::nullopt, std::nullopt),
                 u"A release was picked: x\nservice: Sonarr\nrelease: x\nindexer: Nyaa"_s);
    }

    void noticeSubject_data()
    {
        QTest::addColumn<std::optional<QString>>("title");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("subject");
        using O = std::optional<QString>;
        QTest::newRow("title loses its year") << O(u"Alien (1979)"_s) << u"x"_s << u"Alien"_s;
        QTest::newRow("two-digit number stays") << O(u"Alien (79)"_s) << u"x"_s << u"Alien (79)"_s;
        QTest::newRow("name before an episode tag")
            << O() << u"Severance S02E03: rename failed"_s << u"Severance"_s;
        QTest::newRow("name before a season tag")
            << O(QString()) << u"Severance S02: rename failed"_s << u"Severance"_s;
        QTest::newRow("name before the colon") << O() << u"\tDune : rename failed"_s << u"Dune"_s;
        QTest::newRow("no colon, no tag") << O() << u"rename failed"_s << u"Your request"_s;
        QTest::newRow("nothing before the colon")
            << O() << u": rename failed"_s << u"Your request"_s;
    }

    void noticeSubject()
    {
        QFETCH(std::optional<QString>, title);
        QFETCH(QString, message);
        QFETCH(QString, subject);
        QCOMPARE(errorNoticeSubject(title, message), subject);
    }

    void noticeSentence_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("sentence");
        QTest::newRow("not aired") << u"Alien: This has not aired yet, so nothing was searched."_s
                                   << u"is not out yet. Kivora will pick it up when it airs."_s;
        QTest::newRow("no audio, not requested") << u"No usable audio; could not be requested"_s
                                                 << u"a release had no sound and was removed."_s;
        QTest::newRow("no audio") << u"No usable audio in release"_s
                                  << u"a release had no sound. Kivora is finding another."_s;
        QTest::newRow("deleted") << u"file deleted before it could be organized"_s
                                 << u"a release was deleted before it reached your library. "
                                    u"Request it again."_s;
        QTest::newRow("folder") << u"destination folder was removed"_s
                                << u"a release arrived but its folder was missing. Kivora will "
                                   u"try again."_s;
        QTest::newRow("rename") << u"Rename failed"_s
                                << u"a release could not be added to your library."_s;
        QTest::newRow("anything else") << u"boom"_s
                                       << u"no release is available yet. Kivora will keep "
                                          u"looking."_s;
    }

    void noticeSentence()
    {
        QFETCH(QString, message);
        QFETCH(QString, sentence);
        QCOMPARE(errorNoticeSentence(message), sentence);
    }

    void noticeBody()
    {
        const QString notAired = u"Tracker: this has not aired yet, so nothing was searched."_s;
        const QString subject = errorNoticeSubject(u"Alien (1979)"_s, notAired);
        QCOMPARE(errorNoticeBody(subject, errorNoticeSentence(notAired)),
                 u"Alien is not out yet. Kivora will pick it up when it airs."_s);

        const QString renameFailed = u"Severance S02E03: rename failed"_s;
        QCOMPARE(errorNoticeBody(errorNoticeSubject(std::nullopt, renameFailed),
                                 errorNoticeSentence(renameFailed)),
                 u"Severance: a release could not be added to your library."_s);

        // 200 characters with a 39-character sentence: a budget of 95, so 94 kept plus "…".
        const QString sentence = u"a release had no sound and was removed."_s;
        QCOMPARE(sentence.size(), 39);
        const QString longSubject = u"x"_s.repeated(93) + u"  "_s + u"y"_s.repeated(105);
        const QString body = errorNoticeBody(longSubject, sentence);
        QCOMPARE(body, u"x"_s.repeated(93) + u"\u2026: "_s + sentence);
        QVERIFY(text::graphemeCount(body) <= 136);

        // Counted as people see them: flags are two code points each, one character.
        const QString flag = u"\U0001F1EF\U0001F1F5"_s;
        const QString flagBody = errorNoticeBody(flag.repeated(200), sentence);
        QCOMPARE(flagBody, flag.repeated(94) + u"\u2026: "_s + sentence);
        QCOMPARE(text::graphemeCount(flagBody), 136);
    }
};

QTEST_GUILESS_MAIN(TestReleaseMessages)
#include "tst_releasemessages.moc"
