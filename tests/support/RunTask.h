#pragma once

#include <QCoroTask>
#include <QEventLoop>
#include <QTimer>

#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <variant>

namespace kivora::test {

// Thrown by runTask when the task is still running at its time limit.
class TaskTimedOut : public std::runtime_error
{
public:
    explicit TaskTimedOut(std::chrono::milliseconds limit)
        : std::runtime_error("task did not finish within " + std::to_string(limit.count()) + " ms")
    { }
};

namespace detail {

template<typename T>
struct TaskState
{
    std::conditional_t<std::is_void_v<T>, std::monostate, std::optional<T>> value;
    std::exception_ptr error;
    bool done = false;
    QEventLoop *loop = nullptr;
};

template<typename T>
QCoro::Task<> watch(QCoro::Task<T> task, std::shared_ptr<TaskState<T>> state)
{
    try {
        if constexpr (std::is_void_v<T>)
            co_await std::move(task);
        else
            state->value.emplace(co_await std::move(task));
    } catch (...) {
        state->error = std::current_exception();
    }
    state->done = true;
    if (state->loop)
        state->loop->quit();
}

} // namespace detail

// Runs `task` in a nested event loop until it finishes, then returns its value or rethrows its
// exception, so QVERIFY_THROWS_EXCEPTION and try/catch work on it. Unlike QCoro::waitFor, which
// waits forever on a task that throws or never ends, this gives up after `limit` and throws
// TaskTimedOut: a hung request fails the test instead of hanging the run.
template<typename T>
T runTask(QCoro::Task<T> task, std::chrono::milliseconds limit = std::chrono::seconds(5))
{
    // Shared with the watcher, which outlives this call when the limit is hit.
    auto state = std::make_shared<detail::TaskState<T>>();
    detail::watch(std::move(task), state);
    if (!state->done) {
        QEventLoop loop;
        state->loop = &loop;
        QTimer::singleShot(limit, &loop, &QEventLoop::quit);
        loop.exec();
        state->loop = nullptr;
    }
    if (!state->done)
        throw TaskTimedOut(limit);
    if (state->error)
        std::rethrow_exception(state->error);
    if constexpr (!std::is_void_v<T>)
        return std::move(*state->value);
}

} // namespace kivora::test
