#pragma once

#include "core/models/MediaType.h"
#include "renamer/RenamerResult.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

namespace kivora {

// Judges an identified file's audio against the user's preferred language, and deals with a
// file whose audio misses it (keeps it, or removes it and asks for another release).
class AudioLanguageCheck
{
public:
    struct Mismatch
    {
        QStringList audioLanguages; // the result's
        QString preferredLanguage;
        // Every language is "und" or empty: nothing is known, so nothing is held against the file.
        bool allUndetermined = false;
        MediaType mediaType = MediaType::movie;
        int tmdbId = 0;

        bool operator==(const Mismatch &) const = default;
    };

    struct Outcome
    {
        enum class Kind { kept, removed, removalFailed };
        Kind kind = Kind::kept;
        QString message; // the row text that tells the user what happened

        bool operator==(const Outcome &) const = default;
    };

    virtual ~AudioLanguageCheck() = default;

    // None when the audio suits the preference.
    virtual std::optional<Mismatch> languageMismatch(const RenamerResult &result) const = 0;
    // `location` is where the file lies now. Never throws: failures are told in the outcome.
    virtual QCoro::Task<Outcome> handleLanguageMismatch(Mismatch mismatch, RenamerResult result,
                                                        QUrl location) = 0;
};

} // namespace kivora
