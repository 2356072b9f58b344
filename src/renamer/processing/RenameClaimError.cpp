#include "renamer/processing/RenameClaimError.h"

#include <QFileInfo>

using namespace Qt::Literals::StringLiterals;

namespace kivora {

namespace {

QString holderName(RenameSource source)
{
    switch (source) {
    case RenameSource::manual:
        return u"renamer window"_s;
    case RenameSource::watcher:
        return u"watcher"_s;
    case RenameSource::reconciler:
        return u"import reconciler"_s;
    }
    return {};
}

} // namespace

RenameClaimError::RenameClaimError(const QString &claimKey, RenameSource holder)
    : m_claimKey(claimKey)
    , m_holder(holder)
    , m_what(errorDescription().toUtf8())
{ }

QString RenameClaimError::errorDescription() const
{
    return u"the %1 is moving a file onto %2 right now"_s.arg(holderName(m_holder),
                                                              QFileInfo(m_claimKey).fileName());
}

} // namespace kivora
