// Builds move scripts for tests, fuzz seeds and the sample data: commands by byte, script labels
// (command 0x0A) and named marks that jumps and tests can aim at before they are placed.
// Standard library only.
//
//   MoveScriptAssembler s;
//   s.label(1).step(3, 2).loop_to("top", 3).jump_label(1);
//   std::vector<uint8_t> bytes = s.bytes();
#pragma once

#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

class MoveScriptAssembler {
public:
    // A jump target: a script label (resolved by the interpreter) or a mark (a position).
    struct Target {
        static Target label(uint8_t n) { return Target{true, n, {}}; }
        static Target mark(std::string name) { return Target{false, 0, std::move(name)}; }
        bool is_label;
        uint8_t n;
        std::string name;
    };

    // Any command with its operand bytes as they stand.
    MoveScriptAssembler& op(uint8_t command, std::initializer_list<uint8_t> operands = {});
    // A named position (no bytes).
    MoveScriptAssembler& mark(const std::string& name);
    // Command 0x0A n.
    MoveScriptAssembler& label(uint8_t n);
    // 0x01 to script label n, or by the relative offset to a mark.
    MoveScriptAssembler& jump_label(uint8_t n);
    MoveScriptAssembler& jump_to(const std::string& mark);
    // 0x02: loop n more times back (or on) to a mark.
    MoveScriptAssembler& loop_to(const std::string& mark, uint8_t n);
    // 0x04-0x09: first operand a (or variable u), variable v, then the two targets.
    MoveScriptAssembler& test(uint8_t command, uint8_t a, uint8_t v, const Target& yes, const Target& no);
    // 0x10-0x4F: count half-cell steps (0: turn only) in facing 0-7.
    MoveScriptAssembler& step(uint8_t facing, uint8_t count);
    MoveScriptAssembler& pause(uint8_t frames) { return op(static_cast<uint8_t>(0x50 | (frames & 15))); }
    MoveScriptAssembler& halt() { return op(0xFF); }
    // Scratch byte k (0-3): 0xA0 set, 0xA1 wait until equal, 0xA2 increment.
    MoveScriptAssembler& scratch_set(uint8_t k, uint8_t v) { return op(static_cast<uint8_t>(0xA0 | k << 2), {v}); }
    MoveScriptAssembler& scratch_wait(uint8_t k, uint8_t v) { return op(static_cast<uint8_t>(0xA1 | k << 2), {v}); }
    MoveScriptAssembler& scratch_increment(uint8_t k) { return op(static_cast<uint8_t>(0xA2 | k << 2)); }

    uint32_t size() const { return static_cast<uint32_t>(code_.size()); }
    // The script with every mark resolved; a mark that was never placed throws.
    std::vector<uint8_t> bytes() const;

private:
    struct Fixup {
        uint32_t at;        // where the word goes
        uint32_t from;      // relative fixups: the command's position; absolute: unused
        std::string name;
        bool relative;
        bool byte;          // 0x02's one-byte offset
    };
    void word(uint16_t w);
    void target(const Target& t, uint32_t from);
    std::vector<uint8_t> code_;
    std::map<std::string, uint32_t> marks_;
    std::vector<Fixup> fixups_;
};
