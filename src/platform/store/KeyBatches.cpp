#include "platform/store/KeyBatches.h"

namespace pt::store {

void KeyBatches::push(const qint64* keys, qsizetype count)
{
    std::vector<qint64> batch(keys, keys + count);
    {
        std::lock_guard lock(mutex_);
        batches_.push_back(std::move(batch));
    }
    ready_.notify_one();
}

void KeyBatches::finish()
{
    // Told under the lock: once the taker has seen the end it may destroy this at once.
    std::lock_guard lock(mutex_);
    finished_ = true;
    ready_.notify_one();
}

std::optional<std::vector<qint64>> KeyBatches::take()
{
    std::unique_lock lock(mutex_);
    ready_.wait(lock, [this] { return finished_ || !batches_.empty(); });
    if (batches_.empty())
        return std::nullopt;
    std::vector<qint64> batch = std::move(batches_.front());
    batches_.pop_front();
    return batch;
}

} // namespace pt::store
