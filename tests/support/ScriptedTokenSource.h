#pragma once

#include "backend/BearerTokenSource.h"

#include <QList>

namespace kivora::test {

// A token manager whose answers the test sets, recording how it was asked. Header only: the
// tests that use it link kivora_backend.
class ScriptedTokenSource final : public BearerTokenSource
{
public:
    // What validToken() answers.
    std::optional<QString> token;
    // What renewedToken() answers; a renewed token also becomes the valid one.
    std::optional<QString> renewed;

    int validTokenCalls = 0;
    // The argument of every renewedToken() call, in order.
    QList<std::optional<QString>> refusedAuthorizations;

    QCoro::Task<std::optional<QString>> validToken() override
    {
        ++validTokenCalls;
        // A copy: g++ 12 moves from a member named in co_return, which would empty it.
        co_return std::optional<QString>(token);
    }

    QCoro::Task<std::optional<QString>>
    renewedToken(std::optional<QString> refusedAuthorization) override
    {
        refusedAuthorizations.append(refusedAuthorization);
        if (renewed)
            token = renewed;
        co_return std::optional<QString>(renewed);
    }
};

} // namespace kivora::test
