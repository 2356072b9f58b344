#include "core/models/ArrApiModels.h"

#include <QHashFunctions>

namespace kivora {

size_t qHash(const QualityProfile &profile, size_t seed) noexcept
{
    return qHashMulti(seed, profile.id, profile.name);
}

size_t qHash(const LanguageProfile &profile, size_t seed) noexcept
{
    return qHashMulti(seed, profile.id, profile.name);
}

size_t qHash(const RootFolder &folder, size_t seed) noexcept
{
    return qHashMulti(seed, folder.id, folder.path, folder.freeSpace.has_value(),
                      folder.freeSpace.value_or(0));
}

} // namespace kivora
