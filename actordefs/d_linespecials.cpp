// The names line specials go by in definition text and map definitions.
// The table is written in special-number order, as the handler table is, so
// that a missing or misnumbered entry shows when the two are read side by
// side; lookups go through an index sorted by name, built on first use.
#include "actordefs/d_linespecials.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace
{
// Translates a line special's name into its number and argument limits. Each row holds the name,
// the number, the fewest arguments and the most, where a most of 0 means the same as the fewest.
// The two number lookups both go through LineSpecialEntryByName, which rejects impossible lengths
// and then binary-searches an array of pointers into this table. The rows themselves are constant
// and stay in place, so the entries handed out remain valid for the whole run and belong to the
// table, not to the caller.
constexpr FLineSpecialName Names[] = {
	{"polyobj_rotateleft", 2, 3, 0},
	{"polyobj_rotateright", 3, 3, 0},
	{"polyobj_move", 4, 4, 0},
	{"polyobj_movetimes8", 6, 4, 0},
	{"polyobj_doorswing", 7, 4, 0},
	{"polyobj_doorslide", 8, 5, 0},
	{"door_close", 10, 2, 0},
	{"door_open", 11, 2, 0},
	{"door_raise", 12, 3, 0},
	{"door_lockedraise", 13, 4, 0},
	{"door_animated", 14, 3, 0},
	{"thing_raise", 17, 1, 0},
	{"startconversation", 18, 1, 2},
	{"floor_lowerbyvalue", 20, 3, 0},
	{"floor_lowertolowest", 21, 2, 0},
	{"floor_lowertonearest", 22, 2, 0},
	{"floor_raisebyvalue", 23, 3, 0},
	{"floor_raisetohighest", 24, 2, 0},
	{"floor_raisetonearest", 25, 2, 0},
	{"stairs_builddown", 26, 5, 0},
	{"stairs_buildup", 27, 5, 0},
	{"floor_raiseandcrush", 28, 3, 0},
	{"pillar_build", 29, 3, 0},
	{"pillar_open", 30, 4, 0},
	{"stairs_builddownsync", 31, 4, 0},
	{"stairs_buildupsync", 32, 4, 0},
	{"clearforcefield", 34, 1, 0},
	{"floor_raisebyvaluetimes8", 35, 3, 0},
	{"floor_lowerbyvaluetimes8", 36, 3, 0},
	{"ceiling_waggle", 38, 5, 0},
	{"teleport_zombiechanger", 39, 2, 0},
	{"ceiling_lowerbyvalue", 40, 3, 0},
	{"ceiling_raisebyvalue", 41, 3, 0},
	{"ceiling_crushandraise", 42, 3, 0},
	{"ceiling_lowerandcrush", 43, 3, 0},
	{"ceiling_crushstop", 44, 1, 0},
	{"ceiling_crushraiseandstay", 45, 3, 0},
	{"floor_crushstop", 46, 1, 0},
	{"plat_perpetualraise", 60, 3, 0},
	{"plat_stop", 61, 1, 0},
	{"plat_downwaitupstay", 62, 3, 0},
	{"plat_downbyvalue", 63, 4, 0},
	{"plat_upwaitdownstay", 64, 3, 0},
	{"plat_upbyvalue", 65, 4, 0},
	{"floor_lowerinstant", 66, 3, 0},
	{"floor_raiseinstant", 67, 3, 0},
	{"floor_movetovaluetimes8", 68, 4, 0},
	{"ceiling_movetovaluetimes8", 69, 4, 0},
	{"teleport", 70, 1, 0},
	{"teleport_nofog", 71, 1, 2},
	{"thrustthing", 72, 2, 4},
	{"damagething", 73, 1, 0},
	{"teleport_newmap", 74, 2, 0},
	{"teleport_endgame", 75, 0, 0},
	{"teleportother", 76, 3, 0},
	{"teleportgroup", 77, 5, 0},
	{"teleportinsector", 78, 4, 5},
	{"acs_execute", 80, 1, 5},
	{"acs_suspend", 81, 2, 0},
	{"acs_terminate", 82, 2, 0},
	{"acs_lockedexecute", 83, 5, 0},
	{"acs_executewithresult", 84, 1, 4},
	{"acs_lockedexecutedoor", 85, 5, 0},
	{"polyobj_or_rotateleft", 90, 3, 0},
	{"polyobj_or_rotateright", 91, 3, 0},
	{"polyobj_or_move", 92, 4, 0},
	{"polyobj_or_movetimes8", 93, 4, 0},
	{"pillar_buildandcrush", 94, 4, 0},
	{"floorandceiling_lowerbyvalue", 95, 3, 0},
	{"floorandceiling_raisebyvalue", 96, 3, 0},
	{"light_forcelightning", 109, 1, 0},
	{"light_raisebyvalue", 110, 2, 0},
	{"light_lowerbyvalue", 111, 2, 0},
	{"light_changetovalue", 112, 2, 0},
	{"light_fade", 113, 3, 0},
	{"light_glow", 114, 4, 0},
	{"light_flicker", 115, 3, 0},
	{"light_strobe", 116, 5, 0},
	{"light_stop", 117, 1, 0},
	{"thing_damage", 119, 2, 3},
	{"radius_quake", 120, 5, 0},
	{"thing_move", 125, 2, 0},
	{"thing_setspecial", 127, 5, 0},
	{"thrustthingz", 128, 4, 0},
	{"thing_activate", 130, 1, 0},
	{"thing_deactivate", 131, 1, 0},
	{"thing_remove", 132, 1, 0},
	{"thing_destroy", 133, 1, 2},
	{"thing_projectile", 134, 5, 0},
	{"thing_spawn", 135, 3, 4},
	{"thing_projectilegravity", 136, 5, 0},
	{"thing_spawnnofog", 137, 3, 4},
	{"floor_waggle", 138, 5, 0},
	{"thing_spawnfacing", 139, 2, 4},
	{"sector_changesound", 140, 2, 0},
	{"plat_upnearestwaitdownstay", 172, 3, 0},
	{"noisealert", 173, 2, 0},
	{"thing_projectileintercept", 175, 5, 0},
	{"thing_changetid", 176, 2, 0},
	{"thing_hate", 177, 2, 3},
	{"thing_projectileaimed", 178, 4, 5},
	{"changeskill", 179, 1, 0},
	{"thing_settranslation", 180, 2, 0},
	{"line_mirror", 182, 0, 0},
	{"line_alignceiling", 183, 2, 0},
	{"line_alignfloor", 184, 2, 0},
	{"sector_setrotation", 185, 3, 0},
	{"sector_setceilingpanning", 186, 5, 0},
	{"sector_setfloorpanning", 187, 5, 0},
	{"sector_setceilingscale", 188, 5, 0},
	{"sector_setfloorscale", 189, 5, 0},
	{"setplayerproperty", 191, 3, 0},
	{"ceiling_lowertohighestfloor", 192, 2, 0},
	{"ceiling_lowerinstant", 193, 3, 0},
	{"ceiling_raiseinstant", 194, 3, 0},
	{"ceiling_crushraiseandstaya", 195, 4, 0},
	{"ceiling_crushandraisea", 196, 4, 0},
	{"ceiling_crushandraisesilenta", 197, 4, 0},
	{"ceiling_raisebyvaluetimes8", 198, 3, 0},
	{"ceiling_lowerbyvaluetimes8", 199, 3, 0},
	{"generic_floor", 200, 5, 0},
	{"generic_ceiling", 201, 5, 0},
	{"generic_door", 202, 5, 0},
	{"generic_lift", 203, 5, 0},
	{"generic_stairs", 204, 5, 0},
	{"generic_crusher", 205, 5, 0},
	{"plat_downwaitupstaylip", 206, 4, 0},
	{"plat_perpetualraiselip", 207, 4, 0},
	{"translucentline", 208, 2, 3},
	{"sector_setcolor", 212, 4, 5},
	{"sector_setfade", 213, 4, 0},
	{"sector_setdamage", 214, 3, 0},
	{"teleport_line", 215, 2, 0},
	{"sector_setgravity", 216, 3, 0},
	{"stairs_builduptesk", 217, 5, 0},
	{"sector_setwind", 218, 4, 0},
	{"sector_setcurrent", 220, 4, 0},
	{"scroll_texture_both", 221, 5, 0},
	{"scroll_floor", 223, 4, 0},
	{"scroll_ceiling", 224, 4, 0},
	{"acs_executealways", 226, 1, 5},
	{"plat_raiseandstaytx0", 228, 2, 0},
	{"thing_setgoal", 229, 3, 0},
	{"plat_upbyvaluestaytx", 230, 3, 0},
	{"plat_toggleceiling", 231, 1, 0},
	{"light_strobetesk", 232, 3, 0},
	{"light_minneighbor", 233, 1, 0},
	{"light_maxneighbor", 234, 1, 0},
	{"floor_transfertrigger", 235, 1, 0},
	{"floor_transfernumeric", 236, 1, 0},
	{"changecamera", 237, 3, 0},
	{"floor_raisetolowestceiling", 238, 2, 0},
	{"floor_raisebyvaluetxty", 239, 3, 0},
	{"floor_raisebytexture", 240, 2, 0},
	{"floor_lowertolowesttxty", 241, 2, 0},
	{"floor_lowertohighest", 242, 3, 0},
	{"exit_normal", 243, 1, 0},
	{"exit_secret", 244, 1, 0},
	{"elevator_raisetonearest", 245, 2, 0},
	{"elevator_movetofloor", 246, 2, 0},
	{"elevator_lowertonearest", 247, 2, 0},
	{"healthing", 248, 1, 2},
	{"door_closewaitopen", 249, 3, 0},
	{"floor_donut", 250, 3, 0},
	{"floorandceiling_lowerraise", 251, 3, 0},
	{"ceiling_raisetonearest", 252, 2, 0},
	{"ceiling_lowertolowest", 253, 2, 0},
	{"ceiling_lowertofloor", 254, 2, 0},
	{"ceiling_crushraiseandstaysila", 255, 4, 0},
};

// The table's shortest and longest names: anything outside is not a name.
constexpr size_t ShortestName = 8;
// Both bounds are inclusive and kept by hand: "teleport" has 8 characters and
// "ceiling_crushraiseandstaysila" has 29. A new name outside them needs the bound moved too, or
// the lookup turns it away before searching.
constexpr size_t LongestName = 29;

// Counted from the table itself, so the sorted index grows with it when a row is added.
constexpr size_t NumNames = sizeof(Names) / sizeof(Names[0]);

// Orders by raw character value, so an underscore comes before lower-case letters:
// "teleport_nofog" sorts ahead of "teleportgroup". The sort and the binary search must share this
// one ordering, or the search would miss names that exist.
bool NameLess(const FLineSpecialName *a, const FLineSpecialName *b)
{
	return strcmp(a->Name, b->Name) < 0;
}

// The function-local static is filled once, by the first caller to get here, and later calls
// return the same array. The language makes that initialization safe when several threads arrive
// together.
const std::array<const FLineSpecialName *, NumNames> &SortedNames()
{
	static const std::array<const FLineSpecialName *, NumNames> sorted = [] {
		std::array<const FLineSpecialName *, NumNames> entries{};
		// Only addresses are collected, so sorting moves pointers and leaves the table in number
		// order.
		for (size_t i = 0; i < NumNames; ++i)
			entries[i] = &Names[i];
		// The names are all different, so it does not matter that std::sort may reorder equal
		// elements.
		std::sort(entries.begin(), entries.end(), NameLess);
		return entries;
	}();
	return sorted;
}
}  // namespace

std::span<const FLineSpecialName> LineSpecialNames()
{
	// The span views the table directly, without a copy and without building the index; callers
	// see number order, not name order.
	return Names;
}

// Matching is exact and case-sensitive: "Teleport" passes the length test but finds nothing, so
// callers must lower the case first. A null name gives null.
const FLineSpecialName *LineSpecialEntryByName(const char *name)
{
	if (name == nullptr)
		return nullptr;
	const size_t length = strlen(name);
	// Rejects the empty string and words such as "door" without a search, and without building the
	// index if it does not exist yet.
	if (length < ShortestName || length > LongestName)
		return nullptr;
	const auto &sorted = SortedNames();
	const FLineSpecialName key{name, 0, 0, 0};
	const auto found = std::lower_bound(sorted.begin(), sorted.end(), &key, NameLess);
	// The search yields the first name not less than the key, which need not be equal to it.
	// "door_shut" lands on "elevator_lowertonearest" and fails the comparison; "zzzzzzzz" sorts
	// after the last name and gives the end, which must be tested before it is dereferenced.
	if (found == sorted.end() || strcmp((*found)->Name, name) != 0)
		return nullptr;
	return *found;
}

int32_t LineSpecialByName(const char *name)
{
	const FLineSpecialName *entry = LineSpecialEntryByName(name);
	// 0 can mean "not found" because no row carries that number; the lowest is 2.
	return entry != nullptr ? entry->Number : 0;
}

// Either count pointer may be null when the caller does not want that value. Those given are
// written even when the lookup fails, so they never keep an old value.
int32_t LineSpecialArgsByName(const char *name, int32_t *minArgs, int32_t *maxArgs)
{
	const FLineSpecialName *entry = LineSpecialEntryByName(name);
	const int32_t least = entry != nullptr ? entry->MinArgs : 0;
	// Taken through EffectiveMaxArgs because the raw field may be 0: "acs_execute" (1, 5) gives 1
	// to 5, while "door_raise" (3, 0) gives exactly 3.
	const int32_t most = entry != nullptr ? entry->EffectiveMaxArgs() : 0;
	if (minArgs != nullptr)
		*minArgs = least;
	if (maxArgs != nullptr)
		*maxArgs = most;
	// Callers must test this number, not the counts, to learn whether the name exists:
	// "teleport_endgame" returns 75 with both counts 0.
	return entry != nullptr ? entry->Number : 0;
}
