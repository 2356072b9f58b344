#include "arr/ReleaseTitleClassifiers.h"

#include <QHash>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace kivora {
namespace {

// The Arrs' custom formats refuse releases by these same texts, so each carries its own
// case-insensitive flag rather than relying on our compile options.
const QString audioDescriptionPattern =
    u"(?i)(?:audio[ ._-]*description|described[ ._-]+video|descriptive[ ._-]+audio|"
    "audio[ ._-]+described|\\bdvs\\b)"_s;
const QString executableReleasePattern =
    u"(?i)[. _-](?:exe|scr|bat|cmd|msi|vbs|ps1|jar|apk|pkg|dmg)$"_s;
const QStringList multiAudioBasePatterns {u"\\bmulti\\b(?![ ._-]?subs?\\b)"_s,
                                          u"\\bdual\\b(?![ ._-]?subs?\\b)"_s};

// Word boundaries as the Arrs' own regular expressions see them: letters of any script count.
constexpr QRegularExpression::PatternOptions unicodeWords =
    QRegularExpression::UseUnicodePropertiesOption;
constexpr QRegularExpression::PatternOptions unicodeWordsIgnoringCase =
    QRegularExpression::UseUnicodePropertiesOption | QRegularExpression::CaseInsensitiveOption;

const QStringList commonDubMarkers {
    u"dual audio"_s,  u"dual.audio"_s, u"dual-audio"_s, u"multi.audio"_s, u"multi audio"_s,
    u"multi-audio"_s, u"dub"_s,        u"dubbed"_s,     u"multiaudio"_s,
};

const QHash<QString, QStringList> &dubMarkersByLanguage()
{
    static const QHash<QString, QStringList> table {
        {u"en"_s,
         {u"english dub"_s, u"eng dub"_s, u"golumpa"_s, u"bdub"_s, u"kaidubs"_s, u"yameii"_s,
          u"cr dub"_s, u"cr-dub"_s, u"funi dub"_s, u"funidub"_s}},
        {u"fr"_s,
         {u"vf"_s, u"french dub"_s, u"french.dub"_s, u"truefrench"_s, u"vff"_s, u"vfq"_s, u"vfi"_s,
          u"french"_s}},
        {u"de"_s, {u"german dub"_s, u"german.dub"_s, u"ger dub"_s, u"deutsch"_s, u"german"_s}},
        {u"es"_s, {u"spanish dub"_s, u"spanish.dub"_s, u"castellano"_s, u"latino"_s, u"spanish"_s}},
        {u"pt"_s, {u"portuguese dub"_s, u"portuguese.dub"_s, u"dublado"_s, u"portuguese"_s}},
        {u"it"_s, {u"italian dub"_s, u"italian.dub"_s, u"ita dub"_s, u"italian"_s}},
        {u"ru"_s, {u"russian dub"_s, u"russian.dub"_s, u"rus dub"_s, u"russian"_s}},
        {u"ko"_s, {u"korean dub"_s, u"korean.dub"_s, u"kor dub"_s, u"korean"_s}},
        {u"zh"_s, {u"chinese dub"_s, u"chinese.dub"_s, u"mandarin dub"_s, u"chinese"_s}},
        {u"hi"_s, {u"hindi dub"_s, u"hindi.dub"_s, u"hindi"_s}},
        {u"ar"_s, {u"arabic dub"_s, u"arabic.dub"_s, u"arabic"_s}},
        {u"pl"_s, {u"polish dub"_s, u"polish.dub"_s, u"lektor"_s, u"polish"_s}},
        {u"tr"_s, {u"turkish dub"_s, u"turkish.dub"_s, u"turkish"_s}},
        {u"th"_s, {u"thai dub"_s, u"thai.dub"_s, u"thai"_s}},
        {u"nl"_s, {u"dutch dub"_s, u"dutch.dub"_s, u"dutch"_s}},
        {u"hu"_s, {u"hungarian dub"_s, u"hungarian.dub"_s, u"hungarian"_s}},
        {u"cs"_s, {u"czech dub"_s, u"czech.dub"_s, u"czech"_s}},
        {u"ro"_s, {u"romanian dub"_s, u"romanian.dub"_s, u"romanian"_s}},
    };
    return table;
}

// Markers that say several audio tracks whichever language is wanted.
const QStringList multiAudioMarkers {
    u"dual audio"_s,  u"dual.audio"_s,  u"dual-audio"_s,  u"dualaudio"_s,
    u"multi audio"_s, u"multi.audio"_s, u"multi-audio"_s, u"multiaudio"_s,
};

// The tokens of every row but `code`'s, rows in ascending order of their codes.
QStringList otherLanguageTokens(const QMap<QString, QStringList> &table, const QString &code)
{
    QStringList tokens;
    for (auto row = table.cbegin(); row != table.cend(); ++row) {
        if (row.key() != code)
            tokens += row.value();
    }
    return tokens;
}

// A lookahead refusing a title that names one of `own` as a word; empty without words.
QString notNaming(const QStringList &own)
{
    return own.isEmpty() ? QString() : u"(?!.*\\b(?:"_s + own.join(u'|') + u")\\b)"_s;
}

QRegularExpression compiledOnce(const QString &pattern, QRegularExpression::PatternOptions options)
{
    QRegularExpression expression(pattern, options);
    // A constant pattern that does not compile is a mistake in this file, not a runtime state.
    if (!expression.isValid())
        qFatal("Release title pattern does not compile: %s", qPrintable(pattern));
    expression.optimize();
    return expression;
}

} // namespace

const QRegularExpression &audioDescriptionRegex()
{
    static const QRegularExpression expression =
        compiledOnce(audioDescriptionPattern, unicodeWords);
    return expression;
}

const QRegularExpression &executableReleaseRegex()
{
    static const QRegularExpression expression =
        compiledOnce(executableReleasePattern, unicodeWords);
    return expression;
}

const QList<QRegularExpression> &multiAudioBaseRegexes()
{
    static const QList<QRegularExpression> expressions = [] {
        QList<QRegularExpression> compiled;
        for (const QString &pattern : multiAudioBasePatterns)
            compiled.append(compiledOnce(pattern, unicodeWordsIgnoringCase));
        return compiled;
    }();
    return expressions;
}

bool isAudioDescriptionRelease(const std::optional<QString> &title)
{
    return title && !title->isEmpty() && audioDescriptionRegex().match(*title).hasMatch();
}

QStringList animeDubTerms(const QString &language)
{
    const QString code = language.toLower();
    QStringList terms = commonDubMarkers + dubMarkersByLanguage().value(u"en"_s);
    if (code != u"en"_s)
        terms += dubMarkersByLanguage().value(code);
    return terms;
}

const QMap<QString, QStringList> &DubReleaseTitle::languageNames()
{
    static const QMap<QString, QStringList> table {
        {u"en"_s, {u"english"_s, u"eng"_s}},
        {u"ja"_s, {u"japanese"_s, u"jpn"_s, u"jap"_s}},
        {u"fr"_s, {u"french"_s, u"vf"_s}},
        {u"de"_s, {u"german"_s, u"ger"_s}},
        {u"es"_s, {u"spanish"_s, u"spa"_s, u"latino"_s, u"castellano"_s}},
        {u"it"_s, {u"italian"_s, u"ita"_s}},
        {u"pt"_s, {u"portuguese"_s, u"por"_s}},
        {u"ru"_s, {u"russian"_s, u"rus"_s}},
        {u"ko"_s, {u"korean"_s, u"kor"_s}},
        {u"zh"_s, {u"chinese"_s, u"chi"_s, u"mandarin"_s}},
    };
    return table;
}

const QMap<QString, QStringList> &DubReleaseTitle::audioLanguageTokens()
{
    static const QMap<QString, QStringList> table {
        {u"en"_s, {u"english"_s, u"eng"_s}},
        {u"fr"_s,
         {u"vff?"_s, u"vfq"_s, u"vfi"_s, u"vf2"_s, u"truefrench"_s, u"french"_s, u"vostfr"_s}},
        {u"it"_s, {u"ita"_s, u"italian"_s, u"italiano"_s}},
        {u"de"_s, {u"ger"_s, u"german"_s, u"deutsch"_s}},
        {u"es"_s, {u"spa"_s, u"spanish"_s, u"castellano"_s, u"latino"_s}},
        {u"pt"_s, {u"por"_s, u"portuguese"_s, u"dublado"_s}},
    };
    return table;
}

QString DubReleaseTitle::dubPattern(const QString &language)
{
    const QString code = language.toLower();
    const QStringList others = otherLanguageTokens(languageNames(), code);
    const QStringList own = languageNames().value(code) + audioLanguageTokens().value(code);
    return u"^"_s + notNaming(own) + u".*\\b(?:"_s + others.join(u'|') + u")[ ._-]?dub"_s;
}

QStringList DubReleaseTitle::multiAudioPatterns(const QString &language)
{
    const QString code = language.toLower();
    const QStringList others = otherLanguageTokens(audioLanguageTokens(), code);
    if (others.isEmpty())
        return multiAudioBasePatterns;
    const QString prefix = u"^(?!(?=.*\\b(?:"_s + others.join(u'|') + u")\\b)"_s
        + notNaming(audioLanguageTokens().value(code)) + u").*"_s;
    QStringList patterns;
    for (const QString &base : multiAudioBasePatterns)
        patterns.append(prefix + base);
    return patterns;
}

DubReleaseTitle::Compiled DubReleaseTitle::compiled(const QString &language)
{
    static QHash<QString, Compiled> cache;
    const auto held = cache.constFind(language);
    if (held != cache.cend())
        return *held;
    Compiled made;
    QRegularExpression foreignOnly(dubPattern(language), unicodeWordsIgnoringCase);
    if (foreignOnly.isValid()) {
        foreignOnly.optimize();
        made.foreignOnly = foreignOnly;
    }
    for (const QString &pattern : multiAudioPatterns(language)) {
        QRegularExpression token(pattern, unicodeWordsIgnoringCase);
        if (!token.isValid())
            continue;
        token.optimize();
        made.tokens.append(token);
    }
    cache.insert(language, made);
    return made;
}

bool DubReleaseTitle::matches(const QString &title, const QString &language)
{
    const QString lower = title.toLower();
    const Compiled patterns = compiled(language);
    // A dub into another language is not ours, whatever multi-audio marker it also carries.
    if (patterns.foreignOnly && patterns.foreignOnly->match(title).hasMatch())
        return false;
    const QStringList terms = animeDubTerms(language);
    const auto contained = [&lower](const QString &term) {
        return lower.contains(term);
    };
    if (std::any_of(terms.cbegin(), terms.cend(), contained)
        || std::any_of(multiAudioMarkers.cbegin(), multiAudioMarkers.cend(), contained))
        return true;
    return std::any_of(
        patterns.tokens.cbegin(), patterns.tokens.cend(),
        [&title](const QRegularExpression &token) { return token.match(title).hasMatch(); });
}

QStringList DubReleaseTitle::releaseProfileTerms(const QString &language)
{
    QStringList terms = animeDubTerms(language);
    for (const QString &pattern : multiAudioPatterns(language))
        terms.append(u"/"_s + pattern + u"/i"_s);
    return terms;
}

} // namespace kivora
