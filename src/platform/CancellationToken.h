#pragma once

#include <functional>
#include <memory>
#include <stop_token>

namespace kivora::platform {

class CancellationToken;

// Registration of a callback on a token; the callback is dropped when this object is destroyed.
class CancellationSubscription
{
public:
    CancellationSubscription() = default;

private:
    friend class CancellationToken;
    explicit CancellationSubscription(std::unique_ptr<std::stop_callback<std::function<void()>>> cb)
        : m_callback(std::move(cb))
    { }
    std::unique_ptr<std::stop_callback<std::function<void()>>> m_callback;
};

// Coroutines cannot be cancelled from outside, so long-running work takes a token and checks it
// after every suspension; sleeps and network requests subscribe to it so they end early.
// A default-constructed token is never cancelled. Safe to use from any thread.
class CancellationToken
{
public:
    CancellationToken() = default;

    [[nodiscard]] bool isCancelled() const { return m_token.stop_requested(); }
    [[nodiscard]] bool canBeCancelled() const { return m_token.stop_possible(); }

    // Runs `callback` once when the token is cancelled: at once (on this thread) when it already
    // is, otherwise on the thread that calls cancel(). Keep the subscription alive for as long as
    // the callback may run.
    [[nodiscard]] CancellationSubscription onCancelled(std::function<void()> callback) const
    {
        if (!m_token.stop_possible())
            return {};
        return CancellationSubscription(std::make_unique<std::stop_callback<std::function<void()>>>(
            m_token, std::move(callback)));
    }

private:
    friend class CancellationSource;
    explicit CancellationToken(std::stop_token token)
        : m_token(std::move(token))
    { }
    std::stop_token m_token;
};

class CancellationSource
{
public:
    CancellationSource() = default;

    [[nodiscard]] CancellationToken token() const
    {
        return CancellationToken(m_source.get_token());
    }
    [[nodiscard]] bool isCancelled() const { return m_source.stop_requested(); }
    void cancel() { m_source.request_stop(); }

private:
    std::stop_source m_source;
};

} // namespace kivora::platform
