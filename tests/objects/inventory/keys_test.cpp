// Keys and locks: LOCKDEFS texts become locks and key numbers (or script
// errors naming the line), P_TryLock opens or refuses and tells only the
// console player's camera, and keys stay or merge as the game asks.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "actordefs/defaults.h"
#include "actordefs/info.h"
#include "core/m_error.h"
#include "core/objectclass.h"
#include "core/stringtable.h"
#include "game/d_gameprofile.h"
#include "game/g_gamestate.h"
#include "objects/inventory/a_keys.h"
#include "play/actors/p_player.h"
#include "sound/s_soundtable.h"
#include "tests/objects/inventory/inventory_support.h"
#include "tests/objects/inventory/message_seam.h"

namespace
{
// Three sibling keys without fields of their own, so the tests tell them apart by class alone: by
// the number each is given and the groups it appears in.
class ATestRedKey : public AKey
{
	DECLARE_OBJECT_CLASS(ATestRedKey, AKey)
};
class ATestBlueKey : public AKey
{
	DECLARE_OBJECT_CLASS(ATestBlueKey, AKey)
};
class ATestGoldKey : public AKey
{
	DECLARE_OBJECT_CLASS(ATestGoldKey, AKey)
};
}  // namespace

DEFINE_OBJECT_CLASS(ATestRedKey)
DEFINE_OBJECT_CLASS(ATestBlueKey)
DEFINE_OBJECT_CLASS(ATestGoldKey)

namespace
{
FActorState KeyStates[] = {NativeState("TKEY", 'A', -1, nullptr, nullptr)};

// The same shape as the stack item, but with no maximum amount; the merge test writes MaxAmount on
// the carried key itself.
void KeyShape()
{
	SetDefaultInt(DP_Radius, 20 * FRACUNIT);
	SetDefaultInt(DP_Height, 16 * FRACUNIT);
	SetDefaultInt(DP_FlagsSet1, int32_t(AActor::MF_PICKUPITEM));
	SetDefaultInt(DP_SpawnState, 0);
}

FActorClassInfo RedKeyInfo = {&ATestRedKey::StaticClass, KeyStates, nullptr, nullptr, 1, GAMEFILTER_Any, 0, -1,
                              nullptr, nullptr, nullptr, KeyShape};
FActorClassInfo BlueKeyInfo = {&ATestBlueKey::StaticClass, KeyStates, nullptr, nullptr, 1, GAMEFILTER_Any, 0, -1,
                               nullptr, nullptr, nullptr, KeyShape};
FActorClassInfo GoldKeyInfo = {&ATestGoldKey::StaticClass, KeyStates, nullptr, nullptr, 1, GAMEFILTER_Any, 0, -1,
                               nullptr, nullptr, nullptr, KeyShape};

// Goes through the native class infos for the one that belongs to this class. Null when there is
// none, which the Keys constructor turns into a failed expectation before it would use the
// pointer.
FActorClassInfo *NativeInfoOf(const FObjectClass *type)
{
	for (FActorClassInfo *info : NativeActorClassInfos())
	{
		if (info->Class == type)
			return info;
	}
	return nullptr;
}

// Reading LOCKDEFS numbers key classes, not single keys, so the number is read from the class's
// default block. The class must be AKey or derive from it, and must have its defaults.
DEFAULTS_ACCESS int KeyNumberOf(const FObjectClass &type)
{
	return reinterpret_cast<const AKey *>(type.Defaults)->KeyNumber;
}

DEFAULTS_ACCESS uint32_t DefaultItemFlagsOf(const FObjectClass &type)
{
	return reinterpret_cast<const AKey *>(type.Defaults)->ItemFlags;
}

const FObjectClass *ClassNamed(const std::string &name)
{
	return FObjectClass::FindClassNamed(name.c_str());
}

// Adds to the item world the AKey class, the three test keys, two known sounds and one entry in
// the string table. The InventoryWorld constructor has already run by then, so the body exists and
// printing is captured.
class Keys : public InventoryWorld
{
protected:
	Keys()
	{
		FActorClassInfo *native = NativeInfoOf(&AKey::StaticClass);
		EXPECT_NE(native, nullptr);
		if (native != nullptr)
			World.UseClass(*native);
		for (FActorClassInfo *info : {&RedKeyInfo, &BlueKeyInfo, &GoldKeyInfo})
			World.UseClass(*info);
		// The lock table, the sound table and the switches are global and are written below or by
		// the tests, so they are handed over before the first change.
		World.State.Hold(LockDefs())
			.Hold(SoundTable)
			.Keep(Game.ConsolePlayerNumber)
			.Keep(Game.MultiplayerGame)
			.Keep(RecordSounds)
			.Keep(RecordCenterMessages);
		// Runs before the table comes back, so no test key keeps a number.
		World.State.OnExit([] {
			LockDefs().Reset();
			CenterMessages.clear();
			// Makes the entry's text its own name again, so the sentence set below does not
			// outlast the test.
			LANG_Add("TEST_LOCK_TEXT", "TEST_LOCK_TEXT");
		});
		S_AddSoundRecord("{ no sound }", -1);
		KeyTry = S_AddSoundRecord(FLock::DefaultLockedSound, -1);
		Creak = S_AddSoundRecord("door/creak", -1);
		// Locks name their sounds by text, so the hash is rebuilt after the last record is added
		// and before a LOCKDEFS text is read.
		S_RebuildSoundHash();
		LANG_Add("TEST_LOCK_TEXT", "The text of the table");
		Game.ConsolePlayerNumber = 0;
		Game.MultiplayerGame = false;
		RecordSounds = true;
		RecordCenterMessages = true;
	}

	// The text read as the only LOCKDEFS after a reset: the error message, or
	// empty.
	static std::string Read(const char *text, uint32_t game = GAME_Tesk)
	{
		FLockTable &table = LockDefs();
		// Drops the locks and key numbers of the text before, so that each case starts counting
		// keys at 1.
		table.Reset();
		try
		{
			table.ReadText(FLockTable::LumpName, text, strlen(text), game);
			// Keeps a later lock query from reading LOCKDEFS again over this text. A script error
			// leaves ReadText by exception and skips this line, so the table is then not marked as
			// read.
			table.MarkRead();
		}
		catch (const CRecoverableError &error)
		{
			return error.GetMessage();
		}
		return "";
	}

	uint32_t KeyTry = 0;
	uint32_t Creak = 0;
};

// The key groups of a lock as class names, groups joined by '|'.
std::string GroupsOf(const FLock &lock)
{
	// A lock with the groups { TestBlueKey, TestRedKey } and { TestGoldKey } gives "TestBlueKey
	// TestRedKey|TestGoldKey", in the order of the definition; a lock without groups gives an
	// empty text.
	std::string text;
	for (const std::vector<const FObjectClass *> &group : lock.KeyGroups)
	{
		if (!text.empty())
			text += '|';
		for (size_t i = 0; i < group.size(); ++i)
			text += (i != 0 ? " " : "") + std::string(group[i]->TypeName.GetText());
	}
	return text;
}

// Keys are numbered from 1 as the text first names them. In the second case TestBlueKey comes
// first, then TestRedKey, then TestGoldKey, so the Red, Blue, Gold columns hold 2, 1, 3. Locks of
// another game and lock -1 do not number their keys.
TEST_F(Keys, DefinitionsBecomeLocksAndNumberKeysInFirstAppearance)
{
	struct FCase
	{
		const char *What;
		const char *Text;
		uint32_t Game;
		int Lock;             // the lock looked at
		bool Defined;
		const char *Groups;
		// When a lock gives just one of the two messages, the other takes the same text, so "Need"
		// or "Far" alone is expected in both columns.
		const char *Message;
		const char *Remote;
		// One byte each for red, green and blue, red highest: MAPCOLOR 255 0 16 becomes 0xFF0010.
		// It is 0 when the lock names no colour.
		uint32_t Color;
		bool Creaks;          // locked sound door/creak, else the default
		// Zero means that no lock numbered the key.
		int Red, Blue, Gold;  // key numbers afterwards
	} const cases[] = {
		{"one key", "LOCK 1 { TestRedKey }", GAME_Tesk, 1, true, "TestRedKey", "", "", 0, false, 1, 0, 0},
		{"every entry, any case",
		 "lock 3 tesk { any { TestBlueKey TestRedKey } TestGoldKey message \"Need\" mapcolor 255 0 16 "
		 "lockedsound door/creak }",
		 GAME_Tesk, 3, true, "TestBlueKey TestRedKey|TestGoldKey", "Need", "Need", 0xFF0010, true, 2, 1, 3},
		{"remote message copied, empty group and stray word dropped",
		 "LOCK 2 { REMOTEMESSAGE \"Far\" ANY { } NotAClass }", GAME_Tesk, 2, true, "", "Far", "Far", 0, false, 0,
		 0, 0},
		{"both messages kept", "LOCK 2 { MESSAGE \"a\" REMOTEMESSAGE \"b\" }", GAME_Tesk, 2, true, "", "a", "b", 0,
		 false, 0, 0, 0},
		{"another game's lock numbers nothing", "LOCK 2 TALVO { TestRedKey NoSuchKey } LOCK 4 { TestBlueKey }",
		 GAME_Tesk, 2, false, "", "", "", 0, false, 0, 1, 0},
		{"the running game's lock", "LOCK 2 TALVO { TestRedKey }", GAME_Talvo, 2, true, "TestRedKey", "", "", 0,
		 false, 1, 0, 0},
		{"lock -1 is thrown away", "LOCK -1 { TestRedKey } LOCK 5 { TestBlueKey }", GAME_Tesk, -1, false, "", "",
		 "", 0, false, 0, 1, 0},
		{"a replaced lock", "LOCK 1 { TestRedKey } LOCK 1 { TestBlueKey MESSAGE \"b\" }", GAME_Tesk, 1, true,
		 "TestBlueKey", "b", "b", 0, false, 1, 2, 0},
		{"CLEARLOCKS", "LOCK 1 { TestRedKey } clearlocks LOCK 2 { TestBlueKey }", GAME_Tesk, 1, false, "", "", "",
		 0, false, 0, 1, 0},
		{"the last definable lock", "LOCK 254 { TestGoldKey }", GAME_Tesk, 254, true, "TestGoldKey", "", "", 0,
		 false, 0, 0, 1},
	};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.What);
		ASSERT_EQ(Read(c.Text, c.Game), "");
		const FLock *lock = LockDefs().Find(c.Lock);
		ASSERT_EQ(lock != nullptr, c.Defined);
		if (lock != nullptr)
		{
			EXPECT_EQ(GroupsOf(*lock), c.Groups);
			EXPECT_EQ(lock->Message, c.Message);
			EXPECT_EQ(lock->RemoteMessage, c.Remote);
			EXPECT_EQ(lock->MapColor, c.Color);
			EXPECT_EQ(lock->LockedSound, c.Creaks ? Creak : KeyTry);
		}
		// Checked even when the lock looked at is not defined. Replacing a lock keeps the numbers
		// already given, so TestRedKey stays 1 and TestBlueKey gets 2, while CLEARLOCKS starts the
		// count again and leaves TestRedKey at 0 and TestBlueKey at 1.
		EXPECT_EQ(KeyNumberOf(ATestRedKey::StaticClass), c.Red);
		EXPECT_EQ(KeyNumberOf(ATestBlueKey::StaticClass), c.Blue);
		EXPECT_EQ(KeyNumberOf(ATestGoldKey::StaticClass), c.Gold);
	}
}

// A name that is no class at all is an error inside ANY, but directly in a lock it is dropped, as
// NotAClass is in the test above. A class that exists but is no inventory item is an error in both
// places.
TEST_F(Keys, BadDefinitionsAreScriptErrorsNamingTheLine)
{
	struct FCase
	{
		const char *Text;
		const char *Message;
		int Line;
	} const cases[] = {
		{"LOCK 255 { }", "Lock index 255 out of range", 1},
		{"LOCK 0 { }", "Lock index 0 out of range", 1},
		{"LOCK 1 { }\nFOO", "Unknown command FOO in LockDef", 2},
		{"LOCK 1 { ANY { NoSuchKey } }", "Unknown item 'NoSuchKey'", 1},
		{"LOCK 1 { ANY { TestPawn } }", "'TestPawn' is not an inventory item", 1},
		{"LOCK 1 {\nTestPawn }", "'TestPawn' is not an inventory item", 2},
		// A component out of range is refused, not spilt into the others.
		{"LOCK 1 {\n\nMAPCOLOR 256 0 0 }", "MAPCOLOR component 256 out of range", 3},
		{"LOCK 1 { MAPCOLOR 0 -1 0 }", "MAPCOLOR component -1 out of range", 1},
	};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.Text);
		const std::string error = Read(c.Text);
		// A text that is accepted gives an empty string, so both searches fail and the case is
		// reported.
		EXPECT_NE(error.find("Script error, \"LOCKDEFS\" line " + std::to_string(c.Line) + ":"), std::string::npos)
			<< error;
		EXPECT_NE(error.find(c.Message), std::string::npos) << error;
	}
}

// Key numbers are one byte: the 256th key would get "no key" and later ones
// would share numbers, so it is refused.
TEST_F(Keys, TheKeyAfterTheLastNumberIsAnError)
{
	const unsigned classCount = FObjectClass::AllClasses().Size();
	// The class list is global, so the classes derived below are removed again at the end, back to
	// the count taken here.
	World.State.OnExit([classCount] { FObjectClass::RemoveDerivedClassesSince(classCount); });
	std::string text = "LOCK 1 {\n";
	// The limit is included, so this makes MaxKeys + 1 classes, TestManyKey0 to TestManyKey255,
	// one more than there are numbers.
	for (int i = 0; i <= FLockTable::MaxKeys; ++i)
	{
		const std::string name = "TestManyKey" + std::to_string(i);
		ATestRedKey::StaticClass.DeriveClass(FNameRef(name.c_str()), sizeof(ATestRedKey));
		text += name + "\n";
	}
	text += "}";
	const std::string error = Read(text.c_str());
	EXPECT_NE(error.find("line " + std::to_string(FLockTable::MaxKeys + 2) + ":"), std::string::npos) << error;
	EXPECT_NE(error.find("Too many keys in LOCKDEFS"), std::string::npos) << error;
	// Names count from 0 and key numbers from 1, so TestManyKey254 has the last number, 255. It
	// was written before the error and stays.
	EXPECT_EQ(KeyNumberOf(*ClassNamed("TestManyKey254")), FLockTable::MaxKeys);
}

TEST_F(Keys, NumberedKeysAndLockColours)
{
	ASSERT_EQ(Read("LOCK 1 { ANY { TestBlueKey TestRedKey } MAPCOLOR 0 0 7 }\nLOCK 2 { TestRedKey }"), "");
	// The classes come in the order of their numbers, and TestRedKey appears once although two
	// locks name it.
	EXPECT_EQ(P_NumberedKeyClasses(),
	          (std::vector<FObjectClass *>{&ATestBlueKey::StaticClass, &ATestRedKey::StaticClass}));
	struct FCase
	{
		int Lock;
		// Signed, so that -1 can mean no colour beside every packed colour; MAPCOLOR 0 0 7 packs
		// to 7.
		int32_t Color;
	} const cases[] = {
		{1, 7},
		{2, -1},  // no colour: the automap's own locked-door colour
		{3, -1},
		{0, -1},
		{255, -1},
		{256, -1},
		{-1, -1},
	};
	for (const FCase &c : cases)
		EXPECT_EQ(P_LockColor(c.Lock), c.Color) << c.Lock;
}

// The give-all cheat and the key-giving start spots give the keys some lock
// uses, and no other key class.
TEST_F(Keys, GiveAllKeysGivesTheNumberedKeysOnly)
{
	// Read runs as GAME_Tesk unless told otherwise, so the TALVO lock is passed over and
	// TestGoldKey gets no number.
	ASSERT_EQ(Read("LOCK 1 { ANY { TestBlueKey TestRedKey } }\nLOCK 2 TALVO { TestGoldKey }"), "");
	Body->GiveAllKeys();
	EXPECT_NE(Body->FindInventory(&ATestRedKey::StaticClass), nullptr);
	EXPECT_NE(Body->FindInventory(&ATestBlueKey::StaticClass), nullptr);
	EXPECT_EQ(Body->FindInventory(&ATestGoldKey::StaticClass), nullptr);
}

TEST_F(Keys, TryLockOpensOrTellsTheConsoleCamera)
{
	// Lock 3 has no message, so its refusal is heard but shows nothing. Lock 4 has no key groups,
	// and the $ makes its message a name to look up in the string table, where the fixture put the
	// text.
	ASSERT_EQ(Read("LOCK 1 { TestRedKey MESSAGE \"Red needed\" }\n"
	               "LOCK 2 { TestRedKey TestBlueKey REMOTEMESSAGE \"Far away\" MESSAGE \"Close\" "
	               "LOCKEDSOUND door/creak }\n"
	               "LOCK 3 { ANY { TestRedKey TestBlueKey } }\n"
	               "LOCK 4 { MESSAGE \"$TEST_LOCK_TEXT\" }\n"),
	          "");
	const char *const NoLock = "That doesn't seem to work";
	// One bit for each item, so a case can carry several, such as RED | BLUE for lock 2, which
	// needs a key from both of its groups.
	enum ECarried
	{
		NONE = 0,
		RED = 1,
		BLUE = 2,
		GOLD = 4,
		STACK = 8,
	};
	struct FCase
	{
		const char *What;
		// Locks 0 and 256 open for a body that carries nothing. Locks 9 and 255 have no definition
		// and refuse even with a key; 255 cannot get one, since LOCK 255 is out of range.
		int Lock;
		int Carried;
		bool Remote;
		bool Camera;  // the body is the console player's camera
		bool Opens;
		const char *Shown;  // null: nothing shown
		int Sound;          // 0 key try, 1 creak, -1 none
	} const cases[] = {
		{"lock 0", 0, NONE, false, true, true, nullptr, -1},
		{"lock 256", 256, NONE, false, true, true, nullptr, -1},
		{"no such lock", 9, RED, false, true, false, NoLock, 0},
		{"the last lock is never defined", 255, RED, false, true, false, NoLock, 0},
		{"the key", 1, RED, false, true, true, nullptr, -1},
		{"no key", 1, GOLD, false, true, false, "Red needed", 0},
		{"remote without its own message", 1, NONE, true, true, false, "Red needed", 0},
		{"one group missing", 2, RED, false, true, false, "Close", 1},
		{"one group missing, remote", 2, BLUE, true, true, false, "Far away", 1},
		{"every group", 2, RED | BLUE, false, true, true, nullptr, -1},
		{"one of a group", 3, BLUE, false, true, true, nullptr, -1},
		{"none of a group, no message", 3, GOLD | STACK, false, true, false, nullptr, 0},
		{"no groups: any key", 4, GOLD, false, true, true, nullptr, -1},
		{"no groups: an item is no key", 4, STACK, false, true, false, "The text of the table", 0},
		{"not the camera", 1, NONE, false, false, false, nullptr, -1},
		{"not the camera, no lock", 9, NONE, false, false, false, nullptr, -1},
	};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.What);
		std::vector<AInventory *> items;
		if (c.Carried & RED)
			items.push_back(Carry<ATestRedKey>(Body, 1));
		if (c.Carried & BLUE)
			items.push_back(Carry<ATestBlueKey>(Body, 1));
		if (c.Carried & GOLD)
			items.push_back(Carry<ATestGoldKey>(Body, 1));
		if (c.Carried & STACK)
			items.push_back(Carry<ATestStack>(Body, 1));
		// Only the view decides who is told. With the monster as the camera the lock still refuses
		// the body, but nothing is shown or played.
		G_Players[0].viewTarget = c.Camera ? static_cast<AActor *>(Body) : Monster;
		// Emptied after the items have joined the body, so the lists hold just what P_TryLock
		// itself shows and plays.
		PlayedSounds.clear();
		CenterMessages.clear();

		EXPECT_EQ(P_TryLock(Body, c.Lock, c.Remote), c.Opens);
		EXPECT_EQ(CenterMessages, c.Shown != nullptr ? std::vector<std::string>{c.Shown} : std::vector<std::string>{});
		if (c.Sound < 0)
			EXPECT_TRUE(PlayedSounds.empty());
		else
		{
			// An assertion, because the checks below read the first sound and there must be one.
			ASSERT_EQ(PlayedSounds.size(), 1u);
			EXPECT_EQ(PlayedSounds[0].Id, int(c.Sound == 1 ? Creak : KeyTry));
			EXPECT_EQ(PlayedSounds[0].Flags, 2);
			EXPECT_EQ(PlayedSounds[0].Attenuation, 1);
		}
		// A key left on the body would open locks in the cases that follow.
		for (AInventory *item : items)
			item->Destroy();
	}
	G_Players[0].viewTarget = Body;
	// With no actor a real lock refuses, yet lock 0 still opens, so the lock number counts before
	// the actor does.
	EXPECT_FALSE(P_TryLock(nullptr, 1, false));
	EXPECT_TRUE(P_TryLock(nullptr, 0, false));
}

// A cleared table is read again when a lock is asked; with no LOCKDEFS at
// all every lock refuses.
TEST_F(Keys, ClearedTableIsReadAgainOnUse)
{
	ASSERT_EQ(Read("LOCK 1 { TestRedKey }"), "");
	P_ClearLockDefs();
	EXPECT_FALSE(LockDefs().IsRead());
	// Clearing the table takes the number back from the key class as well, not just the lock.
	EXPECT_EQ(KeyNumberOf(ATestRedKey::StaticClass), 0);
	Carry<ATestRedKey>(Body, 1);
	// The body carries the key that lock 1 asked for, so the refusal comes from the lock being
	// gone and not from a missing key. This call is also what reads the table again, which the
	// next line checks.
	EXPECT_FALSE(P_TryLock(Body, 1, false));
	EXPECT_TRUE(LockDefs().IsRead());
}

TEST_F(Keys, KeysStayAndMergeAsTheGameAsks)
{
	// DefaultItemFlagsOf reads through this pointer, so a class without defaults has to stop the
	// test here.
	ASSERT_NE(AKey::StaticClass.Defaults, nullptr);
	EXPECT_NE(DefaultItemFlagsOf(AKey::StaticClass) & AInventory::INTERHUBSTRIP, 0u);

	struct FCase
	{
		const char *What;
		bool Multiplayer;
		bool SameClass;
		// What MergePickup returns. True means the carried key has dealt with the offer, even by
		// refusing it; false passes the offer on to the next item in the chain.
		bool Answers;
		bool Taken;  // PICKUPGOOD on the offered key
	} const cases[] = {
		{"single player, the same key vanishes", false, true, true, true},
		{"single player, another key goes down the chain", false, false, false, false},
		{"multiplayer, the base rule refuses a full stack", true, true, true, false},
		{"multiplayer, another key", true, false, false, false},
	};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.What);
		Game.MultiplayerGame = c.Multiplayer;
		auto *carried = Carry<ATestRedKey>(Body, 1);
		// With an amount of 1 the stack is already full, which is what makes the base rule refuse
		// the second key in multiplayer.
		carried->MaxAmount = 1;
		AInventory *offered = c.SameClass ? static_cast<AInventory *>(Place<ATestRedKey>())
		                                  : static_cast<AInventory *>(Place<ATestBlueKey>());
		// Cleared first, so that PICKUPGOOD afterwards can only have come from MergePickup.
		offered->ItemFlags &= ~AInventory::PICKUPGOOD;
		EXPECT_EQ(carried->MergePickup(offered), c.Answers);
		EXPECT_EQ((offered->ItemFlags & AInventory::PICKUPGOOD) != 0, c.Taken);
		// A key taken in single player is used up without adding to the one carried, so the amount
		// is 1 in all four cases.
		EXPECT_EQ(carried->Amount, 1);
		EXPECT_EQ(offered->StaysAfterPickup(), c.Multiplayer);
		offered->Destroy();
		carried->Destroy();
	}
}
}  // namespace
