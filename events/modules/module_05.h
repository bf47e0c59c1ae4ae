// What the two files of story module 5 share: the pairing scenes 16 to 22
// (module_05_pairs.cpp), which the state table in module_05.cpp names, and the small operations
// both halves use.
#pragma once

#include <cstdint>

#include "events/modules/chapter_steps.h"
#include "events/scene_toolkit.h"

namespace module05 {

using namespace chapter;

void scene_16();
void scene_17();
void scene_18();
void scene_19();
void scene_20();
void scene_21();
void scene_22();

// CharacterRecord r's presence bit set or cleared.
void present(uint8_t r);
void absent(uint8_t r);
// The four scratch bytes cleared; s1 to s3 only.
void clear_scratch();
void clear_s1_to_s3();
// Unlocks, clears s1 to s3 and ends the scene.
void finish_clearing_s1_to_s3();
// The message window has finished its text.
bool text_done();
// A scene of one message: shown at sub-step 0, the player free once it has closed.
template <uint16_t Message>
void message_scene() {
    if (g_scene_substep == 0) evt_scene_message(Message, 1);
    else if (g_scene_substep == 1 && !evt_message_open()) evt_finish_scene();
}

}  // namespace module05
