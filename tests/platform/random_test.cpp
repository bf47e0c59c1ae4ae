/*
 * Checks that a reset restarts one fixed sequence and that answers stay within 0 and
 * PLAT_RAND_MAX; the state is shared, so each test resets it first.
 */
#include "platform/random.h"

#include <gtest/gtest.h>

TEST(Random, FirstAnswersFromTheUnseededState) {
    plat_rand_reset();
    const int expect[] = {41, 18467, 6334, 26500, 19169};
    for (int e : expect) EXPECT_EQ(plat_rand(), e);
}

TEST(Random, ResetStartsTheSequenceAgainAndAnswersStayInRange) {
    plat_rand_reset();
    int first = plat_rand();
    for (int i = 0; i < 10000; ++i) {
        int r = plat_rand();
        ASSERT_GE(r, 0);
        ASSERT_LE(r, PLAT_RAND_MAX);
    }
    plat_rand_reset();
    EXPECT_EQ(plat_rand(), first);
}
