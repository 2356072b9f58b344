#pragma once

#include "renamer/coordinator/AudioLanguageCheck.h"

namespace kivora {

class LanguageMismatchCheck;

namespace app {

// The renamer window's language check: the same wrong-language decision and handling the watcher
// and the import reconciler use.
class RenamerLanguageCheck final : public AudioLanguageCheck
{
public:
    // `check` must outlive this.
    explicit RenamerLanguageCheck(LanguageMismatchCheck &check)
        : m_check(check)
    { }

    // The shared check never judges a file while a track is undetermined, so a mismatch it
    // reports is never an undetermined one.
    std::optional<Mismatch> languageMismatch(const RenamerResult &result) const override;
    QCoro::Task<Outcome> handleLanguageMismatch(Mismatch mismatch, RenamerResult result,
                                                QUrl location) override;

private:
    LanguageMismatchCheck &m_check;
};

} // namespace app
} // namespace kivora
