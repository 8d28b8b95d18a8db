// The marks of the first queries a thread is making: a nested query of the same log is told
// apart, other logs and other threads are not, and the marks are bounded.

#include "core/logging/FirstQueryMarks.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

using namespace ZIR::Internal;

TEST(FirstQueryMarks, FirstQueriesInProgress) {
    {
        const FirstQueryScope outer(5);
        EXPECT_TRUE(outer.entered());
        {
            const FirstQueryScope same(5); // inside the first query of 5: told apart
            EXPECT_FALSE(same.entered());
            const FirstQueryScope other(6);
            EXPECT_TRUE(other.entered());
        }
        bool elsewhere = false;
        std::thread([&] { elsewhere = FirstQueryScope(5).entered(); }).join();
        EXPECT_TRUE(elsewhere); // another thread's first queries are its own
    }
    EXPECT_TRUE(FirstQueryScope(5).entered()); // over: 5 can be queried afresh
    // At most kDepth at once.
    std::vector<std::unique_ptr<FirstQueryScope>> nested;
    for (unsigned i = 0; i < FirstQueryScope::kDepth; ++i) {
        nested.push_back(std::make_unique<FirstQueryScope>(100 + i));
        EXPECT_TRUE(nested.back()->entered()) << i;
    }
    EXPECT_FALSE(FirstQueryScope(200).entered());
    nested.pop_back();
    EXPECT_TRUE(FirstQueryScope(200).entered());
}
