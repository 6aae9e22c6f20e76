#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>

namespace pt::test {

// Shows that a handler read back from an object is the one set on it: the handlers set count their calls, and
// calling what is read back must count exactly one.
class HandlerCalls {
public:
    // The body of a handler set in a test.
    void operator()() { ++count_; }
    // Whether the call reached exactly one counted handler.
    bool once(const std::function<void()>& call)
    {
        const int before = count_;
        call();
        return count_ == before + 1;
    }

private:
    int count_ = 0;
};

// One row of a table of set-then-read checks.
struct RoundTrip {
    const char* name;
    std::function<bool()> holds;
};

inline void expectRoundTrips(std::initializer_list<RoundTrip> rows)
{
    for (const RoundTrip& row : rows)
        EXPECT_TRUE(row.holds()) << row.name;
}

} // namespace pt::test
