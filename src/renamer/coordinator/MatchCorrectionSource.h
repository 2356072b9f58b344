#pragma once

#include "core/models/ParsedInfo.h"
#include "core/models/TMDBSearchResult.h"
#include "renamer/RenamerResult.h"
#include "renamer/confirm/MatchCorrections.h"

#include <QUrl>
#include <qcoro/qcorotask.h>

namespace kivora {

// Where the coordinator sends the user's correction of a match: the match corrections in the
// program, a script in tests. Both throw the failure of the new identification.
class MatchCorrectionSource
{
public:
    virtual ~MatchCorrectionSource() = default;

    virtual QCoro::Task<RenamerResult> rematch(RenamerResult earlier,
                                               TMDBSearchResult candidate) = 0;
    virtual QCoro::Task<RenamerResult> manualMatch(QUrl fileURL, QUrl scopeURL, ParsedInfo parsed,
                                                   TMDBSearchResult candidate) = 0;
};

// The match corrections seen as a correction source. The corrections must outlive it.
class CorrectionsSource final : public MatchCorrectionSource
{
public:
    explicit CorrectionsSource(MatchCorrections &corrections)
        : m_corrections(corrections)
    { }

    QCoro::Task<RenamerResult> rematch(RenamerResult earlier, TMDBSearchResult candidate) override
    {
        return m_corrections.rematch(std::move(earlier), std::move(candidate));
    }
    QCoro::Task<RenamerResult> manualMatch(QUrl fileURL, QUrl scopeURL, ParsedInfo parsed,
                                           TMDBSearchResult candidate) override
    {
        return m_corrections.manualMatch(std::move(fileURL), std::move(scopeURL), std::move(parsed),
                                         std::move(candidate));
    }

private:
    MatchCorrections &m_corrections;
};

} // namespace kivora
