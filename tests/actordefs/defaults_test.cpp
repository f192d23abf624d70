// Native class defaults: parents built first, metadata and labels inherited,
// the numbered properties' conversions and stores, the flags that follow
// from others, the conversation ids of the fourth game's data sets, and the
// per-game and per-speed lists.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "actordefs/classmeta.h"
#include "actordefs/defaults.h"
#include "actordefs/info.h"
#include "actordefs/labelbuilder.h"
#include "game/d_gameprofile.h"
#include "games/vendil/p_conversation.h"
#include "tests/actordefs/actordefs_support.h"
#include "tests/support/actorrecords.h"

namespace
{
// Builds the defaults of the actor class and three test classes and reads the results back from
// their default blocks, metadata and labels. Some tests run BuildDefaults; others point
// ClassBeingDefined, and where needed DefaultsBeingDefined, at a class by hand and call the
// conversion or the setter directly. State holds the globals that both ways change. The tests at
// the end need no built class and do without the fixture.
class NativeDefaultsTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		LinkTestRecords(State);
		State.Keep(GameProfile).Keep(ClassBeingDefined).Keep(DefaultsBeingDefined);
		for (FActorClassInfo *info : {&AActorClassInfo, &TrooperInfo, &SergeantInfo, &RocketInfo})
			HoldBuiltDefaults(State, info);
	}

	// A field of a class's default instance.
	template <typename T>
	DEFAULTS_ACCESS static T Field(const FActorClassInfo &info, T AActor::*field)
	{
		// Defaults is a raw byte block read as an actor, so the class must have been built before
		// a test asks for a field.
		return reinterpret_cast<const AActor *>(info.Class->Defaults)->*field;
	}

	// The top-level label names of a class, in their stored order.
	static std::vector<int32_t> TopLabels(const FActorClassInfo &info)
	{
		std::vector<int32_t> names;
		if (info.StateLabels != nullptr)
			for (int32_t i = 0; i < info.StateLabels->NumLabels; ++i)
				names.push_back(info.StateLabels->Labels[i].Name);
		return names;
	}

	FScopedState State;
};

TEST_F(NativeDefaultsTest, BuildsTheParentFirstAndInheritsItsValues)
{
	GameProfile.GameType = GAME_Tesk;
	// Only the sergeant is built by name; the two checks that follow show that this built its
	// ancestors too.
	SergeantInfo.BuildDefaults();
	ASSERT_NE(AActor::StaticClass.Defaults, nullptr);
	ASSERT_NE(ATestTrooper::StaticClass.Defaults, nullptr);
	EXPECT_EQ(Field(SergeantInfo, &AActor::health), 30);
	EXPECT_EQ(Field(TrooperInfo, &AActor::health), 60);
	EXPECT_EQ(Field(SergeantInfo, &AActor::flagword1), AActor::MF_COUNTKILL | AActor::MF_SOLID);
	EXPECT_EQ(Field(SergeantInfo, &AActor::renderstyle), 0u) << "a style number outside the table is style 0";
	EXPECT_EQ(Field(TrooperInfo, &AActor::renderstyle), RenderStyleTable[6]);
	EXPECT_STREQ(ATestSergeant::StaticClass.Meta.GetString(ACMETA_Obituary), "%o was shot by a trooper.");
	EXPECT_STREQ(ATestTrooper::StaticClass.Meta.GetString(ACMETA_Tag), "Former human trooper");
	EXPECT_EQ(ATestSergeant::StaticClass.Symbols.ParentSymbols, &ATestTrooper::StaticClass.Symbols);
	// The parents are built before the class itself, so the sergeant is the last class the global
	// was set to.
	EXPECT_EQ(ClassBeingDefined, &ATestSergeant::StaticClass);

	// A second build changes nothing.
	uint8_t *const block = ATestSergeant::StaticClass.Defaults;
	// The same block address shows that the second call did not allocate again, which would leave
	// pointers to the old block dangling.
	SergeantInfo.BuildDefaults();
	EXPECT_EQ(ATestSergeant::StaticClass.Defaults, block);
}

TEST_F(NativeDefaultsTest, LabelsAreInheritedSortedByIndexAndCached)
{
	SergeantInfo.BuildDefaults();
	RocketInfo.BuildDefaults();
	// Spawn 89, See 90, Melee 92, Death 95: by index, not by text.
	EXPECT_EQ(TopLabels(TrooperInfo), (std::vector<int32_t>{NAME_Spawn, NAME_See, NAME_Melee, NAME_Death}));
	EXPECT_EQ(TrooperInfo.FindState(NAME_Melee), &TrooperStates[2]);
	const int32_t burn[] = {NAME_Death, NAME_Fire};
	// The last argument asks for an exact match, so a state here means that the tree really holds
	// Fire below Death and that the lookup did not fall back to Death.
	EXPECT_EQ(SergeantInfo.FindStateByPath(2, burn, true), &TrooperStates[2]);

	// The sergeant's 255 removed the inherited Melee; its numbers index the
	// trooper's states.
	EXPECT_EQ(SergeantInfo.FindState(NAME_Melee), nullptr);
	EXPECT_EQ(SergeantInfo.FindState(NAME_Missile), &TrooperStates[3]);
	EXPECT_EQ(SergeantInfo.FindState(NAME_See), &TrooperStates[1]);
	// These fields of the default instance must agree with what FindState gives for the same
	// labels, including null for the removed Melee.
	EXPECT_EQ(Field(SergeantInfo, &AActor::spawnlabelstate), &TrooperStates[0]);
	EXPECT_EQ(Field(SergeantInfo, &AActor::seelabelstate), &TrooperStates[1]);
	EXPECT_EQ(Field(SergeantInfo, &AActor::meleelabelstate), nullptr);
	EXPECT_EQ(Field(SergeantInfo, &AActor::missilelabelstate), &TrooperStates[3]);

	// The actor class's own Spawn is its state 2; a direct child that keeps
	// it gets state 0 instead.
	EXPECT_EQ(AActorClassInfo.FindState(NAME_Spawn), &AActorStates[AActor::S_ActorSpawn]);
	EXPECT_EQ(RocketInfo.FindState(NAME_Spawn), &AActorStates[AActor::S_ActorNone]);
	EXPECT_EQ(RocketInfo.FindState(NAME_Death), &RocketStates[0]);
	// The builder is shared by the classes, so labels left in it would leak into the next class
	// built.
	EXPECT_TRUE(LabelBuilder.empty());
}

TEST_F(NativeDefaultsTest, DependentFlagsFollowTheGame)
{
	struct FCase
	{
		uint32_t GameType;
		bool Splatter;
	};
	for (const FCase &c : {FCase{GAME_Tesk, false}, FCase{GAME_Morvane, true}, FCase{GAME_Talvo, true},
	                       FCase{GAME_Vendil, false}})
	{
		// Set before the builds, because the flag is worked out while the defaults are built.
		GameProfile.GameType = c.GameType;
		RocketInfo.BuildDefaults();
		TrooperInfo.BuildDefaults();
		EXPECT_EQ((Field(RocketInfo, &AActor::flagword5) & AActor::MF5_BLOODSPLATTER) != 0, c.Splatter) << c.GameType;
		EXPECT_EQ(Field(TrooperInfo, &AActor::flagword5) & AActor::MF5_BLOODSPLATTER, 0u) << "not a missile";
		for (FObjectClass *type : {&ATestRocket::StaticClass, &ATestTrooper::StaticClass, &AActor::StaticClass})
		{
			// A class that already has defaults is not built again, so they are freed and cleared
			// for the next game type to take effect.
			free(type->Defaults);
			type->Defaults = nullptr;
		}
	}
	TrooperInfo.BuildDefaults();
	// Comparing whole words also shows that no other flag came along. This build runs under the
	// last game type of the loop.
	EXPECT_EQ(Field(TrooperInfo, &AActor::flagword3), AActor::MF3_ISMONSTER);
	EXPECT_EQ(Field(TrooperInfo, &AActor::flagword4), AActor::MF4_CANUSEWALLS);
}

TEST_F(NativeDefaultsTest, ConvertsValuesByTheirKind)
{
	ClassBeingDefined = &ATestTrooper::StaticClass;
	struct FCase
	{
		int32_t Number;
		int32_t Value;
		int32_t Stored;
	};
	// The adjustment acts as a signed 24-bit number: the top byte is dropped and bit 23 is the
	// sign. So 0x00F00000 becomes 0x00F00000 - 0x01000000, which is -16 * 65536, while 0x007F0000
	// stays positive. Health passes through unchanged.
	const FCase cases[] = {
		{DP_WeaponYAdjust, int32_t(0xFF000000), 0},
		{DP_WeaponYAdjust, 0x00F00000, -16 * 65536},
		{DP_WeaponYAdjust, 0x007F0000, 0x7F * 65536},
		{DP_Health, -5, -5},
	};
	for (const FCase &c : cases)
		EXPECT_EQ(ConvertDefaultValue(c.Number, nullptr, c.Value).Int, c.Stored) << c.Number << " " << c.Value;
	// No sound table yet: every sound is id 0.
	EXPECT_EQ(ConvertDefaultValue(DP_SeeSound, "grunt/sight", 0).Int, 0);
	const int32_t ammo = ConvertDefaultValue(DP_WeaponAmmoType1, "TestAmmoNameOnly", 0).Int;
	EXPECT_STREQ(NameTable.TextAt(ammo), "TestAmmoNameOnly") << "names are added";
	EXPECT_EQ(ConvertDefaultValue(DP_WeaponProjectileType, "TestRocket", 0).Class, &ATestRocket::StaticClass);
	GameProfile.GameType = GAME_Morvane;
	// The value passed is 0, so the 16 here and the 25 below come from the game type alone.
	EXPECT_EQ(ConvertDefaultValue(DP_ItemDefMaxAmount, nullptr, 0).Int, 16);
	GameProfile.GameType = GAME_Talvo;
	EXPECT_EQ(ConvertDefaultValue(DP_ItemDefMaxAmount, nullptr, 0).Int, 25);
}

TEST_F(NativeDefaultsTest, FlagWordsAreReplacedSetAndCleared)
{
	TrooperInfo.BuildDefaults();
	ClassBeingDefined = &ATestTrooper::StaticClass;
	// The setters write through this pointer, so it must be the block that Field reads afterwards.
	DefaultsBeingDefined = reinterpret_cast<AActor *>(ATestTrooper::StaticClass.Defaults);
	// Word 3 goes from its built value to 0x0F, then 0x3F with 0x30 set, then 0x3A with 0x05
	// cleared.
	SetDefaultInt(DP_Flags3, 0x0F);
	SetDefaultInt(DP_FlagsSet3, 0x30);
	SetDefaultInt(DP_FlagsClear3, 0x05);
	SetDefaultInt(DP_FlagsSet5, 0x100);
	// One number past the last property and one before the first: neither may disturb the words
	// checked below.
	SetDefaultInt(DP_LastProperty + 1, 7);
	SetDefaultInt(0, 7);
	EXPECT_EQ(Field(TrooperInfo, &AActor::flagword3), 0x3Au);
	EXPECT_EQ(Field(TrooperInfo, &AActor::flagword5), 0x100u);
	EXPECT_EQ(Field(TrooperInfo, &AActor::flagword1), AActor::MF_COUNTKILL | AActor::MF_SOLID);
	SetDefaultInt(DP_PainChance, 200);
	SetDefaultInt(DP_SeeSound, 5);  // a text property: the integer is not the sound
	EXPECT_EQ(Field(TrooperInfo, &AActor::painchance), 200);
	EXPECT_EQ(Field(TrooperInfo, &AActor::seesound), 0);
}

TEST_F(NativeDefaultsTest, ConversationIdsFollowTheDataSet)
{
	State.Hold(ConversationClasses);
	ClassBeingDefined = &ATestTrooper::StaticClass;
	struct FCase
	{
		uint32_t Flags;
		int Id;
	};
	// Bit 0x4 turns the choice to the demo ids, and 0x100 picks the newer one only together with
	// it: alone it still gives id 5.
	for (const FCase &c : {FCase{0, 5}, FCase{0x4, 6}, FCase{0x104, 7}, FCase{0x100, 5}})
	{
		// Without this the slot filled by the previous case would still be set.
		memset(ConversationClasses, 0, sizeof(ConversationClasses));
		GameProfile.Flags = c.Flags;
		SetDefaultInt(DP_ConversationID, 5);
		SetDefaultInt(DP_ConversationIDDemoOld, 6);
		SetDefaultInt(DP_ConversationIDDemoNew, 7);
		// One bad id for each property, so each data set meets one that applies to it: one past
		// the end, negative, or far too large. None may write a slot.
		SetDefaultInt(DP_ConversationID, NumConversationIds);
		SetDefaultInt(DP_ConversationIDDemoOld, -1);
		SetDefaultInt(DP_ConversationIDDemoNew, 100000);
		for (int id = 0; id < NumConversationIds; ++id)
			EXPECT_EQ(ConversationClasses[id], id == c.Id ? &ATestTrooper::StaticClass : nullptr)
				<< c.Flags << " " << id;
	}
}

using NativeDefaultsDeathTest = NativeDefaultsTest;

// googletest runs suites whose names end in DeathTest before the others, and the alias gives the
// fixture such a name.
TEST_F(NativeDefaultsDeathTest, AnUnknownClassOrStateEndsTheProgram)
{
	ClassBeingDefined = &ATestTrooper::StaticClass;
	EXPECT_DEATH(SetDefaultString(DP_WeaponProjectileType, "NoSuchTestClass"),
	             "Unknown class NoSuchTestClass in TestTrooper's default list");
	// The count is one past the last valid index, so this is the smallest number refused.
	EXPECT_DEATH(SetDefaultInt(DP_SeeState, TrooperStateCount),
	             "State 4 for property 66 is not among the states of TestTrooper's default list");
	ClassBeingDefined = &ATestSergeant::StaticClass;
	EXPECT_DEATH(SetDefaultInt(DP_WeaponFireState, 200),
	             "State 200 for property 113 is not among the states of TestSergeant's default list");
}

std::vector<int> Calls;
// The four objects join their lists as they are constructed. Within one source file that is the
// order of definition, which the expected sequence relies on.
FGameSetFunction FirstGameSet([] { Calls.push_back(1); });
FGameSetFunction SecondGameSet([] { Calls.push_back(2); });
FSpeedSetFunction FirstSpeedSet([](int32_t fast) { Calls.push_back(10 + fast); });
FSpeedSetFunction SecondSpeedSet([](int32_t fast) { Calls.push_back(20 + fast); });

TEST(NativeDefaults, GameAndSpeedListsRunInOrder)
{
	// The lists may already have run in this process and left entries behind.
	Calls.clear();
	ApplyGameDefaults();
	ApplySpeedDefaults(1);
	ApplySpeedDefaults(0);
	// The tens tell the function and the units the speed passed: 11 and 21 for fast, 10 and 20 for
	// normal.
	EXPECT_EQ(Calls, (std::vector<int>{1, 2, 11, 21, 10, 20}));
}

TEST(NativeDefaults, TheBuilderFindsWithoutCreating)
{
	FScopedState state;
	state.OnExit(DEF_ClearLabelBuilder);
	// Burn is the old spelling of Death.Fire, so Death comes into being only as a parent and has
	// no state of its own.
	DEF_SetStateLabel("Burn", &TrooperStates[2]);
	EXPECT_EQ(DEF_FindBuilderLabel("Death.Fire"), &TrooperStates[2]);
	EXPECT_EQ(DEF_FindBuilderLabel("Death"), nullptr);
	EXPECT_EQ(DEF_FindBuilderLabel("Death.Ice"), nullptr);
	EXPECT_EQ(DEF_FindBuilderLabel("See"), nullptr);
	// The failed lookups added neither See at the top nor Ice below Death. The assertion also
	// guards the index on the next line.
	ASSERT_EQ(LabelBuilder.size(), 1u);
	EXPECT_EQ(LabelBuilder[0].Children.size(), 1u);
	DEF_ClearLabelBuilder();
	EXPECT_TRUE(LabelBuilder.empty());
}
}  // namespace
