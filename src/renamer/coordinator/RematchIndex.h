#pragma once

namespace kivora {

// The row whose re-match sheet is open, by its index in the results list.
struct RematchIndex
{
    int id = 0;

    bool operator==(const RematchIndex &) const = default;
};

} // namespace kivora
