// tarn: the game program.
#include <cstdio>

#include "platform/backend.h"

int main() {
    if (!plat_select_backend(nullptr)) {
        std::fprintf(stderr, "tarn: unknown backend\n");
        return 1;
    }
    std::printf("tarn: %s backend; the game itself is not built yet\n", g_backend->name);
    return 0;
}
