// The video-memory upload queue (the frame loop's view).
#pragma once

// Loads the queued images into video memory; once per drawn frame, before the walk.
void sys_flush_vram_uploads();
