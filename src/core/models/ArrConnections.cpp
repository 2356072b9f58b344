#include "core/models/ArrConnections.h"

using namespace Qt::Literals::StringLiterals;

namespace kivora {

bool SonarrConnection::prefersDubbed() const
{
    return animePreference && animePreference->toLower() == u"dubbed"_s;
}

} // namespace kivora
