// The video memory the panel pictures draw from: text colour tables, the window boxes' bands,
// the window pattern page with solid ASCII cells, face picture 1 and a synthetic glyph set.
#pragma once

void panel_picture_load_video_memory();
