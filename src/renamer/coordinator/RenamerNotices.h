#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

namespace kivora {

// The user notices the coordinator sends while it works through a batch.
class RenamerNotices
{
public:
    enum class Kind { success, failure };

    virtual ~RenamerNotices() = default;

    // `category` groups the notice's actions; without `sound` the notice is silent.
    virtual QCoro::Task<> sendNotification(QString body, Kind kind, std::optional<QString> category,
                                           bool sound) = 0;
    // `processed` of `total` files of the running batch have their answer.
    virtual QCoro::Task<> processingProgress(int processed, int total) = 0;
};

} // namespace kivora
