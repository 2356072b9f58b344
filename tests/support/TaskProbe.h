#pragma once

#include <QCoroTask>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <variant>

namespace kivora::test {

// A task started now and watched while the test does other things (moves a ManualClock, changes
// a fake peer): its value or exception once it ends.
//
//     const auto probe = start(retry.perform(request, 3, u"items"_s));
//     QTRY_COMPARE(clock.pendingSleepers(), 1);
//     clock.advance(2s);
//     QTRY_VERIFY(probe->done);
//     const auto error = errorOf<RetryError>(*probe);
template<typename T>
struct Probe
{
    std::conditional_t<std::is_void_v<T>, std::monostate, std::optional<T>> value;
    std::exception_ptr error;
    bool done = false;
    // Called once the task has ended, after `done` is set.
    std::function<void()> onDone;
};

namespace detail {

template<typename T>
QCoro::Task<> watch(QCoro::Task<T> task, std::shared_ptr<Probe<T>> probe)
{
    try {
        if constexpr (std::is_void_v<T>)
            co_await std::move(task);
        else
            probe->value.emplace(co_await std::move(task));
    } catch (...) {
        probe->error = std::current_exception();
    }
    probe->done = true;
    if (probe->onDone)
        probe->onDone();
}

} // namespace detail

// Starts `task` at once; it runs on as the event loop turns. The probe is shared with the watcher,
// so it stays valid whoever lets go of it first.
template<typename T>
std::shared_ptr<Probe<T>> start(QCoro::Task<T> task)
{
    auto probe = std::make_shared<Probe<T>>();
    detail::watch(std::move(task), probe);
    return probe;
}

// The error a finished probe ended with, as E; nothing when it ended with a value or with an
// exception of another type.
template<class E, class T>
std::optional<E> errorOf(const Probe<T> &probe)
{
    if (!probe.error)
        return std::nullopt;
    try {
        std::rethrow_exception(probe.error);
    } catch (const E &error) {
        return error;
    } catch (...) {
        return std::nullopt;
    }
}

} // namespace kivora::test
