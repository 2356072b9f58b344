#pragma once

#include "renamer/processing/RenameSource.h"

#include <QByteArray>
#include <QString>

#include <exception>

namespace kivora {

// A rename refused because another caller is moving a file onto the same destination.
class RenameClaimError : public std::exception
{
public:
    enum class Case { destinationBusy };

    // `claimKey` is the destination's path without its extension; `holder` is who moves onto it.
    RenameClaimError(const QString &claimKey, RenameSource holder);

    Case errorCase() const { return Case::destinationBusy; }
    const QString &claimKey() const { return m_claimKey; }
    RenameSource holder() const { return m_holder; }

    // "the watcher is moving a file onto Film (2020) right now": the name without extension,
    // since a file of any extension at that name counts.
    QString errorDescription() const;
    const char *what() const noexcept override { return m_what.constData(); }

private:
    QString m_claimKey;
    RenameSource m_holder;
    QByteArray m_what;
};

} // namespace kivora
