#include "media/SRTParser.h"

#include "core/text/StrictParsing.h"
#include "core/text/VisibleText.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace kivora::SRTParser {

namespace {

// Italic and font tags, then positioning overrides such as "{\an8}"; a brace group without the
// backslash is real text and stays.
const QList<QRegularExpression> &tagPatterns()
{
    static const QList<QRegularExpression> patterns = [] {
        QList<QRegularExpression> compiled;
        for (const QString &pattern : {u"<[^>]+>"_s, uR"(\{\\[^}]+\})"_s}) {
            QRegularExpression expression(pattern);
            if (expression.isValid())
                compiled.append(expression);
        }
        return compiled;
    }();
    return patterns;
}

const QStringList &nonDialogueMarkers()
{
    static const QStringList markers {
        u"[music]"_s,         u"(music)"_s,         u"[singing]"_s,       u"(singing)"_s,
        u"[silence]"_s,       u"(silence)"_s,       u"[inaudible]"_s,     u"(inaudible)"_s,
        u"[applause]"_s,      u"(applause)"_s,      u"[laughter]"_s,      u"(laughter)"_s,
        u"[cheering]"_s,      u"(cheering)"_s,      u"[narrator]"_s,      u"(narrator)"_s,
        u"[music playing]"_s, u"(music playing)"_s, u"[sound effect]"_s,  u"[no audio]"_s,
        u"(no audio)"_s,      u"[theme music]"_s,   u"(theme music)"_s,   u"[instrumental]"_s,
        u"(instrumental)"_s,  u"[humming]"_s,       u"(humming)"_s,       u"[whistling]"_s,
        u"(whistling)"_s,     u"[phone ringing]"_s, u"(phone ringing)"_s, u"[door closes]"_s,
        u"(door closes)"_s,   u"[gunshot]"_s,       u"(gunshot)"_s,       u"[explosion]"_s,
        u"(explosion)"_s,     u"[screaming]"_s,     u"(screaming)"_s,     u"[breathing]"_s,
        u"(breathing)"_s,     u"[sighs]"_s,         u"(sighs)"_s,
    };
    return markers;
}

const QStringList &creditPrefixes()
{
    static const QStringList prefixes {u"subtitles by"_s, u"subtitle by"_s, u"translated by"_s,
                                       u"synced by"_s,    u"sync by"_s,     u"corrected by"_s};
    return prefixes;
}

const QStringList &subtitleSiteNames()
{
    static const QStringList names {u"opensubtitles"_s, u"subscene"_s, u"addic7ed"_s,
                                    u"subdl.com"_s};
    return names;
}

// True when every code point of `text` is one of `allowed`.
bool onlyCodePoints(const QString &text, std::initializer_list<char32_t> allowed)
{
    const QList<uint> codePoints = text.toUcs4();
    return std::all_of(codePoints.cbegin(), codePoints.cend(), [&](uint c) {
        return std::find(allowed.begin(), allowed.end(), char32_t(c)) != allowed.end();
    });
}

QList<double> pickSpaced(const QList<double> &ordered, int count, double spacing)
{
    QList<double> accepted;
    for (const double time : ordered) {
        const bool farEnough = std::all_of(accepted.cbegin(), accepted.cend(), [&](double other) {
            return std::abs(time - other) >= spacing;
        });
        if (!farEnough)
            continue;
        accepted.append(time);
        if (accepted.size() >= count)
            break;
    }
    return accepted;
}

} // namespace

QList<SubtitleEntry> parse(const QString &fileText)
{
    QString normalised = fileText;
    if (normalised.startsWith(QChar(0xFEFF)))
        normalised.remove(0, 1);
    normalised.replace(u"\r\n"_s, u"\n"_s);
    normalised.replace(u'\r', u'\n');

    QList<SubtitleEntry> entries;
    const QStringList blocks = normalised.split(u"\n\n"_s);
    for (const QString &block : blocks) {
        QStringList lines;
        for (const QString &line : block.split(u'\n')) {
            QString trimmed = text::trimmedSpacesAndTabs(line);
            if (!trimmed.isEmpty())
                lines.append(std::move(trimmed));
        }
        if (lines.size() < 2)
            continue;

        const qint64 generatedIndex = qint64(entries.size()) + 1;
        qint64 index = generatedIndex;
        qsizetype timeLine = 0;
        if (lines.at(0).contains(u"-->"_s)) {
            timeLine = 0;
        } else if (lines.at(1).contains(u"-->"_s)) {
            timeLine = 1;
            index = text::parseInteger(lines.at(0)).value_or(generatedIndex);
        } else {
            continue;
        }
        const auto times = parseTimeRange(lines.at(timeLine));
        if (!times)
            continue;

        QString body = lines.mid(timeLine + 1).join(u'\n');
        for (const QRegularExpression &pattern : tagPatterns())
            body.remove(pattern);
        body = body.trimmed();
        if (body.isEmpty())
            continue;
        entries.append(SubtitleEntry {index, times->first, times->second, body});
    }
    std::stable_sort(
        entries.begin(), entries.end(),
        [](const SubtitleEntry &a, const SubtitleEntry &b) { return a.startTime < b.startTime; });
    return entries;
}

std::optional<std::pair<double, double>> parseTimeRange(const QString &line)
{
    const QStringList parts = line.split(u"-->"_s);
    if (parts.size() != 2)
        return std::nullopt;
    const auto start = parseTimestamp(text::trimmedSpacesAndTabs(parts.at(0)));
    const auto end = parseTimestamp(text::trimmedSpacesAndTabs(parts.at(1)));
    if (!start || !end)
        return std::nullopt;
    return std::pair {*start, *end};
}

std::optional<double> parseTimestamp(const QString &timestamp)
{
    QString time = timestamp;
    time.replace(u',', u'.');
    // Some files write positioning coordinates after the time.
    const qsizetype space = time.indexOf(u' ');
    if (space >= 0)
        time.truncate(space);
    const QStringList parts = time.split(u':');
    if (parts.size() != 3)
        return std::nullopt;
    const auto hours = text::parseFiniteDouble(parts.at(0));
    const auto minutes = text::parseFiniteDouble(parts.at(1));
    const auto seconds = text::parseFiniteDouble(parts.at(2));
    if (!hours || !minutes || !seconds)
        return std::nullopt;
    return *hours * 3600 + *minutes * 60 + *seconds;
}

bool isDialogue(const QString &entryText)
{
    const QString trimmed = entryText.trimmed();
    const QString lower = trimmed.toLower();
    if (text::graphemeCount(trimmed) < 3)
        return false;
    if (onlyCodePoints(trimmed, {U'\u266A', U'\u266B', U' ', U'\n'}))
        return false;
    if (nonDialogueMarkers().contains(lower))
        return false;
    if ((trimmed.startsWith(u'[') && trimmed.endsWith(u']'))
        || (trimmed.startsWith(u'(') && trimmed.endsWith(u')')))
        return false;
    if (onlyCodePoints(trimmed,
                       {U'\u266A', U'\u266B', U'\U0001F3B5', U'\U0001F3B6', U'-', U' ', U'\n'}))
        return false;
    for (const QString &prefix : creditPrefixes()) {
        if (lower.startsWith(prefix))
            return false;
    }
    for (const QString &site : subtitleSiteNames()) {
        if (lower.contains(site))
            return false;
    }
    return true;
}

QList<double> dialogueSampleTimes(const QList<SubtitleEntry> &entries, int count, double minSpacing)
{
    QList<double> dialogue;
    for (const SubtitleEntry &entry : entries) {
        if (isDialogue(entry.text))
            dialogue.append(entry.startTime);
    }
    if (dialogue.isEmpty())
        return {};
    const double first = dialogue.first();
    const double last = dialogue.last();
    if (last <= first)
        return {std::max(0.0, first - 2)};

    // The middle of the film: past the opening scenes and before the end credits.
    const double span = last - first;
    const double lower = first + 0.4 * span;
    const double upper = first + 0.85 * span;
    QList<double> middle;
    for (const double start : dialogue) {
        if (start >= lower && start <= upper)
            middle.append(start);
    }
    const QList<double> &pool = middle.size() >= 3 ? middle : dialogue;

    struct ScoredEntry
    {
        double startTime;
        qsizetype density;
    };
    // Counted on a sorted copy: a long subtitle file must not cost quadratic time.
    QList<double> sortedStarts = pool;
    std::sort(sortedStarts.begin(), sortedStarts.end());
    QList<ScoredEntry> scored;
    scored.reserve(pool.size());
    for (const double start : pool) {
        const auto from = std::partition_point(sortedStarts.cbegin(), sortedStarts.cend(),
                                               [&](double other) { return start - other > 60; });
        const auto to = std::partition_point(from, sortedStarts.cend(),
                                             [&](double other) { return other - start <= 60; });
        scored.append(ScoredEntry {start, qsizetype(to - from)});
    }
    std::stable_sort(scored.begin(), scored.end(), [](const ScoredEntry &a, const ScoredEntry &b) {
        return a.density > b.density;
    });
    QList<double> ordered;
    ordered.reserve(scored.size());
    for (const ScoredEntry &entry : scored)
        ordered.append(entry.startTime);

    QList<double> picked = pickSpaced(ordered, count, minSpacing);
    if (picked.size() < 2)
        picked = pickSpaced(ordered, count, minSpacing * 0.5);
    for (double &time : picked)
        time = std::max(0.0, time - 2); // lead-in before the line begins
    std::sort(picked.begin(), picked.end());
    return picked;
}

} // namespace kivora::SRTParser
