#pragma once

#include "renamer/RenamerResult.h"

#include <QQueue>
#include <QUrl>
#include <qcoro/qcorotask.h>

#include <coroutine>
#include <exception>
#include <memory>
#include <optional>

namespace kivora {

// One file's answer in a batch: its URL exactly as it was handed in, and either its result or
// the error that ended its identification.
struct RenamerBatchElement
{
    QUrl fileURL;
    std::optional<RenamerResult> result;
    std::exception_ptr error; // set when result is not

    bool succeeded() const { return result.has_value(); }
};

// The text a failure shows the user: a renamer, TMDB or AI error's own description, else the
// exception's message.
QString describeRenamerFailure(const std::exception_ptr &error);

// The answers of one batch, in the order the batch produces them. The batch writes into an
// unbounded buffer from the moment it starts, whether or not anyone reads; the reader takes
// elements with next(). Dropping the stream does not stop the batch: what it still produces is
// thrown away. Main thread only.
class RenamerBatchStream
{
    struct Channel;

public:
    // The batch's end of the stream.
    class Writer
    {
    public:
        void push(RenamerBatchElement element) const;
        // After the last element; next() then answers nothing once the buffer is read.
        void finish() const;

    private:
        friend class RenamerBatchStream;
        explicit Writer(std::weak_ptr<Channel> channel)
            : m_channel(std::move(channel))
        { }
        std::weak_ptr<Channel> m_channel;
    };

    RenamerBatchStream();

    Writer writer() const { return Writer(m_channel); }

    // The next element, waiting for the batch when none is buffered; nothing once the batch
    // has finished and every element was read. One reader at a time.
    QCoro::Task<std::optional<RenamerBatchElement>> next();
    // Elements produced and not read yet.
    qsizetype buffered() const;
    // The batch has delivered its last element (some may still be buffered).
    bool isFinished() const;

private:
    std::shared_ptr<Channel> m_channel;
};

} // namespace kivora
