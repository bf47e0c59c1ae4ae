/*
 * Checks that dispatch calls the table entry a number selects, passing `v` by reference, and runs
 * nothing for an empty entry or a number past the end.
 */
#include "platform/dispatch.h"

#include <gtest/gtest.h>

namespace {
int g_ran = -1;
void st0(int& v) { g_ran = 0; v += 1; }
void st1(int& v) { g_ran = 1; v += 10; }
using Fn = void (*)(int&);
const Fn k_table[] = {st0, st1, nullptr};
}  // namespace

TEST(Dispatch, RunsTheHandlerAndIgnoresBytesOutOfRangeOrEmpty) {
    int v = 0;
    dispatch(k_table, 1, v);
    EXPECT_EQ(g_ran, 1);
    EXPECT_EQ(v, 10);
    // No handler stores -1, so a stray call would show.
    g_ran = -1;
    dispatch(k_table, 2, v);    // empty entry
    dispatch(k_table, 200, v);  // past the table
    EXPECT_EQ(g_ran, -1);
    EXPECT_EQ(v, 10);
}
