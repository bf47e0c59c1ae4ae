// What video memory tells the texture cache, seen through the real cache: every page holds a
// planted 4-bit slot and an 8-bit slot that reaches into the next page.
#pragma once

#include <string>
#include <vector>

struct PageCall {
    std::string kind;  // "page" (the page's own slots) or "wide" (its wide slots only)
    int page;
    int mode;
    bool operator==(const PageCall&) const = default;
};

// Empties the caches and the draw environment, then plants the two slots in every page.
void video_doubles_reset();
// The invalidations the planted slots show since the reset, by page. A "page" call hides a
// "wide" call of the same page.
std::vector<PageCall> page_calls_seen();
// The same view of a list of calls.
std::vector<PageCall> page_calls_canonical(std::vector<PageCall> calls);
