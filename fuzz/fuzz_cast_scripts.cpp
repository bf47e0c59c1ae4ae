// Cast scripts and party move scripts over arbitrary bytes. The input is a control byte (party
// size 1-3 in bits 0-1, the state the party starts in when the cast script does not apply in
// bits 4-7), the character ids of the three members, then scripts, each a length byte and its
// bytes: cast script 0 first, then up to four party move scripts. Every script lies in a
// buffer of exactly its length, so a read past its end is caught. The cast script runs, then
// party mode 2 runs 96 frames on a small map with ice, a pit, a ledge and a wall, with the pad
// and the message request changing from the input's bytes.
#include <cstring>
#include <memory>
#include <vector>

#include "core/data/game_state.h"
#include "core/data/mode_state.h"
#include "core/party/characters.h"
#include "field/field.h"
#include "field/party/party.h"
#include "field/party/party_actor.h"
#include "support/kits/party_scene_kit.h"

namespace {

FieldMapBuilder scene_map() {
    FieldMapBuilder m(10, 10);
    for (int x = 0; x < 10; x++) {
        m.attribute(x, 6, 0xD0);
        for (int z = 0; z < 4; z++) m.flat(x, z, 8);
    }
    m.attribute(7, 5, 0xA4).attribute(2, 5, 0x10).attribute(4, 5, 0x89).corners(5, 7, 4, 4, 0, 0);
    return m;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4 || size > 4096) return 0;
    static PartySceneKit kit;
    kit.install(scene_map());
    kit.exits((data[0] & 4) != 0);

    // Each script on the heap at its exact length.
    std::vector<std::unique_ptr<uint8_t[]>> owned;
    std::vector<AreaScript> cast, moves;
    size_t at = 4;
    for (int n = 0; n < 5 && at < size; n++) {
        const size_t length = std::min<size_t>(data[at++], size - at);
        owned.emplace_back(new uint8_t[length ? length : 1]);
        std::memcpy(owned.back().get(), data + at, length);
        at += length;
        (n == 0 ? cast : moves).push_back({owned.back().get(), static_cast<uint32_t>(length)});
    }
    kit.record.cast_scripts = cast.empty() ? nullptr : cast.data();
    kit.record.cast_script_count = static_cast<uint16_t>(cast.size());
    kit.record.party_move_scripts = moves.empty() ? nullptr : moves.data();
    kit.record.party_move_script_count = static_cast<uint16_t>(moves.size());

    const int members = (data[0] & 3) % 3 + 1;
    g_party_count = static_cast<uint8_t>(members);
    for (int i = 0; i < members; i++) {
        kit.member(i, 3 + i, 5, static_cast<uint8_t>(data[1 + i] >> 4), data[1 + i] & 7);
        g_party_members[i] = g_party_actors[i].character.character_id;
    }
    if (fld_run_cast_script(0)) {
        const AreaScript first = moves.empty() ? AreaScript{nullptr, 0} : moves[0];
        const uint32_t offset =
            first.bytes ? static_cast<uint32_t>(reinterpret_cast<uintptr_t>(first.bytes) - reinterpret_cast<uintptr_t>(g_area_data)) : 0;
        for (int i = 0; i < members; i++) {
            PartyActor& p = g_party_actors[i];
            p.head.mode = 2;
            p.head.state = static_cast<uint8_t>((data[0] >> 4) % 9);
            p.head.sub_state = data[1 + i] & 3;
            p.head.parameter = data[1 + i] & 3;
            p.move_script = offset;
        }
    }
    for (int frame = 0; frame < 96; frame++) {
        const uint8_t b = data[frame % size];
        g_leader_input = static_cast<uint16_t>(b << 8);
        g_mode_request = (b & 0x0C) == 0x0C ? REQUEST_MESSAGE : 0;
        for (int i = 0; i < members; i++)
            if (g_party_actors[i].head.mode == 2) kit.run(i);
    }
    kit.uninstall();
    return 0;
}
