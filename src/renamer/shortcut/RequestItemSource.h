#pragma once

#include "core/models/WatchlistItem.h"

#include <QList>

namespace kivora {

// The household's request list as the request-list service holds it at this moment.
class RequestItemSource
{
public:
    virtual ~RequestItemSource() = default;

    virtual QList<WatchlistItem> requestItems() const = 0;
};

} // namespace kivora
