// Puzzle items: a use on the thing that expects the item's number spends
// one; a use elsewhere plays the owner's failure sound and shows the
// class's message, a string-table text or the engine's own; a cooperative
// game leaves a second copy of a carried item for the other players.
#include <gtest/gtest.h>

#include <string>

#include "actordefs/classmeta.h"
#include "actordefs/defaults.h"
#include "actordefs/info.h"
#include "console/c_console.h"
#include "console/c_print.h"
#include "core/stringtable.h"
#include "game/g_game.h"
#include "game/g_gamestate.h"
#include "play/actors/p_uselines.h"
#include "tests/objects/inventory/inventory_support.h"

namespace
{
class ATestPuzzle : public APuzzleItem
{
	DECLARE_OBJECT_CLASS(ATestPuzzle, APuzzleItem)
};
// Another puzzle class, for the cooperative rule.
class ATestOtherPuzzle : public APuzzleItem
{
	DECLARE_OBJECT_CLASS(ATestOtherPuzzle, APuzzleItem)
};
}  // namespace

DEFINE_OBJECT_CLASS(ATestPuzzle)
DEFINE_OBJECT_CLASS(ATestOtherPuzzle)

namespace
{
constexpr int32_t PuzzleNumber = 7;
const char *const EngineFailText = "Nothing like that fits here";

FActorState PuzzleStates[] = {NativeState("PUZL", 'A', -1, nullptr, nullptr)};

void PuzzleDefaults()
{
	SetDefaultInt(DP_Radius, 20 * FRACUNIT);
	SetDefaultInt(DP_Height, 16 * FRACUNIT);
	SetDefaultInt(DP_SpawnState, 0);
}

FActorClassInfo TestPuzzleInfo = {&ATestPuzzle::StaticClass, PuzzleStates, nullptr, nullptr, 1, GAMEFILTER_Any, 0,
                                  -1, nullptr, nullptr, nullptr, PuzzleDefaults};
FActorClassInfo OtherPuzzleInfo = {&ATestOtherPuzzle::StaticClass, PuzzleStates, nullptr, nullptr, 1,
                                   GAMEFILTER_Any, 0, -1, nullptr, nullptr, nullptr, PuzzleDefaults};

FActorClassInfo *NativeInfoOf(const FObjectClass *type)
{
	for (FActorClassInfo *info : NativeActorClassInfos())
	{
		if (info->Class == type)
			return info;
	}
	return nullptr;
}

class PuzzleItems : public InventoryWorld
{
protected:
	PuzzleItems()
	{
		FActorClassInfo *native = NativeInfoOf(&APuzzleItem::StaticClass);
		EXPECT_NE(native, nullptr);
		if (native != nullptr)
			World.UseClass(*native);
		World.UseClass(TestPuzzleInfo);
		World.UseClass(OtherPuzzleInfo);
		const int savedDeathmatch = deathmatch;
		World.State.OnExit([savedDeathmatch] {
			deathmatch = savedDeathmatch;
			ATestPuzzle::StaticClass.Meta.Clear();
			for (const char *key : {"TXT_USEPUZZLEFAILED", "PZ_KEY"})
				LANG_Add(key, key);
		});
		deathmatch = 0;
		LANG_Add("TXT_USEPUZZLEFAILED", EngineFailText);
		LANG_Add("PZ_KEY", "The key text");
		Body->Angle = 0;  // east, towards the puzzle thing
	}

	// A thing in reach ahead of the body that expects the item numbered so.
	AActor *PlacePuzzleThing(int32_t number)
	{
		AActor *thing = World.Spawn<ALevelWalker>(100, 64);
		thing->Special = PuzzleItemSpecial;
		thing->args[0] = number;
		return thing;
	}
};

// Whether a console line from the first one on shows the text.
bool ConsoleShows(int first, const std::string &text)
{
	for (int i = first; i < C_ConsoleLineCount(); ++i)
	{
		if (std::string(C_ConsoleLineText(i)).find(text) != std::string::npos)
			return true;
	}
	return false;
}

// The fields of a default instance, read as the defaults must be.
struct FPuzzleDefaults
{
	uint32_t Flags1;
	uint32_t ItemFlags;
	int32_t MaxAmount;
};
DEFAULTS_ACCESS FPuzzleDefaults DefaultsOf(const FObjectClass &type)
{
	const auto *defaults = reinterpret_cast<const APuzzleItem *>(type.Defaults);
	return {defaults->flagword1, defaults->ItemFlags, defaults->MaxAmount};
}

TEST_F(PuzzleItems, DefaultsOfTheNativeClass)
{
	const FPuzzleDefaults defaults = DefaultsOf(ATestPuzzle::StaticClass);
	EXPECT_EQ(defaults.Flags1 & (AActor::MF_PICKUPITEM | AActor::MF_NOGRAVITY),
	          uint32_t(AActor::MF_PICKUPITEM | AActor::MF_NOGRAVITY));
	EXPECT_NE(defaults.ItemFlags & AInventory::INVBAR, 0u);
	EXPECT_EQ(defaults.MaxAmount, 25);
}

// The message of a failed use, by the class's metadata; a '$' names a key,
// a missing key falls back to the engine's text, and a message is shown as
// it is written, never formatted. Another player's failure is heard but not
// shown here.
TEST_F(PuzzleItems, UseSpendsTheItemOnlyWhereItFits)
{
	struct FCase
	{
		const char *What;
		int32_t ThingNumber;
		const char *Message;  // the class's failure message, null for none
		int ConsolePlayer;
		bool Used;
		const char *Shown;    // null when nothing is shown
	} const cases[] = {
		{"thing of this number", PuzzleNumber, nullptr, 0, true, nullptr},
		{"thing of another number", PuzzleNumber + 1, nullptr, 0, false, EngineFailText},
		{"own message", PuzzleNumber + 1, "It will not fit", 0, false, "It will not fit"},
		{"string-table key", PuzzleNumber + 1, "$PZ_KEY", 0, false, "The key text"},
		{"missing key", PuzzleNumber + 1, "$PZ_NO_SUCH_KEY", 0, false, EngineFailText},
		{"no format", PuzzleNumber + 1, "100%s %n %d", 0, false, "100%s %n %d"},
		{"another player's failure", PuzzleNumber + 1, nullptr, 1, false, nullptr},
	};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.What);
		ATestPuzzle::StaticClass.Meta.Clear();
		if (c.Message != nullptr)
			ATestPuzzle::StaticClass.Meta.SetString(AIMETA_PuzzFailMessage, c.Message);
		Game.ConsolePlayerNumber = c.ConsolePlayer;
		AActor *thing = PlacePuzzleThing(c.ThingNumber);
		auto *item = Carry<ATestPuzzle>(Body, 2);
		item->PuzzleItemNumber = PuzzleNumber;
		PlayedSounds.clear();
		const int firstLine = C_ConsoleLineCount();

		EXPECT_EQ(Body->UseInventory(item), c.Used);
		EXPECT_EQ(item->Amount, c.Used ? 1 : 2);
		EXPECT_EQ(thing->Special == 0, c.Used);
		bool failSound = false;
		for (const FPlayedSound &sound : PlayedSounds)
		{
			if (sound.Name == "*puzzfail")
			{
				failSound = true;
				EXPECT_EQ(sound.Flags, 2);
				EXPECT_EQ(sound.Attenuation, 2);
			}
		}
		EXPECT_EQ(failSound, !c.Used);
		if (c.Shown != nullptr)
		{
			EXPECT_STREQ(INV_PuzzleFailText(&ATestPuzzle::StaticClass), c.Shown);
			EXPECT_TRUE(ConsoleShows(firstLine, c.Shown));
		}
		else
			EXPECT_EQ(C_ConsoleLineCount(), firstLine);
		item->Destroy();
		thing->Destroy();
	}
}

// In a cooperative game a second copy of a carried class stays for the
// other players; in every multiplayer game a taken one stays in the map.
TEST_F(PuzzleItems, CooperativeGamesLeaveASecondCopyInTheMap)
{
	struct FCase
	{
		const char *What;
		bool Multiplayer;
		int Deathmatch;
		bool SameClassCarried;
		int32_t CarriedAfter;  // of the map item's class
		bool MapItemLeft;      // still there to be taken
	} const cases[] = {
		{"single player", false, 0, true, 2, false},
		{"cooperative, same class", true, 0, true, 1, true},
		{"cooperative, other class", true, 0, false, 1, true},
		{"deathmatch, same class", true, 1, true, 2, true},
	};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.What);
		Game.MultiplayerGame = c.Multiplayer;
		deathmatch = c.Deathmatch;
		if (c.SameClassCarried)
			Carry<ATestPuzzle>(Body, 1);
		else
			Carry<ATestOtherPuzzle>(Body, 1);
		auto *map = Place<ATestPuzzle>(64, 64);
		map->Touch(Body);
		auto *held = static_cast<AInventory *>(Body->FindInventory(&ATestPuzzle::StaticClass));
		ASSERT_NE(held, nullptr);
		EXPECT_EQ(held->Amount, c.CarriedAfter);
		EXPECT_EQ((map->flagword1 & AActor::MF_PICKUPITEM) != 0, c.MapItemLeft);
		P_DestroyInventoryItemsWhere(Body, [](AInventory *) { return true; });
		if (map->Owner == nullptr)
			map->Destroy();
	}
}
}  // namespace
