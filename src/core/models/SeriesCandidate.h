#pragma once

#include <QString>

#include <optional>

namespace kivora {

// One candidate series, identified by its id; equal when all three fields are.
struct SeriesCandidate
{
    qint64 id = 0;
    QString name;
    std::optional<QString> firstAirDate;

    bool operator==(const SeriesCandidate &) const = default;
};

} // namespace kivora
