// The player-class list: the running game's built-in classes and the
// KEYCONF commands that game data changes the list with. A class enters the
// list only once it is known to be a player class: the first spawn takes
// its body class from here and would otherwise build a wrong object.
#include "play/actors/p_playerclasses.h"

#include <algorithm>

#include "actordefs/classmeta.h"
#include "console/c_dispatch.h"
#include "core/m_print.h"
#include "core/name.h"
#include "core/objectclass.h"
#include "core/w_wad.h"
#include "game/d_files.h"
#include "game/d_gameprofile.h"
#include "play/actors/actor.h"

std::vector<FPlayerClassEntry> PlayerClassList;

bool FPlayerClassEntry::HasSkin(int32_t skin) const
{
	return std::find(skins.begin(), skins.end(), skin) != skins.end();
}

FObjectClass *P_PlayerClassType(int32_t index)
{
	if (index < 0 || index >= P_PlayerClassCount())
		return nullptr;
	return PlayerClassList[size_t(index)].type;
}

const char *P_PlayerClassDisplayName(const FObjectClass *type)
{
	return type != nullptr ? type->Meta.GetString(APMETA_DisplayName) : nullptr;
}

namespace
{
// The built-in classes of each game, in list order.
struct FBuiltinClasses
{
	EGameType Game;
	const char *Names[3];
};
constexpr FBuiltinClasses BuiltinClasses[] = {
	{GAME_Tesk, {"TeskPlayer"}},
	{GAME_Morvane, {"MorvanePlayer"}},
	{GAME_Talvo, {"FighterPlayer", "ClericPlayer", "MagePlayer"}},
	{GAME_Vendil, {"VendilPlayer"}},
};

bool IsPlayerClass(const FObjectClass *type)
{
	return type != nullptr && type->IsDescendantOf(&APlayerPawn::StaticClass);
}

void AppendClass(FObjectClass *type, uint32_t flags)
{
	PlayerClassList.push_back(FPlayerClassEntry{type, flags, {}});
}

bool ParseClassFlag(const char *word, uint32_t &flags)
{
	if (W_CompareNoCase(word, "nomenu") != 0)
		return false;
	flags |= FPlayerClassEntry::PCF_NoMenu;
	return true;
}
}  // namespace

void P_SetupBuiltinPlayerClasses()
{
	for (const FBuiltinClasses &game : BuiltinClasses)
	{
		if (game.Game != GameProfile.GameType)
			continue;
		for (const char *name : game.Names)
		{
			if (name == nullptr)
				break;
			FObjectClass *type = FObjectClass::FindClassNamed(name);
			if (!IsPlayerClass(type))
			{
				C_Print("Built-in player class '%s' is not defined\n", name);
				continue;
			}
			AppendClass(type, 0);
		}
	}
}

// The list belongs to game data: typed at the console these change nothing.
CONSOLE_COMMAND(addplayerclass)
{
	if (!KeyConfMode || args.ArgCount() < 2)
		return;
	const char *name = args.Arg(1);
	FObjectClass *type = FObjectClass::FindClassNamed(name);
	if (type == nullptr)
	{
		C_Print("Unknown player class '%s'\n", name);
		return;
	}
	if (!IsPlayerClass(type))
	{
		C_Print("Invalid player class '%s'\n", name);
		return;
	}
	if (P_PlayerClassDisplayName(type) == nullptr)
	{
		C_Print("Missing displayname for player class '%s'\n", name);
		return;
	}
	uint32_t flags = 0;
	for (int i = 2; i < args.ArgCount(); ++i)
		if (!ParseClassFlag(args.Arg(i), flags))
			C_Print("Unknown flag '%s' for player class '%s'\n", args.Arg(i), name);
	AppendClass(type, flags);
}

CONSOLE_COMMAND(clearplayerclasses)
{
	if (KeyConfMode)
		PlayerClassList.clear();
}

CONSOLE_COMMAND(playerclasses)
{
	for (size_t i = 0; i < PlayerClassList.size(); ++i)
	{
		const char *name = P_PlayerClassDisplayName(PlayerClassList[i].type);
		C_Print("% 3d %s\n", int(i), name != nullptr ? name : "");
	}
}
