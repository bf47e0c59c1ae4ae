// Recording doubles of the texture cache, glyph caches and packet library calls the video
// memory and the graphics device make.
#pragma once

#include <string>
#include <vector>

struct PageCall {
    std::string kind;  // "page" or "wide"
    int page;
    int mode;
    bool operator==(const PageCall&) const = default;
};

extern std::vector<PageCall> g_page_calls;
extern std::vector<std::string> g_cache_calls;  // reset and release calls in order

void video_doubles_reset();
