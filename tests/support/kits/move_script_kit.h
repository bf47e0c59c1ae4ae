// A field actor running move scripts written with the assembler, over the effects kit's flat map
// and an area record of its own (area routines, model points).
#pragma once

#include <cstdint>
#include <vector>

#include "field/map/area_record.h"
#include "field/actors/field_actor.h"
#include "field/script/move_script.h"
#include "support/builders/move_script_assembler.h"

struct MoveScriptKit {
    AreaRecord record{};
    std::vector<AreaRoutine> routines;
    std::vector<AreaModelPoint> points;
    std::vector<uint8_t> bytes;
    MoveScriptState* state = nullptr;

    // Resets the pools, the doubles, the scratch bytes and the flags, and makes field actor 0 the
    // current object: active, facing 0, speed index 3, at the centre of cell (8, 8).
    void reset();
    // Runs the state (field actor 0's unless another is chosen) over `script` from its start.
    void load(const MoveScriptAssembler& script, uint16_t pc = 0);
    // One interpreter call; the answer is written back into the facing as the owners do
    // (255 leaves it).
    uint8_t step();
    uint16_t pc() const { return state->program_counter; }
    // Publishes the record's routines and points as area 0's; the kit's end puts back the record
    // it replaced, so later tests never read a record that is gone.
    void publish();
    ~MoveScriptKit();
    const AreaRecord* replaced = nullptr;
    bool published = false;
};
