/*
 * Installs a bank of sixteen looping cues in the real sound driver and tells which have started by
 * looking at the driver's channels.
 */
#include "support/kits/menu_sounds.h"

#include "core/media/sound_driver.h"
#include "platform/sound/sound_output.h"
#include "support/builders/sound_bank_builder.h"

namespace {
constexpr uint16_t FIRST = 256;
constexpr int CUES = 16;
}  // namespace

MenuSoundProbe::MenuSoundProbe() {
    plat_init_sound(nullptr);
    SoundBankBuilder bank;
    bank.sample(0, wave_image(16));
    // Looping keeps a channel occupied until clear, so a sound cannot end before played looks for
    // it.
    for (int c = 0; c < CUES; c++) bank.cue(c, {sound_voice(0, static_cast<uint32_t>(c), true)});
    bank.install(FIRST >> 8);
    clear();
}

MenuSoundProbe::~MenuSoundProbe() { sys_reset_sound_driver(); }

bool MenuSoundProbe::played(uint16_t id) const {
    return id >= FIRST && id < FIRST + CUES && g_sound_channels[id - FIRST] != nullptr;
}

void MenuSoundProbe::clear() const { sys_stop_sound_effects(); }
