#pragma once

#include <QtGlobal>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <vector>

namespace pt::store {

// Primary keys handed from the thread that reads them to the one that makes their objects, a batch at a time and
// in the order read: a long fetch reads the store and makes objects at once instead of one after the other.
class KeyBatches {
public:
    // Reader side: a batch of keys, then finish() once, after which the reader touches nothing of the taker's.
    void push(const qint64* keys, qsizetype count);
    void finish();
    // Taker side: the next batch, waiting for it; none once the reader has finished and every batch was taken.
    std::optional<std::vector<qint64>> take();

private:
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<std::vector<qint64>> batches_;
    bool finished_ = false;
};

} // namespace pt::store
