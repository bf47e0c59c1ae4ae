// Game text for tests: a readable notation turned into glyph-code bytes, and a synthetic glyph
// set to go with it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Characters '&' to '~' stand for themselves (one-byte glyphs 0..88), ' ' is the space and
// '\n' code 1. The five characters the one-byte range leaves out, '!' '"' '#' '$' '%', are the
// first two-byte glyphs, GLYPH_PUNCTUATION_FIRST on in that order. Braces hold the rest:
//   {g:N}  glyph N (one byte below 90, else two bytes; up to 32767, past any glyph set)
//   {c:N}  code 5 N (attribute N)     {/c}   code 6 (previous attribute)
//   {n:N}  code 7 N (name string N)   {b:N}  the raw byte N
// The result ends with the zero byte. Any other character (a control code, a byte of 127 or
// more, '{' outside a code) or a damaged brace stops the program with the notation named: a
// text must never lose a letter unseen.
std::vector<uint8_t> glyph_text(const std::string& notation);
// The code of glyph n: one byte for 0..89, two bytes above.
std::vector<uint8_t> glyph_code(int n);

constexpr int GLYPH_ONE_BYTE_COUNT = 90;
constexpr const char* GLYPH_PUNCTUATION = "!\"#$%";
constexpr int GLYPH_PUNCTUATION_FIRST = GLYPH_ONE_BYTE_COUNT;
// Glyphs that stand for a character of the notation: 0 .. GLYPH_CHARACTER_COUNT - 1.
constexpr int GLYPH_CHARACTER_COUNT = GLYPH_PUNCTUATION_FIRST + 5;
// The glyph a character of the notation gives, -1 for a character it refuses (and for the
// space and the new line, which draw none).
int glyph_of_character(char c);

// Every (character, glyph) the encoder writes while `seen` is set, for a test that checks which
// glyphs a set of texts reaches; nullptr stops it.
struct EncodedCharacter {
    char character;
    int glyph;
};
void glyph_text_watch(std::vector<EncodedCharacter>* seen);

// A glyph set of `count` glyphs of 288 bytes (24 rows of 12 bytes, 4 bits a pixel, the low
// nibble on the left): every glyph has a frame of colour 1 and shows the 12 low bits of its
// number as 4 x 4 squares of colour 15, so any glyph can be told apart in a picture. The tests
// that tell glyphs apart in their pictures use it (the message box pictures and the panel
// picture kit); the sample data's glyph set is lettered instead (text_glyph_set, sample_art.h).
std::vector<uint8_t> synthetic_glyph_set(int count);
