// The community over saved bytes: the catch-up on entry (with the member actors' rebuild), the
// per-battle tick, then frames of the community menu and of the record screen with pads from
// the input. A save may hold any bytes in the community's records.
#include <cstring>

#include "core/data/game_state.h"
#include "core/data/area_state.h"
#include "core/data/mode_state.h"
#include "events/global_events.h"
#include "extras/community/commu_menu.h"
#include "extras/community/commu_screens.h"
#include "extras/community/community.h"
#include "extras/extras.h"
#include "menus/menu_input.h"
#include "platform/input.h"
#include "platform/random.h"
#include "support/doubles/text_doubles.h"

namespace {

constexpr size_t k_state_bytes = 876;  // the laid-out part of CommuState
struct Header {
    uint8_t battles[4];
    uint8_t area;        // 175 + area % 11
    uint8_t from;        // 0: the same area again
    uint8_t rand[4];
    uint8_t module;
    uint8_t menu[sizeof(CommuMenuState)];
    uint8_t work[6];
    uint8_t page;
    uint8_t logs[3];     // counts the record screen reads
};
constexpr int k_frames = 24;

uint32_t word(const uint8_t* b) { return b[0] | b[1] << 8 | b[2] << 16 | static_cast<uint32_t>(b[3]) << 24; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < k_state_bytes + sizeof(Header)) return 0;
    std::memset(&g_game_state, 0, sizeof g_game_state);
    std::memcpy(&g_commu_state, data, k_state_bytes);
    Header h;
    std::memcpy(&h, data + k_state_bytes, sizeof h);
    const uint8_t* pads = data + k_state_bytes + sizeof h;
    const size_t pad_count = size - k_state_bytes - sizeof h;

    g_battle_count = word(h.battles);
    g_area_number = static_cast<uint16_t>(COMMU_FIRST_AREA + h.area % 11);
    g_prev_area = h.from ? static_cast<uint16_t>(h.from) : g_area_number;
    g_rand_state = word(h.rand);
    g_event_module = static_cast<int8_t>(h.module % 20);
    g_button_map[MENU_BUTTON_CONFIRM] = 0x20;
    g_button_map[MENU_BUTTON_CANCEL] = 0x40;
    g_commu_talk_object = nullptr;

    mini_commu_update_on_entry();
    for (int i = 0; i < 3; ++i) mini_commu_entry_tick();
    mini_roll_community_stock();

    const auto pad = [&](int i) -> uint16_t {
        if (pad_count == 0) return 0;
        const size_t k = static_cast<size_t>(2 * i) % pad_count;
        return static_cast<uint16_t>(pads[k] | (k + 1 < pad_count ? pads[k + 1] << 8 : 0));
    };
    const auto frames = [&](void (*routine)(), int first) {
        for (int i = 0; i < k_frames; ++i) {
            g_pad1.previous = g_pad1.now;
            g_pad1.now = pad(first + i);
            g_pad1.pressed = static_cast<uint16_t>((g_pad1.previous ^ g_pad1.now) & g_pad1.now);
            text_frame_begin();
            g_mode_request = 0;
            routine();
        }
    };

    // The menu from its screen state, with its bytes as left over from anything.
    g_event_routine = 14;
    g_event_routine_state = 3;
    g_event_routine_param = h.page;
    std::memcpy(&g_commu_menu, h.menu, sizeof g_commu_menu);
    std::memcpy(g_commu_work, h.work, sizeof g_commu_work);
    frames(mini_commu_menu_routine, 0);

    // The records with log counts the catch-up did not write.
    g_commu_leave_count = h.logs[0];
    g_commu_join_count = h.logs[1];
    g_commu_event_count = h.logs[2];
    g_event_routine = 26;
    g_event_routine_state = 2;
    std::memcpy(g_commu_work, h.work, sizeof g_commu_work);
    std::memcpy(&g_commu_record_screen, h.menu, sizeof g_commu_record_screen);
    frames(mini_commu_records_routine, k_frames);
    return 0;
}
