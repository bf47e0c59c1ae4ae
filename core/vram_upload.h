// The video-memory upload queue: game code queues images for video memory; the frame loop
// flushes the queue once per drawn frame, decoding packed images into a per-frame staging area.
#pragma once

// Back to the start of the staging area; called at the start of every pass's drawing.
void sys_reset_vram_staging();
