// Party actors in a scene of area 2: a small map, the area's cast scripts and party move scripts
// in one area-data buffer (so move-script offsets resolve as in a loaded area), exits on every
// cell or none, and a model whose animations each last one frame.
//
//   PartySceneKit kit;
//   kit.install(FieldMapBuilder(10, 10));
//   kit.scripts({{0x01, 0, 0}}, {{0x2A, 0xEF}});   // cast scripts, party move scripts
//   PartyActor& p = kit.member(0, 3, 3, 3, 1);    // slot, x, z (cells), facing, character id
//   kit.run(0);                                   // one frame of party mode 2
//   kit.uninstall();
#pragma once

#include <cstdint>
#include <vector>

#include "field/map/area_record.h"
#include "field/party/party_actor.h"
#include "support/kits/field_kit.h"

struct PartySceneKit {
    static constexpr uint16_t AREA = 2;

    // Saves what it replaces, opens the map and resets the party, the flags and the doubles.
    void install(const FieldMapBuilder& map);
    void uninstall();
    void scripts(const std::vector<KitBytes>& cast, const std::vector<KitBytes>& party_moves);
    // Every cell of the map an exit to area 7, or none.
    void exits(bool everywhere);
    // Party actor `slot`, active in party mode 1, carrying the record of `character_id`;
    // it becomes the current object.
    PartyActor& member(int slot, double x, double z, uint8_t facing, uint8_t character_id);
    // One frame of party mode 2 for party actor `slot`.
    void run(int slot);
    // Frames until the member is back in mode 1; the frames run, or -1 past `limit`.
    int run_until_mode1(int slot, int limit = 200);
    // The area-data offset of party move script `index`.
    uint32_t move_offset(int index) const;

    AreaRecord record{};
    std::vector<uint8_t> data;
    std::vector<AreaScript> cast;
    std::vector<AreaScript> moves;
    std::vector<AreaExitRecord> exit_rows;

private:
    const AreaRecord* saved_record_ = nullptr;
    const uint8_t* saved_data_ = nullptr;
    uint32_t saved_size_ = 0;
    uint16_t saved_area_ = 0;
};
