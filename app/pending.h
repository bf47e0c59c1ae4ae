// Stand-ins for calls into subsystems that are not built yet, so that tarn links and runs.
// Each is weak and lives in a library linked after the real ones, so a real definition always
// wins. A stand-in function says so once on standard error the first time it runs, then
// behaves as the neutral value; a stand-in variable is just storage. Each line goes when its
// subsystem lands.
//
// Stand-in functions sit in a section of their own, so the program's symbol table tells which
// of them tarn really links (a real definition takes the name out of that section), however
// they were written. README's "not built yet" list is made from it and checked against it by a
// test (scripts/readme_stand_ins.py).
#pragma once

#define PENDING __attribute__((weak, section(PENDING_SECTION)))
#define PENDING_SECTION "tarn_stand_ins"
// A stand-in variable (data cannot share the functions' section).
#define PENDING_STORAGE __attribute__((weak))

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
