#pragma once

#include <QString>

#include <optional>

namespace kivora {

// One candidate series (identified by its id) offered when a title needs to be picked.
struct SeriesCandidate
{
    qint64 id = 0;
    QString name;
    std::optional<QString> firstAirDate;

    bool operator==(const SeriesCandidate &) const = default;
};

} // namespace kivora
