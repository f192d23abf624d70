// The player's game variables (game mode, movement and mouse settings) and
// the console commands through which bindings drive the player: inventory,
// weapons, view and the watched player.
//
// The variables register in the order they are defined here, and that order
// shows (newest first) in cvarlist: keep new definitions in place.
#include "game/g_playercmds.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>

#include "console/c_dispatch.h"
#include "console/c_print.h"
#include "core/name.h"
#include "core/objectclass.h"
#include "game/d_gameprofile.h"
#include "game/d_net.h"
#include "game/d_netcmd.h"
#include "game/g_demo.h"
#include "game/g_game.h"
#include "game/g_ticbuild.h"
#include "objects/inventory/a_inventory.h"
#include "objects/inventory/wpn_slots.h"
#include "play/actors/p_inter.h"
#include "play/actors/p_player.h"
#include "sound/s_sound.h"
#include "ui/statusbar/sbar.h"

namespace
{
constexpr float MinTurbo = 10.0f;
constexpr float MaxTurbo = 256.0f;

// Truncates toward zero, as the speed tables always have.
void ScaleSpeeds(int (&speeds)[2], const float (&base)[2], float percent)
{
	for (int i = 0; i < 2; ++i)
		speeds[i] = int(base[i] * percent / 100.0f);
}
}  // namespace

CVAR(Int, skill, 2, CVF_ServerInfo | CVF_NextGame)
CVAR(Int, deathmatch, 0, CVF_ServerInfo | CVF_NextGame)
CVAR(Bool, chasedemo, false, 0)
CVAR(Bool, cl_run, false, CVF_Saved | CVF_Global)
CVAR(Bool, invertmouse, false, CVF_Saved | CVF_Global)
CVAR(Bool, freelook, false, CVF_Saved | CVF_Global)
CVAR(Bool, lookstrafe, false, CVF_Saved | CVF_Global)
CVAR(Float, m_pitch, 1.0f, CVF_Saved | CVF_Global)
CVAR(Float, m_yaw, 1.0f, CVF_Saved | CVF_Global)
CVAR(Float, m_forward, 1.0f, CVF_Saved | CVF_Global)
CVAR(Float, m_side, 2.0f, CVF_Saved | CVF_Global)
CVAR(Bool, teamplay, false, CVF_ServerInfo)

// Setting the clamped value runs the callback again, which then scales.
CUSTOM_CVAR(Float, turbo, 100.0f, 0)
{
	// Written so that a value that is not a number counts as too small.
	if (!(self >= MinTurbo))
	{
		self = MinTurbo;
		return;
	}
	if (self > MaxTurbo)
	{
		self = MaxTurbo;
		return;
	}
	ScaleSpeeds(ForwardSpeeds, BaseForwardSpeeds, self);
	ScaleSpeeds(SideSpeeds, BaseSideSpeeds, self);
}

CVAR(Bool, smooth_mouse, false, CVF_Saved | CVF_Global)
CVAR(Bool, bot_allowspy, false, 0)

// ---- Player commands --------------------------------------------------------
//
// Most commands only leave a request that the next tic command carries, so
// every machine and every demo sees the action in the same tic.

namespace
{
// Tics the inventory bar stays up after the selection is looked at.
constexpr int InventoryBarShowTics = 175;

FPlayer &ConsolePlayer()
{
	return G_Players[Game.ConsolePlayerNumber];
}

// Looked up without adding the name: a name no class has finds nothing.
FObjectClass *FindItemClass(const char *name)
{
	const FNameRef typeName(name, ENameLookup::NoCreate);
	if (typeName.GetIndex() == 0)
		return nullptr;
	return FObjectClass::FindClassByName(typeName);
}

// The actor's first item of exactly that class.
AInventory *FindExactItem(AActor *owner, const FObjectClass *type)
{
	if (owner == nullptr || type == nullptr)
		return nullptr;
	for (AInventory *item = owner->invchain; item != nullptr; item = item->invchain)
	{
		if (item->FetchClass() == type)
			return item;
	}
	return nullptr;
}

AInventory *FindNamedItem(AActor *owner, const char *name)
{
	return FindExactItem(owner, FindItemClass(name));
}

bool IsOfClass(AActor *actor, const char *className)
{
	const FObjectClass *type = FindItemClass(className);
	return type != nullptr && actor->FetchClass()->IsDescendantOf(type);
}

// Typed numbers can be anything; the arithmetic on them must not overflow.
int ClampToInt(int64_t value)
{
	return int(std::clamp<int64_t>(value, INT_MIN, INT_MAX));
}

// The decimal number at argument n; false when it is missing.
bool ArgNumber(FCommandArgs &args, int n, int *value)
{
	if (args.ArgCount() <= n)
		return false;
	*value = ClampToInt(std::strtoll(args.Arg(n), nullptr, 10));
	return true;
}

bool SpyTargetQualifies(int number)
{
	if (!G_PlayerInGame[number])
		return false;
	if (!deathmatch || Game.DemoPlayback)
		return true;
	FPlayer &other = G_Players[number];
	if (P_IsTeammate(ConsolePlayer().body, other.body))
		return true;
	return bot_allowspy && other.botDriven;
}
}  // namespace

void G_ChangeSpy(bool forward)
{
	if (Game.GameState != GS_Level)
		return;
	FPlayer &me = ConsolePlayer();
	AActor *camera = me.viewTarget != nullptr ? me.viewTarget : me.body;
	if (camera == nullptr || camera->playerrecord == nullptr)
	{
		me.viewTarget = me.body;
		return;
	}

	const int step = forward ? 1 : MAXPLAYERS - 1;
	int number = int(camera->playerrecord - G_Players);
	if (number < 0 || number >= MAXPLAYERS)
		number = Game.ConsolePlayerNumber;
	for (int tries = 0; tries < MAXPLAYERS; ++tries)
	{
		number = (number + step) % MAXPLAYERS;
		if (number == Game.ConsolePlayerNumber || SpyTargetQualifies(number))
			break;
	}

	FPlayer &target = G_Players[number];
	me.viewTarget = target.body;
	S_RefreshChannels(target.body);
	if (StatusBar == nullptr)
		return;
	StatusBar->FollowPlayer(&target);
	if (!Game.DemoPlayback && !Game.MultiplayerGame)
		return;
	StatusBar->AnnounceViewedPlayer();
}

CONSOLE_COMMAND(land) { LandRequested = true; }
CONSOLE_COMMAND(pause) { PauseRequested = true; }
CONSOLE_COMMAND(turn180) { TurnAroundRequested = true; }
CONSOLE_COMMAND(invuseall) { ItemToUse = UseAllItemsMarker; }

CONSOLE_COMMAND(use)
{
	if (args.ArgCount() < 2 || actor == nullptr)
		return;
	ItemToUse = FindNamedItem(actor, args.Arg(1));
}

CONSOLE_COMMAND(drop)
{
	if (args.ArgCount() < 2 || actor == nullptr)
		return;
	ItemToDrop = FindNamedItem(actor, args.Arg(1));
}

namespace
{
// The bar item after the selected one; past the last, the bar starts again
// from the head of the inventory.
AInventory *NextSelection(APlayerPawn *body, AInventory *selected)
{
	AInventory *next = INV_NextInBar(selected);
	if (next != nullptr)
		return next;
	AInventory *head = body->invchain;
	if (head != nullptr && (head->ItemFlags & AInventory::INVBAR) != 0)
		return head;
	return INV_NextInBar(head);
}

// The bar item before the selected one; before the first, the last one.
AInventory *PrevSelection(AInventory *selected)
{
	AInventory *prev = INV_PrevInBar(selected);
	if (prev != nullptr)
		return prev;
	AInventory *last = selected;
	for (AInventory *next = INV_NextInBar(last); next != nullptr; next = INV_NextInBar(last))
		last = next;
	return last;
}
}  // namespace

// While the bar is up, the use key only puts it away: the player is still
// choosing. The fourth game uses the item at once.
CONSOLE_COMMAND(invuse)
{
	FPlayer &me = ConsolePlayer();
	if (me.body == nullptr)
		return;
	if (me.inventoryBarTics == 0 || GameProfile.GameType == GAME_Vendil)
		ItemToUse = me.body->invBarSelected;
	me.inventoryBarTics = 0;
}

CONSOLE_COMMAND(invdrop)
{
	APlayerPawn *body = ConsolePlayer().body;
	if (body == nullptr)
		return;
	ItemToDrop = body->invBarSelected;
}

CONSOLE_COMMAND(select)
{
	FPlayer &me = ConsolePlayer();
	if (me.body == nullptr)
		return;
	if (args.ArgCount() >= 2)
	{
		AInventory *item = FindNamedItem(me.body, args.Arg(1));
		if (item != nullptr)
			me.body->invBarSelected = item;
	}
	me.inventoryBarTics = InventoryBarShowTics;
}

CONSOLE_COMMAND(invnext)
{
	FPlayer &me = ConsolePlayer();
	if (me.body == nullptr)
		return;
	if (me.body->invBarSelected != nullptr)
		me.body->invBarSelected = NextSelection(me.body, me.body->invBarSelected);
	me.inventoryBarTics = InventoryBarShowTics;
}

CONSOLE_COMMAND(invprev)
{
	FPlayer &me = ConsolePlayer();
	if (me.body == nullptr)
		return;
	if (me.body->invBarSelected != nullptr)
		me.body->invBarSelected = PrevSelection(me.body->invBarSelected);
	me.inventoryBarTics = InventoryBarShowTics;
}

CONSOLE_COMMAND(weapnext) { ItemToUse = WPN_CycleNext(&ConsolePlayer()); }
CONSOLE_COMMAND(weapprev) { ItemToUse = WPN_CyclePrev(&ConsolePlayer()); }

CONSOLE_COMMAND(slot)
{
	int slot = 0;
	if (!ArgNumber(args, 1, &slot) || slot < 0 || slot > 9)
		return;
	ItemToUse = WPN_SelectFromSlot(slot, &ConsolePlayer());
}

CONSOLE_COMMAND(useflechette)
{
	if (actor == nullptr)
		return;
	static const char *const flechettes[] = {"ArtiPoisonBag1", "ArtiPoisonBag2", "ArtiPoisonBag3"};
	constexpr int count = int(sizeof(flechettes) / sizeof(flechettes[0]));
	int first = 2;
	if (IsOfClass(actor, "ClericPlayer"))
		first = 0;
	else if (IsOfClass(actor, "MagePlayer"))
		first = 1;
	for (int i = 0; i < count; ++i)
	{
		AInventory *item = FindNamedItem(actor, flechettes[(first + i) % count]);
		if (item != nullptr)
		{
			ItemToUse = item;
			return;
		}
	}
}

CONSOLE_COMMAND(crouch) { D_WriteNetCmdByte(NCMD_CROUCH); }
CONSOLE_COMMAND(centerview) { D_WriteNetCmdByte(NCMD_CENTERVIEW); }
CONSOLE_COMMAND(spynext) { G_ChangeSpy(true); }
CONSOLE_COMMAND(spyprev) { G_ChangeSpy(false); }

CONSOLE_COMMAND(turnspeeds)
{
	if (args.ArgCount() < 2)
	{
		C_Print("Current turn speeds: %d %d %d %d\n", TurnSpeeds[0], TurnSpeeds[1], TurnSpeeds[2],
			TurnSpeeds[3]);
		return;
	}
	int a = 0;
	ArgNumber(args, 1, &a);
	int b = ClampToInt(2 * int64_t(a));
	ArgNumber(args, 2, &b);
	int c = a / 2;
	const bool haveC = ArgNumber(args, 3, &c);
	int d = haveC ? c : a / 2;
	ArgNumber(args, 4, &d);
	TurnSpeeds[0] = a;
	TurnSpeeds[1] = b;
	TurnSpeeds[2] = c;
	TurnSpeeds[3] = d;
}
