// Puzzle items: carried in the inventory bar and used on the line or thing
// straight ahead that expects the item's number. A failed use tells the
// owner so: a sound everyone near hears, and the class's own message or the
// string table's on the owner's screen only.
//
// Every message shown here comes from definitions or LANGUAGE lumps: it is
// passed on as text and never used as a format.
#include "objects/inventory/a_inventory.h"

#include "actordefs/classmeta.h"
#include "actordefs/defaults.h"
#include "actordefs/info.h"
#include "console/c_print.h"
#include "core/farchive.h"
#include "core/objectclass.h"
#include "core/stringtable.h"
#include "game/g_game.h"
#include "game/g_gamestate.h"
#include "game/d_gameprofile.h"
#include "play/actors/p_inter.h"
#include "play/actors/p_uselines.h"
#include "sound/s_sound.h"

DEFINE_OBJECT_CLASS(APuzzleItem)

namespace
{
// A carried puzzle item stacks this high in the second game, else the other.
constexpr int32_t PuzzleStackMorvane = 16;
constexpr int32_t PuzzleStackOther = 25;
// The failure sound is the owner's voice.
constexpr int PuzzleFailChannel = 2;
const char *const PuzzleFailKey = "TXT_USEPUZZLEFAILED";

void SetPuzzleItemDefaults()
{
	const bool morvane = GameProfile.GameType == GAME_Morvane;
	SetDefaultInt(DP_FlagsSet1, int32_t(AActor::MF_PICKUPITEM | AActor::MF_NOGRAVITY));
	SetDefaultInt(DP_ItemFlagsSet, int32_t(AInventory::INVBAR));
	SetDefaultInt(DP_ItemMaxAmount, morvane ? PuzzleStackMorvane : PuzzleStackOther);
	SetDefaultString(DP_UseSound, "PuzzleSuccess");
	SetDefaultString(DP_ItemPickupSound, "misc/i_pkup");
}

FActorClassInfo PuzzleItemInfo = {&APuzzleItem::StaticClass, nullptr, nullptr, nullptr, 0, GAMEFILTER_Any, 0, -1,
                                  nullptr, nullptr, nullptr, SetPuzzleItemDefaults};
FNativeActorClassInfo PuzzleItemInfoEntry(&PuzzleItemInfo);

bool IsCooperativeGame()
{
	return Game.MultiplayerGame && deathmatch == 0;
}
}  // namespace

const char *INV_PuzzleFailText(const FObjectClass *puzzleClass)
{
	const char *message = puzzleClass != nullptr ? puzzleClass->Meta.GetString(AIMETA_PuzzFailMessage) : nullptr;
	if (message == nullptr)
		return LANG_Lookup(PuzzleFailKey);
	if (message[0] != '$')
		return message;
	const char *text = LANG_Check(message + 1);
	return text != nullptr ? text : LANG_Lookup(PuzzleFailKey);
}

void APuzzleItem::Serialize(FArchive &arc)
{
	Super::Serialize(arc);
	arc.SerializeInt32(PuzzleItemNumber);
}

bool APuzzleItem::StaysAfterPickup()
{
	return Game.MultiplayerGame;
}

// Answering true without PICKUPGOOD refuses the offered item.
bool APuzzleItem::MergePickup(AInventory *offered)
{
	if (IsCooperativeGame() && offered->FetchClass() == FetchClass())
		return true;
	return Super::MergePickup(offered);
}

bool APuzzleItem::UseItem(bool)
{
	if (Owner == nullptr)
		return false;
	if (P_TracePuzzleUse(Owner, PuzzleItemNumber))
		return true;
	S_PlayNamed(Owner, PuzzleFailChannel, "*puzzfail", 1.0f, ATTN_IDLE);
	// The message is for the one who tried, not for every screen of a net
	// game.
	if (P_IsPlayerViewActor(Owner, Game.ConsolePlayerNumber))
		C_ShowCenterMessageBold(INV_PuzzleFailText(FetchClass()));
	return false;
}
