#pragma once

#include <QList>
#include <QMap>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <optional>

namespace kivora {

// What a release title alone says about a release, before anything is downloaded. The patterns
// are compiled once per process, on first use, and shared by every caller: release lists run to
// hundreds of titles and the queue is read every few seconds.

// Releases that carry an audio-description track.
const QRegularExpression &audioDescriptionRegex();
// A title ending in a program or installer extension: a fake release.
const QRegularExpression &executableReleaseRegex();
// The words multi and dual, unless a sub or subs follows: a release with several audio tracks.
const QList<QRegularExpression> &multiAudioBaseRegexes();

// An absent or empty title is none.
bool isAudioDescriptionRelease(const std::optional<QString> &title);

// The plain markers of a dubbed release for a language code (any case): the common ones, the
// English ones (for every language), then the language's own when it has any.
QStringList animeDubTerms(const QString &language);

// Whether a title is a release with the audio of one wanted language: dubbed into it, or dual or
// multi audio without naming only other languages. Main thread only: the compiled patterns of
// each language are kept in a map without a lock.
class DubReleaseTitle
{
public:
    DubReleaseTitle() = delete;

    // Language code to the words a title names the language with.
    static const QMap<QString, QStringList> &languageNames();
    // Language code to the pattern fragments that mark its audio track ("vff?" is vf or vff).
    static const QMap<QString, QStringList> &audioLanguageTokens();

    struct Compiled
    {
        // The language's dub pattern; absent when it does not compile.
        std::optional<QRegularExpression> foreignOnly;
        // The guarded multi and dual patterns that compiled.
        QList<QRegularExpression> tokens;
    };

    // A title that names another language followed by a dub marker and does not name this one.
    static QString dubPattern(const QString &language);
    // The multi and dual patterns, refusing a title that names another language's audio and not
    // this language's.
    static QStringList multiAudioPatterns(const QString &language);
    // The compiled patterns of a language, kept under the code exactly as given.
    static Compiled compiled(const QString &language);
    static bool matches(const QString &title, const QString &language);
    // The dub markers and the multi-audio patterns in the form release profiles take a
    // case-insensitive expression: "/pattern/i".
    static QStringList releaseProfileTerms(const QString &language);
};

} // namespace kivora
