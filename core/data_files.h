// Data files by number and their chunk loader.
#pragma once

// Whether the last requested data-file load has finished. Loads complete inside the request, so
// this always answers true; callers still wait on it a frame at a time.
bool sys_poll_load_done();
