// The player classes a game offers: the list the class number of a player
// indexes, the skins that belong to each class, and the start-up step that
// fills the list with the running game's own classes. Game data changes the
// list from its KEYCONF lumps (addplayerclass, clearplayerclasses).
#pragma once

#include <cstdint>
#include <vector>

class FObjectClass;

struct FPlayerClassEntry
{
	// Bits of flags.
	enum : uint32_t
	{
		PCF_NoMenu = 0x1,  // not offered in the menu
	};

	FObjectClass *type;          // a class derived from APlayerPawn, never null
	uint32_t flags;
	std::vector<int32_t> skins;  // skin numbers made for this class

	bool HasSkin(int32_t skin) const;
};

extern std::vector<FPlayerClassEntry> PlayerClassList;

// Appends the running game's built-in classes; a class that is not defined
// or is no player class is left out with a console line naming it.
void P_SetupBuiltinPlayerClasses();
// The number of classes in the list.
inline int32_t P_PlayerClassCount()
{
	return int32_t(PlayerClassList.size());
}
// The list entry's class, or null outside the list.
FObjectClass *P_PlayerClassType(int32_t index);
// The display name of a player class, or null when it has none.
const char *P_PlayerClassDisplayName(const FObjectClass *type);
