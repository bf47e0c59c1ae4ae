// Battle window handlers: menu window types 3 to 5, run by the menu window scheduler with the
// window in g_current_window.
#pragma once

void btl_window_party_panel();   // type 3
void btl_window_item_detail();   // type 4
void btl_window_member_rows();   // type 5
