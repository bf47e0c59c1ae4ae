// Stand-ins for the enemy species behaviours not built yet. Only the species table names them,
// and it brings the enemy runner's empty behaviour with it: until a species is built its enemies
// do nothing, and an action or reaction they are given ends at once.
#include "app/pending.h"
#include "battle/actors/enemy_behaviour.h"

// Gives each species number listed here a behaviour that does nothing, under its own function
// name. A call first passes PENDING_SAY, which writes its message only the first time, and then
// goes on to btl_enemy_behaviour_none every time, so the message never takes the place of the
// behaviour. The functions share no state: each body holds its own once-only flag.
PENDING void btl_species_02() { PENDING_SAY("btl_species_02"); btl_enemy_behaviour_none(); }
PENDING void btl_species_03() { PENDING_SAY("btl_species_03"); btl_enemy_behaviour_none(); }
PENDING void btl_species_04() { PENDING_SAY("btl_species_04"); btl_enemy_behaviour_none(); }
// The quoted name is typed by hand, not made from the function's name by a macro, so the two must
// be kept alike. A wrong number in the string would report one species while another runs.
PENDING void btl_species_05() { PENDING_SAY("btl_species_05"); btl_enemy_behaviour_none(); }
PENDING void btl_species_06() { PENDING_SAY("btl_species_06"); btl_enemy_behaviour_none(); }
PENDING void btl_species_07() { PENDING_SAY("btl_species_07"); btl_enemy_behaviour_none(); }
PENDING void btl_species_08() { PENDING_SAY("btl_species_08"); btl_enemy_behaviour_none(); }
PENDING void btl_species_09() { PENDING_SAY("btl_species_09"); btl_enemy_behaviour_none(); }
PENDING void btl_species_10() { PENDING_SAY("btl_species_10"); btl_enemy_behaviour_none(); }
PENDING void btl_species_11() { PENDING_SAY("btl_species_11"); btl_enemy_behaviour_none(); }
// The once-only flag belongs to the function, not to an enemy. Three enemies of species 12 acting
// over several turns write one line between them, "not built yet: btl_species_12", and an enemy of
// species 13 then adds a line of its own.
PENDING void btl_species_12() { PENDING_SAY("btl_species_12"); btl_enemy_behaviour_none(); }
PENDING void btl_species_13() { PENDING_SAY("btl_species_13"); btl_enemy_behaviour_none(); }
PENDING void btl_species_14() { PENDING_SAY("btl_species_14"); btl_enemy_behaviour_none(); }
PENDING void btl_species_15() { PENDING_SAY("btl_species_15"); btl_enemy_behaviour_none(); }
PENDING void btl_species_16() { PENDING_SAY("btl_species_16"); btl_enemy_behaviour_none(); }
PENDING void btl_species_17() { PENDING_SAY("btl_species_17"); btl_enemy_behaviour_none(); }
PENDING void btl_species_18() { PENDING_SAY("btl_species_18"); btl_enemy_behaviour_none(); }
PENDING void btl_species_19() { PENDING_SAY("btl_species_19"); btl_enemy_behaviour_none(); }
// The numbers step from 19 to 22 here, so the list can't be treated as one unbroken range; a
// reference to 20 or 21 is not met by this file.
PENDING void btl_species_22() { PENDING_SAY("btl_species_22"); btl_enemy_behaviour_none(); }
PENDING void btl_species_23() { PENDING_SAY("btl_species_23"); btl_enemy_behaviour_none(); }
PENDING void btl_species_24() { PENDING_SAY("btl_species_24"); btl_enemy_behaviour_none(); }
PENDING void btl_species_25() { PENDING_SAY("btl_species_25"); btl_enemy_behaviour_none(); }
PENDING void btl_species_26() { PENDING_SAY("btl_species_26"); btl_enemy_behaviour_none(); }
PENDING void btl_species_27() { PENDING_SAY("btl_species_27"); btl_enemy_behaviour_none(); }
PENDING void btl_species_28() { PENDING_SAY("btl_species_28"); btl_enemy_behaviour_none(); }
PENDING void btl_species_29() { PENDING_SAY("btl_species_29"); btl_enemy_behaviour_none(); }
PENDING void btl_species_30() { PENDING_SAY("btl_species_30"); btl_enemy_behaviour_none(); }
// Being weak matters for each function singly, since they all share one object file. If species 31
// gains a strong definition, the linker takes that one without a duplicate-symbol error, even when
// this file is still linked for its neighbours.
PENDING void btl_species_31() { PENDING_SAY("btl_species_31"); btl_enemy_behaviour_none(); }
PENDING void btl_species_32() { PENDING_SAY("btl_species_32"); btl_enemy_behaviour_none(); }
PENDING void btl_species_33() { PENDING_SAY("btl_species_33"); btl_enemy_behaviour_none(); }
PENDING void btl_species_34() { PENDING_SAY("btl_species_34"); btl_enemy_behaviour_none(); }
PENDING void btl_species_35() { PENDING_SAY("btl_species_35"); btl_enemy_behaviour_none(); }
PENDING void btl_species_36() { PENDING_SAY("btl_species_36"); btl_enemy_behaviour_none(); }
PENDING void btl_species_37() { PENDING_SAY("btl_species_37"); btl_enemy_behaviour_none(); }
PENDING void btl_species_38() { PENDING_SAY("btl_species_38"); btl_enemy_behaviour_none(); }
PENDING void btl_species_39() { PENDING_SAY("btl_species_39"); btl_enemy_behaviour_none(); }
PENDING void btl_species_40() { PENDING_SAY("btl_species_40"); btl_enemy_behaviour_none(); }
PENDING void btl_species_41() { PENDING_SAY("btl_species_41"); btl_enemy_behaviour_none(); }
PENDING void btl_species_42() { PENDING_SAY("btl_species_42"); btl_enemy_behaviour_none(); }
// The call after the message is the part that ends an action or reaction given to the enemy. A
// body with the message alone would leave it unfinished.
PENDING void btl_species_43() { PENDING_SAY("btl_species_43"); btl_enemy_behaviour_none(); }
PENDING void btl_species_44() { PENDING_SAY("btl_species_44"); btl_enemy_behaviour_none(); }
PENDING void btl_species_45() { PENDING_SAY("btl_species_45"); btl_enemy_behaviour_none(); }
PENDING void btl_species_46() { PENDING_SAY("btl_species_46"); btl_enemy_behaviour_none(); }
PENDING void btl_species_47() { PENDING_SAY("btl_species_47"); btl_enemy_behaviour_none(); }
PENDING void btl_species_48() { PENDING_SAY("btl_species_48"); btl_enemy_behaviour_none(); }
PENDING void btl_species_49() { PENDING_SAY("btl_species_49"); btl_enemy_behaviour_none(); }
PENDING void btl_species_50() { PENDING_SAY("btl_species_50"); btl_enemy_behaviour_none(); }
PENDING void btl_species_51() { PENDING_SAY("btl_species_51"); btl_enemy_behaviour_none(); }
PENDING void btl_species_52() { PENDING_SAY("btl_species_52"); btl_enemy_behaviour_none(); }
PENDING void btl_species_53() { PENDING_SAY("btl_species_53"); btl_enemy_behaviour_none(); }
// Nothing is passed on, so btl_enemy_behaviour_none can't tell from the call which species it is
// standing in for; the number shows only in the message.
PENDING void btl_species_54() { PENDING_SAY("btl_species_54"); btl_enemy_behaviour_none(); }
PENDING void btl_species_55() { PENDING_SAY("btl_species_55"); btl_enemy_behaviour_none(); }
PENDING void btl_species_56() { PENDING_SAY("btl_species_56"); btl_enemy_behaviour_none(); }
PENDING void btl_species_57() { PENDING_SAY("btl_species_57"); btl_enemy_behaviour_none(); }
PENDING void btl_species_58() { PENDING_SAY("btl_species_58"); btl_enemy_behaviour_none(); }
PENDING void btl_species_59() { PENDING_SAY("btl_species_59"); btl_enemy_behaviour_none(); }
PENDING void btl_species_60() { PENDING_SAY("btl_species_60"); btl_enemy_behaviour_none(); }
PENDING void btl_species_61() { PENDING_SAY("btl_species_61"); btl_enemy_behaviour_none(); }
PENDING void btl_species_62() { PENDING_SAY("btl_species_62"); btl_enemy_behaviour_none(); }
// Another species needs a line of the same shape, with its number in both the function name and
// the string, and a leading zero below ten. Take a line out only once a strong definition of that
// function is linked, or the species table's reference to it stays unresolved.
PENDING void btl_species_63() { PENDING_SAY("btl_species_63"); btl_enemy_behaviour_none(); }
