#include "renamer/processing/PlexItems.h"

using namespace Qt::Literals::StringLiterals;

namespace kivora {

QString PlexMatchOutcome::logText() const
{
    switch (kind) {
    case Kind::corrected:
        return u"corrected(guid: \"%1\")"_s.arg(detail);
    case Kind::refused:
        return u"refused(\"%1\")"_s.arg(detail);
    case Kind::unverified:
        return u"unverified(guid: \"%1\")"_s.arg(detail);
    case Kind::alreadyCorrect:
        return u"alreadyCorrect"_s;
    case Kind::unreachable:
        return u"unreachable"_s;
    }
    return {};
}

std::optional<QString> PlexMatchOutcome::householdMessage(const QString &title,
                                                          const PlexMatchOutcome &outcome)
{
    switch (outcome.kind) {
    case Kind::corrected:
        return u"Plex had matched %1 to a different title. Kivora matched it to the right one."_s
            .arg(title);
    case Kind::refused:
    case Kind::unverified:
        return u"Plex matched %1 to a different title and Kivora could not correct it. Use Fix "
               u"Match in Plex."_s.arg(title);
    case Kind::alreadyCorrect:
    case Kind::unreachable:
        break;
    }
    return std::nullopt;
}

} // namespace kivora
