// What the tests of the spell modules share: the ability bench with two members and two enemies
// under a camera looking straight down, and this frame's packets as records (the layers in
// drawing order, then the map-row lists) for the checks that read fields.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "battle/flow/battle_state.h"
#include "battle/flow/battle_tasks.h"
#include "battle/rules/effect_start.h"
#include "core/data/data_files.h"
#include "field/actors/view.h"
#include "platform/geometry.h"
#include "platform/packets.h"
#include "support/kits/ability_bench.h"

namespace magic {

struct Packet {
    int layer;  // -1 for a map-row packet
    int row;    // -1 for a layer packet
    const PrimPacket* p;
    uint8_t kind() const { return p->code & PRIM_KIND_MASK; }
    bool semi() const { return (p->code & PRIM_CODE_SEMI) != 0; }
    template <typename T>
    const T& as() const {
        return *reinterpret_cast<const T*>(p);
    }
    uint16_t mode_word() const { return plat_draw_mode_texture_page(reinterpret_cast<const PrimDrawMode*>(p)); }
};

// The packets of the frame just run.
inline std::vector<Packet> frame_packets() {
    std::vector<Packet> out;
    OtWalk walk;
    plat_walk_begin(&walk, &g_cur_frame->ot);
    while (const PrimPacket* p = plat_walk_next(&walk))
        if (plat_prim_size(p->code) != 0) out.push_back({walk.layer, -1, p});
    for (int row = 0; row < MAP_ROWS; row++) {
        PacketChain& list = g_row_lists[g_frame_index & 1][row][ROW_LIST_PRIMS];
        const uint32_t* word = &list.head;
        for (int guard = 0; word != list.tail && guard < 4096; guard++) {
            auto* p = static_cast<const PrimPacket*>(plat_link_target(*word));
            out.push_back({-1, row, p});
            word = &p->link;
        }
    }
    return out;
}

inline std::vector<Packet> of_kind(const std::vector<Packet>& all, uint8_t kind) {
    std::vector<Packet> out;
    for (const Packet& p : all)
        if (p.kind() == kind) out.push_back(p);
    return out;
}

// The bench with member 0 and 1 and enemy slots 0 and 1 (ids 3 and 4) present, looking down on
// the middle of them.
struct Bench : AbilityBench {
    Bench() {
        member(0, 0);
        member(1, 1);
        enemy(0);
        enemy(1);
        g_view_target_x = 6 * 0x10000;
        g_view_target_z = 9 * 0x10000;
        look_down_at(6, 9);
    }
    // The launcher in use, or null.
    BattleTask* launcher() const {
        for (BattleTask& t : g_battle_tasks)
            if ((t.head.flags & OBJ_ACTIVE) && task_category(t.head) == TASK_LAUNCHER) return &t;
        return nullptr;
    }
    int launcher_state() const {
        const BattleTask* t = launcher();
        return t ? task_state(const_cast<ObjectHead&>(t->head)) : -1;
    }
    // The first frame of the trace line containing `text`, or -1.
    int frame_of(const std::string& text) const {
        for (const std::string& l : trace)
            if (l.find(text) != std::string::npos) return std::stoi(l.substr(1));
        return -1;
    }
};

}  // namespace magic
