#pragma once

#include <QString>

namespace kivora {

// Who the backend takes the current household member to be: the id records are stored and read
// under. The household manager answers it; until there is one, this device's identity does.
class CurrentHouseholdMember
{
public:
    virtual ~CurrentHouseholdMember() = default;
    // The account id, else the cloud user id, else the device id; empty when none is known yet.
    [[nodiscard]] virtual QString currentUserId() const = 0;
};

} // namespace kivora
