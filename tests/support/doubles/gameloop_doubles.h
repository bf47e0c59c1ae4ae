// Recording doubles for what the game thread, the boot sequence and the game loop call in
// subsystems not built yet: the field passes, the story module, effects, menus, extra games,
// area changes and the sub-state modes. Each call appends one line to the log.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

extern std::vector<std::string> g_gameloop_calls;
// When set, the story module's step ends its thread once module 16 has scene step 1, as the
// attract demo does.
extern bool g_gameloop_demo_ends_on_step;
// When set, the effect runner's double also calls this.
extern void (*g_gameloop_effects_hook)();

// The game modes' neighbours: the field's battle steps answer g_gameloop_steps_done (true at
// reset); the marker frame and btl_frame end their mode after that many frames (0: the first).
extern bool g_gameloop_steps_done;
extern int g_gameloop_marker_frames;
extern int g_gameloop_battle_frames;
// The mode-9 game's double ends its game after that many frames; 0 (at reset): it never ends.
extern int g_gameloop_bate_frames;

// Empties the log, clears the controls and the doubles' variables.
void gameloop_doubles_reset();
// How many log lines equal `line`.
int gameloop_count(const std::string& line);

// Threads, packet buffers and frame records back to the start, the doubles reset.
void gameloop_reset_world();
// One frame-loop pass: the threads run and the layers are spliced into this pass's table;
// returns the packet trace of that table.
std::vector<std::string> gameloop_pass();
