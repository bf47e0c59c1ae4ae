// Stand-ins for calls into subsystems that are not built yet, so that tarn links and runs.
// Each is weak and lives in a library linked after the real ones, so a real definition always
// wins. A stand-in function says so once on standard error the first time it runs, then
// behaves as the neutral value; a stand-in variable is just storage. Each line goes when its
// subsystem lands. README's "not built yet" list is checked against these files by a test.
#pragma once

#define PENDING __attribute__((weak))

// Writes "not built yet: NAME" to standard error the first time NAME is passed.
void app_pending_say(const char* name);

// The first statement of every stand-in function body.
#define PENDING_SAY(name)                       \
    do {                                        \
        static bool said_ = false;              \
        if (!said_) {                           \
            said_ = true;                       \
            app_pending_say(name);              \
        }                                       \
    } while (0)
