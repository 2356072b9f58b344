#pragma once

#include <QString>
#include <qcoro/qcorotask.h>

#include <optional>

namespace kivora {

// What the backend clients need of the account token manager: the bearer token for the next
// request, and a fresh one after the backend refused a token. AuthTokenManager implements it;
// tests hand the clients a scripted one. Tokens are given without the "Bearer " prefix.
class BearerTokenSource
{
public:
    virtual ~BearerTokenSource() = default;

    // A token the backend should accept for the next request, or none when none can be had
    // (backend unreachable, exchange refused or backing off). Never throws.
    virtual QCoro::Task<std::optional<QString>> validToken() = 0;

    // Called once after the backend refused a bearer request. `refusedAuthorization` is that
    // request's whole "Authorization" value ("Bearer " and the token), or none when it had none.
    // Answers a token other than the refused one, or none when no fresh token can be had.
    // Never throws.
    virtual QCoro::Task<std::optional<QString>>
    renewedToken(std::optional<QString> refusedAuthorization) = 0;
};

} // namespace kivora
