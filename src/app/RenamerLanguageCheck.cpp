#include "app/RenamerLanguageCheck.h"

#include "renamer/processing/LanguageMismatch.h"

namespace kivora::app {

std::optional<AudioLanguageCheck::Mismatch>
RenamerLanguageCheck::languageMismatch(const RenamerResult &result) const
{
    const std::optional<LanguageMismatch> found = m_check.languageMismatch(result);
    if (!found)
        return std::nullopt;
    Mismatch mismatch;
    mismatch.audioLanguages = found->audioLanguages;
    mismatch.preferredLanguage = found->preferredLanguage;
    mismatch.mediaType = found->mediaType;
    mismatch.tmdbId = int(found->tmdbId);
    return mismatch;
}

QCoro::Task<AudioLanguageCheck::Outcome>
RenamerLanguageCheck::handleLanguageMismatch(Mismatch mismatch, RenamerResult result, QUrl location)
{
    LanguageMismatch found;
    found.audioLanguages = mismatch.audioLanguages;
    found.preferredLanguage = mismatch.preferredLanguage;
    found.mediaType = mismatch.mediaType;
    found.tmdbId = mismatch.tmdbId;
    const LanguageMismatchOutcome handled =
        co_await m_check.handleLanguageMismatch(found, std::move(result), std::move(location));
    Outcome outcome;
    switch (handled.kind) {
    case LanguageMismatchOutcome::Kind::kept:
        outcome.kind = Outcome::Kind::kept;
        break;
    case LanguageMismatchOutcome::Kind::removed:
        outcome.kind = Outcome::Kind::removed;
        break;
    case LanguageMismatchOutcome::Kind::removalFailed:
        outcome.kind = Outcome::Kind::removalFailed;
        break;
    }
    outcome.message = handled.message();
    co_return outcome;
}

} // namespace kivora::app
