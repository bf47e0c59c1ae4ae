// Palettes and the colour-table image (the frame loop's view).
#pragma once

// When the colour-table image is dirty, loads it into video memory; once per drawn frame.
void sys_upload_clut_image();
