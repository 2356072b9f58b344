#pragma once

#include <coroutine>
#include <optional>
#include <utility>
#include <vector>

namespace kivora {

// One result that any number of coroutines on the same thread can wait for: the work that
// produces it runs once and everyone who arrived meanwhile gets its answer. A QCoro::Task can
// only be awaited once, which is why this exists.
//
// Keep it in a std::shared_ptr that each waiter copies into its own frame before awaiting, so it
// outlives whoever started the work. set() resumes the waiters one after the other, inside the
// call, in the order they arrived; each runs until its next suspension before the next one starts.
// Not thread-safe: create, wait and set on one thread.
template<typename T>
class SharedResult
{
public:
    SharedResult() = default;
    SharedResult(const SharedResult &) = delete;
    SharedResult &operator=(const SharedResult &) = delete;

    [[nodiscard]] bool isReady() const { return m_value.has_value(); }

    // Stores the result and resumes everyone waiting. Later calls are ignored: the first answer
    // is the one every waiter has already seen.
    void set(T value)
    {
        if (m_value)
            return;
        m_value.emplace(std::move(value));
        const std::vector<std::coroutine_handle<>> waiters = std::exchange(m_waiters, {});
        for (const std::coroutine_handle<> waiter : waiters)
            waiter.resume();
    }

    // co_await result->wait(): the value, at once when it is already there.
    class Awaiter
    {
    public:
        // Not an aggregate: g++ 12 destroys an aggregate temporary of a co_await twice.
        explicit Awaiter(SharedResult *result)
            : m_result(result)
        { }

        bool await_ready() const noexcept { return m_result->m_value.has_value(); }
        void await_suspend(std::coroutine_handle<> handle)
        {
            m_result->m_waiters.push_back(handle);
        }
        T await_resume() const { return *m_result->m_value; }

    private:
        SharedResult *m_result;
    };

    [[nodiscard]] Awaiter wait() { return Awaiter(this); }

private:
    std::optional<T> m_value;
    std::vector<std::coroutine_handle<>> m_waiters;
};

} // namespace kivora
