#include "renamer/engine/RenamerBatchStream.h"

#include "backend/OpenAIError.h"
#include "core/models/TMDBError.h"
#include "renamer/RenamerError.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace kivora {

struct RenamerBatchStream::Channel
{
    QQueue<RenamerBatchElement> buffer;
    bool finished = false;
    std::coroutine_handle<> reader; // a reader waiting in next()

    // The reader goes on from the event loop, never inside the batch's own step: whatever it
    // does next (start another batch, drop the stream) cannot run in the middle of a stage.
    void wakeReader(const std::shared_ptr<Channel> &self)
    {
        if (!reader)
            return;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, handle = std::exchange(reader, {})] { handle.resume(); }, Qt::QueuedConnection);
    }

    class Arrival
    {
    public:
        explicit Arrival(Channel *channel)
            : m_channel(channel)
        { }
        bool await_ready() const noexcept
        {
            return !m_channel->buffer.isEmpty() || m_channel->finished;
        }
        void await_suspend(std::coroutine_handle<> handle) { m_channel->reader = handle; }
        void await_resume() const noexcept { }

    private:
        Channel *m_channel;
    };
};

QString describeRenamerFailure(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const RenamerError &renamer) {
        return renamer.errorDescription();
    } catch (const TMDB::TMDBError &tmdb) {
        return tmdb.errorDescription();
    } catch (const OpenAIError &ai) {
        return ai.errorDescription();
    } catch (const std::exception &other) {
        return QString::fromUtf8(other.what());
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
}

void RenamerBatchStream::Writer::push(RenamerBatchElement element) const
{
    const std::shared_ptr<Channel> channel = m_channel.lock();
    if (!channel || channel->finished)
        return;
    channel->buffer.enqueue(std::move(element));
    channel->wakeReader(channel);
}

void RenamerBatchStream::Writer::finish() const
{
    const std::shared_ptr<Channel> channel = m_channel.lock();
    if (!channel || channel->finished)
        return;
    channel->finished = true;
    channel->wakeReader(channel);
}

RenamerBatchStream::RenamerBatchStream()
    : m_channel(std::make_shared<Channel>())
{ }

QCoro::Task<std::optional<RenamerBatchElement>> RenamerBatchStream::next()
{
    // Held by the frame, so a reader left waiting keeps the buffer it waits on.
    const std::shared_ptr<Channel> channel = m_channel;
    co_await Channel::Arrival(channel.get());
    if (channel->buffer.isEmpty())
        co_return std::nullopt;
    co_return channel->buffer.dequeue();
}

qsizetype RenamerBatchStream::buffered() const
{
    return m_channel->buffer.size();
}

bool RenamerBatchStream::isFinished() const
{
    return m_channel->finished;
}

} // namespace kivora
