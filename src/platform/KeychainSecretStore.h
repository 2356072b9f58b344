#pragma once

#include "platform/SecretStore.h"

namespace kivora::platform {

// The system's secret store through qtkeychain: the Secret Service (GNOME Keyring, KWallet) on
// Linux, the Keychain on macOS. qtkeychain's plaintext fallback is never switched on, so when no
// secret service answers (as on a headless machine) every call ends with Unavailable and nothing is
// written anywhere else.
//
// qtkeychain offers only "write" (create or replace), so add() and update() read first to tell an
// existing item from a missing one; two processes changing the same item at the same instant can
// both pass that check. Calls must be made on a thread with an event loop and resume there.
class KeychainSecretStore final : public SecretStore
{
public:
    QCoro::Task<ReadResult> read(QString service, QString account) override;
    QCoro::Task<Result> add(QString service, QString account, QByteArray secret) override;
    QCoro::Task<Result> update(QString service, QString account, QByteArray secret) override;
    QCoro::Task<Result> remove(QString service, QString account) override;
};

} // namespace kivora::platform
