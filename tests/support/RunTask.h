#pragma once

#include "support/TaskProbe.h"

#include <QCoroTask>
#include <QEventLoop>
#include <QTimer>

#include <chrono>
#include <optional>
#include <stdexcept>
#include <string>

namespace kivora::test {

// Thrown by runTask when the task is still running at its time limit.
class TaskTimedOut : public std::runtime_error
{
public:
    explicit TaskTimedOut(std::chrono::milliseconds limit)
        : std::runtime_error("task did not finish within " + std::to_string(limit.count()) + " ms")
    { }
};

// Runs `task` in a nested event loop until it finishes, then returns its value or rethrows its
// exception, so QVERIFY_THROWS_EXCEPTION and try/catch work on it. Unlike QCoro::waitFor, which
// waits forever on a task that throws or never ends, this gives up after `limit` and throws
// TaskTimedOut: a hung request fails the test instead of hanging the run. The default limit only
// guards against a hang; it is generous because a loaded machine running every sanitized test at
// once can take seconds over a local exchange.
template<typename T>
T runTask(QCoro::Task<T> task, std::chrono::milliseconds limit = std::chrono::seconds(30))
{
    // Shared with the watcher, which outlives this call when the limit is hit.
    const auto probe = test::start(std::move(task));
    if (!probe->done) {
        QEventLoop loop;
        probe->onDone = [&loop] {
            loop.quit();
        };
        QTimer::singleShot(limit, &loop, &QEventLoop::quit);
        loop.exec();
        probe->onDone = nullptr;
    }
    if (!probe->done)
        throw TaskTimedOut(limit);
    if (probe->error)
        std::rethrow_exception(probe->error);
    if constexpr (!std::is_void_v<T>)
        return std::move(*probe->value);
}

// Runs `task` as runTask() does and gives the E it failed with, or nothing when it succeeded.
// Any other exception passes through and fails the test.
template<typename E, typename T>
std::optional<E> failureOf(QCoro::Task<T> task)
{
    try {
        runTask(std::move(task));
    } catch (const E &error) {
        return error;
    }
    return std::nullopt;
}

} // namespace kivora::test
