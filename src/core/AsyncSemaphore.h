#pragma once

#include "platform/CancellationToken.h"

#include <qcoro/qcorofwd.h>

#include <memory>

namespace kivora {

// Bounds how many asynchronous jobs run at once. A coroutine takes a permit with
// `co_await wait(token)` before its work and gives it back with signal() afterwards; when no
// permit is free it waits, without blocking its thread, behind the coroutines that came before.
//
//   if (!co_await semaphore.wait(token))
//       co_return; // cancelled while waiting: no permit is held, so no signal()
//   ... work ...
//   semaphore.signal();
//
// Any thread may call signal() or cancel a token; a waiter is always resumed on its own thread,
// through that thread's event loop (which must be running). A waiter whose thread has ended is
// never resumed, and a permit handed to it is lost with it. Every other waiter is resumed exactly
// once: whichever of signal() and cancellation takes it from the queue first decides whether it
// gets true or false.
class AsyncSemaphore
{
public:
    explicit AsyncSemaphore(int limit);
    // Coroutines still waiting then are resumed with false.
    ~AsyncSemaphore();
    AsyncSemaphore(const AsyncSemaphore &) = delete;
    AsyncSemaphore &operator=(const AsyncSemaphore &) = delete;

    // True once the caller holds a permit; false when `token` was cancelled before one came
    // (also when it already is cancelled and no permit is free). A free permit is taken even
    // on a cancelled token; the caller checks its token after the wait as after any other.
    QCoro::Task<bool> wait(platform::CancellationToken token = {});
    // Gives a permit back, straight to the first waiter when there is one. A signal beyond the
    // limit is dropped.
    void signal();

    int limit() const;
    int available() const; // free permits now
    int waiting() const; // coroutines in the queue now

private:
    struct State;
    std::shared_ptr<State> m_state; // shared with cancellation callbacks that may outlive us
};

} // namespace kivora
