#include "TestSupport.h"

#include <gtest/gtest.h>

#include <unistd.h>

// The bound of a child is the processor time it runs, so that a verdict never depends on how busy the machine is:
// a child that waits past its bound without running is not stopped, one that keeps running past it is.
TEST(BoundedChild, IsHeldToTheProcessorTimeItRunsNotToTheClock)
{
    EXPECT_EQ(pt::test::runInBoundedChild(qint64(64) << 20, 1, [] {
        ::sleep(2);
        return 0;
    }), 0);
    EXPECT_EQ(pt::test::runInBoundedChild(qint64(64) << 20, 1, [] {
        volatile unsigned long spin = 0;
        for (;;)
            spin = spin + 1;
        return 0;
    }), pt::test::OutOfCpuTime);
}
