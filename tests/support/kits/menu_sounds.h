// The menu sounds 256 to 271 through the real sound driver: each cue loops on a channel of its
// own, so a test can tell which of them have played since the last clear.
#pragma once

#include <cstdint>

class MenuSoundProbe {
public:
    MenuSoundProbe();
    ~MenuSoundProbe();
    bool played(uint16_t id) const;
    void clear() const;  // stops every sound effect
};
