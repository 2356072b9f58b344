#pragma once

namespace kivora {

// The memo of running and finished AI tie-break and title-correction calls that title search
// and scoring share, so two stages asking the same question share one call. The engine only
// ever empties it.
class EdgeCallMemo
{
public:
    virtual ~EdgeCallMemo() = default;

    virtual void removeAllTieBreaks() = 0;
    virtual void removeAllTitles() = 0;
};

} // namespace kivora
