#pragma once

#include "core/models/WatchlistItem.h"
#include "platform/CancellationToken.h"

#include <QString>
#include <QUuid>
#include <qcoro/qcorotask.h>

namespace kivora {

// What the settings store needs of the backend to keep the household's copy of the request list
// in step with changes made through the store. The backend's watchlist client implements it and
// the application hands it to the store. Called on the main thread.
class WatchlistServerSync
{
public:
    virtual ~WatchlistServerSync() = default;

    // Both end quietly or by throwing platform::HttpError cancelled once `cancellation` fires.
    // Stores `item` on the backend, replacing the one with its id. Throws on failure.
    virtual QCoro::Task<> save(WatchlistItem item, platform::CancellationToken cancellation) = 0;
    // Removes the request with `id` from the backend. Throws on failure.
    virtual QCoro::Task<> deleteItem(QUuid id, platform::CancellationToken cancellation) = 0;
    // The user id this device's member makes requests under; empty while none is known.
    virtual QString memberUserId() const = 0;
};

} // namespace kivora
