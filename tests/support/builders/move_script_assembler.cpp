/*
 * Collects script bytes in order and leaves zero placeholders where a jump aims at a mark. Each
 * placeholder has a fixup that names its mark, and bytes() fills them in on a copy once the marks
 * are known, so a mark may be placed before or after its use. Script labels need no fixup, because
 * their number goes straight into the code.
 */
#include "support/builders/move_script_assembler.h"

#include <stdexcept>

MoveScriptAssembler& MoveScriptAssembler::op(uint8_t command, std::initializer_list<uint8_t> operands) {
    code_.push_back(command);
    code_.insert(code_.end(), operands.begin(), operands.end());
    return *this;
}

MoveScriptAssembler& MoveScriptAssembler::mark(const std::string& name) {
    // Placing a name again moves it, also for jumps already written, since names are looked up
    // only in bytes().
    marks_[name] = size();
    return *this;
}

MoveScriptAssembler& MoveScriptAssembler::label(uint8_t n) { return op(0x0A, {n}); }

MoveScriptAssembler& MoveScriptAssembler::jump_label(uint8_t n) { return op(0x01, {0x40, n}); }

void MoveScriptAssembler::word(uint16_t w) {
    code_.push_back(static_cast<uint8_t>(w >> 8));
    code_.push_back(static_cast<uint8_t>(w));
}

MoveScriptAssembler& MoveScriptAssembler::jump_to(const std::string& mark) {
    // Taken before the command byte is added: the offset counts from the command itself, not from
    // its operand.
    const uint32_t from = size();
    code_.push_back(0x01);
    fixups_.push_back({size(), from, mark, true, false});
    word(0);
    return *this;
}

MoveScriptAssembler& MoveScriptAssembler::loop_to(const std::string& mark, uint8_t n) {
    const uint32_t from = size();
    code_.push_back(0x02);
    // The offset has one byte here, so bytes() refuses a distance outside -128 to 127.
    fixups_.push_back({size(), from, mark, true, true});
    code_.push_back(0);
    code_.push_back(n);
    return *this;
}

void MoveScriptAssembler::target(const Target& t, uint32_t from) {
    if (t.is_label) {
        // Bit 0x4000 marks a label: label 5 is written as 0x4005. A mark is written as its
        // absolute position instead.
        word(static_cast<uint16_t>(0x4000 | t.n));
        return;
    }
    fixups_.push_back({size(), from, t.name, false, false});
    word(0);
}

MoveScriptAssembler& MoveScriptAssembler::test(uint8_t command, uint8_t a, uint8_t v, const Target& yes,
                                               const Target& no) {
    const uint32_t from = size();
    op(command, {a, v});
    target(yes, from);
    target(no, from);
    return *this;
}

MoveScriptAssembler& MoveScriptAssembler::step(uint8_t facing, uint8_t count) {
    // Facing 3 with count 2 gives 0x10 + 24 + 2 = 0x2A; both values wrap at 8.
    return op(static_cast<uint8_t>(0x10 + (facing & 7) * 8 + (count & 7)));
}

std::vector<uint8_t> MoveScriptAssembler::bytes() const {
    std::vector<uint8_t> out = code_;
    for (const Fixup& f : fixups_) {
        const auto m = marks_.find(f.name);
        if (m == marks_.end()) throw std::logic_error("move script mark not placed: " + f.name);
        // A jump at 10 to a mark at 4 gives -6, stored high byte first as 0xFF 0xFA.
        const int32_t value = f.relative ? static_cast<int32_t>(m->second) - static_cast<int32_t>(f.from)
                                         : static_cast<int32_t>(m->second);
        if (f.byte) {
            if (value < -128 || value > 127) throw std::logic_error("loop too long: " + f.name);
            out[f.at] = static_cast<uint8_t>(value);
        } else {
            out[f.at] = static_cast<uint8_t>(static_cast<uint16_t>(value) >> 8);
            out[f.at + 1] = static_cast<uint8_t>(value);
        }
    }
    return out;
}
