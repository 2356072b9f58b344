#include "core/AppLogger.h"

#include <QTest>

using namespace kivora;
using namespace Qt::Literals::StringLiterals;

class TestLogRedaction : public QObject
{
    Q_OBJECT

private slots:
    void redact_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("expected");

        const auto row = [](const char *name, const QString &message, const QString &expected) {
            QTest::newRow(name) << message << expected;
        };
        row("plain text is unchanged", u"Watcher started for 2 folders"_s,
            u"Watcher started for 2 folders"_s);
        row("address, mailbox and IP together",
            u"see https://u:p@host:8989/api/v3/queue?apikey=x and john.doe@example.com 10.0.0.5:8080"_s,
            u"see https://[REDACTED]/api/v3/queue and jo***@example.com [REDACTED-IP]"_s);
        row("address without path", u"GET http://nas.local:32400 failed"_s,
            u"GET http://[REDACTED] failed"_s);
        row("fragment after the host stays", u"http://host#frag"_s, u"http://[REDACTED]#frag"_s);

        row("one-character mailbox", u"from a@example.org"_s, u"from a***@example.org"_s);
        row("second character not a letter", u"j.doe@mail.example.co.uk"_s,
            u"j***@mail.example.co.uk"_s);

        row("parameter in free text", u"body: user=joe&password=hunter2&x=1"_s,
            u"body: user=joe&password=[REDACTED]&x=1"_s);
        row("parameter names in capitals", u"TOKEN=abc Api-Key=def"_s,
            u"TOKEN=[REDACTED] Api-Key=[REDACTED]"_s);
        row("value ends at separators",
            u"sig=abc, secret=def; pwd=ghi) passwd=jkl] apikey=mno' access_token=pqr\" end"_s,
            u"sig=[REDACTED], secret=[REDACTED]; pwd=[REDACTED]) passwd=[REDACTED]] apikey=[REDACTED]' access_token=[REDACTED]\" end"_s);
        row("already redacted value is left", u"token=[REDACTED]"_s, u"token=[REDACTED]"_s);
        row("query without scheme", u"GET /api/v3/queue?apikey=abc123&page=2"_s,
            u"GET /api/v3/queue?apikey=[REDACTED]&page=2"_s);

        row("dynamic-DNS host", u"reached myhome.duckdns.org"_s, u"reached [REDACTED-HOST]"_s);
        row("suffix in capitals", u"NAS.SYNOLOGY.ME answered"_s, u"[REDACTED-HOST] answered"_s);
        row("only the last label goes", u"plex.box-1.MyFritz.net"_s, u"plex.[REDACTED-HOST]"_s);
        row("mesh VPN machine names", u"mac.tail1a2b.ts.net and nas.tailscale.net"_s,
            u"mac.[REDACTED-HOST] and [REDACTED-HOST]"_s);
        row("other domains stay", u"api.themoviedb.org"_s, u"api.themoviedb.org"_s);

        row("four numeric groups", u"build 1.2.3.4 on 300.1.1.1:443"_s,
            u"build [REDACTED-IP] on [REDACTED-IP]"_s);
        row("three groups stay", u"version 4.0.11"_s, u"version 4.0.11"_s);
        row("failing address in an error",
            u"Error (NSErrorFailingURLStringKey=https://sonarr.local:8989/api, code -1004)"_s,
            u"Error (NSErrorFailingURLKey=[REDACTED] code -1004)"_s);

        row("bearer header", u"Authorization: Bearer eyJhbGciOi.J9.x-y_z"_s,
            u"Authorization: Bearer [REDACTED]"_s);
        row("authorization without scheme", u"authorization=sk_live_123 sent"_s,
            u"authorization=[REDACTED] sent"_s);
        row("authorization in JSON",
            u"{\"Authorization\": \"Basic dXNlcjpwYXNz\", \"Accept\": \"json\"}"_s,
            u"{\"Authorization\": \"Basic [REDACTED]\", \"Accept\": \"json\"}"_s);
        row("bearer token in free text", u"retrying with bearer abc.def.ghi now"_s,
            u"retrying with bearer [REDACTED] now"_s);
        row("API key header", u"X-Api-Key: 0123456789abcdef"_s, u"X-Api-Key: [REDACTED]"_s);
        row("API key in JSON", u"{\"apiKey\":\"f00d\",\"name\":\"Sonarr\"}"_s,
            u"{\"apiKey\":\"[REDACTED]\",\"name\":\"Sonarr\"}"_s);
        row("API key in single-quoted JSON", u"{'api_key': 'f00d'}"_s,
            u"{'api_key': '[REDACTED]'}"_s);
        row("API key as a query parameter", u"X-Api-Key=f00d&page=2"_s,
            u"X-Api-Key=[REDACTED]&page=2"_s);
        row("the words alone stay", u"Invalid API key: check the key in Settings"_s,
            u"Invalid API key: check the key in Settings"_s);
    }

    void redact()
    {
        QFETCH(QString, message);
        QFETCH(QString, expected);
        QCOMPARE(AppLogger::redact(message), expected);
        // Redacting twice changes nothing more.
        QCOMPARE(AppLogger::redact(expected), expected);
    }
};

QTEST_GUILESS_MAIN(TestLogRedaction)
#include "tst_logredaction.moc"
