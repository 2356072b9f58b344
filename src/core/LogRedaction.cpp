// What a log line must not carry: the log goes out with feedback and diagnostics, so the
// user's hosts, addresses, mailboxes and credentials are hidden before a line is built.

#include "core/AppLogger.h"

#include <QRegularExpression>
#include <QStringMatcher>

#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace kivora {

namespace {

// One replacement. `needle` is a literal that every match contains, so messages without it
// skip the expression; the logger runs this on every line of a busy poller.
struct RedactionRule
{
    RedactionRule(const QString &pattern, QRegularExpression::PatternOptions options,
                  const QString &replacement, const QString &needle,
                  Qt::CaseSensitivity needleCase = Qt::CaseSensitive)
        : expression(pattern, options)
        , replacement(replacement)
        , needle(needle, needleCase)
    { }

    QRegularExpression expression;
    QString replacement;
    QStringMatcher needle;
};

std::vector<RedactionRule> buildRules()
{
    // Unicode properties make \b, \s and \d match as in the ICU engine the patterns come from.
    const auto plain = QRegularExpression::UseUnicodePropertiesOption;
    const auto anyCase = plain | QRegularExpression::CaseInsensitiveOption;
    // A credential value: up to the next blank, quote, separator or closing bracket.
    const QString secretValue = uR"([^\s"',;)\]}&]+)"_s;
    const std::vector<RedactionRule> all = {
        // Credentials in header and JSON forms, first, so no later step can reshape part of a
        // secret and leave the rest. The scheme word of an Authorization value stays.
        {uR"(\b(authorization["']?\s*[:=]\s*["']?)((?:bearer|basic|digest|token)\s+)?+)"
         uR"((?!\[REDACTED\]))"_s
             + secretValue,
         anyCase, u"\\1\\2[REDACTED]"_s, u"authorization"_s, Qt::CaseInsensitive},
        {uR"(\b(bearer\s+)(?!\[REDACTED\]))"_s + secretValue, anyCase, u"\\1[REDACTED]"_s,
         u"bearer"_s, Qt::CaseInsensitive},
        {uR"(\b((?:x[-_])?api[-_]?key["']?\s*:\s*["']?)(?!\[REDACTED\]))"_s + secretValue, anyCase,
         u"\\1[REDACTED]"_s, u"key"_s, Qt::CaseInsensitive},

        // Web addresses keep scheme and path; host, user information and query go.
        {uR"((https?://)([^/\s?#]+)(/[^\s?]*)?(\?[^\s]*)?)"_s, plain, u"\\1[REDACTED]\\3"_s,
         u"://"_s},
        // Mailboxes keep their first one or two characters and the domain.
        {uR"(\b([A-Za-z0-9])([A-Za-z0-9]?)[A-Za-z0-9._%+-]*@)"
         uR"(([A-Za-z0-9-]+(?:\.[A-Za-z0-9-]+)*\.[A-Za-z]{2,})\b)"_s,
         plain, u"\\1\\2***@\\3"_s, u"@"_s},
        // Credential parameters outside a web address (free text, form bodies).
        {uR"((?i)\b(api[_-]?key|apikey|access[_-]?token|auth[_-]?token|refresh[_-]?token|token)"
         uR"(|secret|password|passwd|pwd|signature|sig)=(?!\[REDACTED\])[^&\s,;)\]"']+)"_s,
         plain, u"\\1=[REDACTED]"_s, u"="_s},
        // Host names under dynamic-DNS, remote-access and mesh-VPN domains name the user's
        // machines: FRITZ!Box, Duck DNS, No-IP (five), ASUS, Synology, Tailscale (two).
        {uR"(\b[A-Za-z0-9][A-Za-z0-9-]*\.(myfritz\.net|duckdns\.org|ddns\.net|no-ip\.com)"
         uR"(|no-ip\.org|hopto\.org|zapto\.org|asuscomm\.com|synology\.me|tailscale\.net|ts\.net)\b)"_s,
         anyCase, u"[REDACTED-HOST]"_s, u"."_s},
        // IPv4 addresses (and anything shaped like one) with their port.
        {uR"(\b\d{1,3}\.\d{1,3}\.\d{1,3}\.\d{1,3}(:\d+)?\b)"_s, plain, u"[REDACTED-IP]"_s, u"."_s},
        // The failing address quoted in network error descriptions.
        {uR"(NSErrorFailingURL(?:String)?Key=\S+)"_s, plain, u"NSErrorFailingURLKey=[REDACTED]"_s,
         u"NSErrorFailingURL"_s},
    };

    std::vector<RedactionRule> valid;
    for (const RedactionRule &rule : all) {
        // An expression that cannot be built is skipped rather than failing the line.
        if (!rule.expression.isValid())
            continue;
        valid.push_back(rule);
        valid.back().expression.optimize();
    }
    return valid;
}

} // namespace

QString AppLogger::redact(const QString &message)
{
    // Compiled once per thread: matching then never shares an expression between threads.
    thread_local const std::vector<RedactionRule> rules = buildRules();
    QString text = message;
    for (const RedactionRule &rule : rules) {
        if (rule.needle.indexIn(text) >= 0)
            text.replace(rule.expression, rule.replacement);
    }
    return text;
}

} // namespace kivora
