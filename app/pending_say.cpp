/*
 * Names an unbuilt routine on stderr and flushes at once.
 */
#include <cstdio>

#include "app/pending.h"

void app_pending_say(const char* name) {
    std::fprintf(stderr, "tarn: not built yet: %s\n", name);
    std::fflush(stderr);
}
