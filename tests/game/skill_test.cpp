// Skills: skill blocks read from text, the properties of the current skill
// under the game-wide flags, redefinition, and the index clamp.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "core/sc_man.h"
#include "game/d_gameflags.h"
#include "game/d_gameprofile.h"
#include "game/g_playercmds.h"
#include "game/g_skill.h"
#include "platform/i_error.h"
#include "tests/support/capture.h"
#include "tests/support/scopedstate.h"

namespace
{
// Feeds short skill texts to the block reader and compares what the properties then answer with
// values worked out by hand. The definitions, the skill index and the flag words are global, so
// each test begins and ends with them reset. Read hands each block to G_ReadSkillBlock;
// G_GetSkillValue then answers for the skill that the index picks, while G_SkillDef gives the raw
// record. Factors come back in 16.16 fixed point, where 0x10000 is 1.0.
class Skills : public testing::Test
{
protected:
	void SetUp() override
	{
		G_FreeSkillDefs();
		skill = 0;
		dmflags = 0;
		dmflags2 = 0;
		State.Hold(GameProfile.GameType, GAME_Tesk);
	}

	void TearDown() override
	{
		G_FreeSkillDefs();
		skill = 2;
		dmflags = 0;
		dmflags2 = 0;
	}

	// Reads every "skill" block of the text; returns the word after the last
	// block, which the block reader must have put back.
	static std::string Read(const std::string &text)
	{
		FScriptScanner sc;
		sc.SC_OpenFromMemory("SKILLS", text.data(), text.size());
		// The word that ends one block is often the "skill" that opens the next, so the loop
		// depends on the block reader putting it back.
		while (sc.SC_NextString())
		{
			if (!sc.SC_TokenIs("skill"))
				return sc.TokenText;
			G_ReadSkillBlock(sc);
		}
		return "";
	}

	FScopedState State;
};

TEST_F(Skills, EveryPropertyIsZeroBeforeAnySkill)
{
	// With no skill defined, set flags must not raise a property above 0 either. The loop also
	// asks for the numbers -1 and 11.
	dmflags = 0x2000 | 0x8000;
	dmflags2 = 0x40;
	for (int property = -1; property <= 11; ++property)
		EXPECT_EQ(G_GetSkillValue(property), 0) << property;
	EXPECT_EQ(G_SkillCount(), 0);
}

TEST_F(Skills, BlockValuesReachTheProperties)
{
	Read("skill full ammofactor 1.5 doubleammofactor 3 damagefactor 0.5 fastmonsters disablecheats\n"
	     "easybossbrain autousehealth respawnlimit 3 ACSReturn 7 SpawnFilter \"Easy hard\"");
	struct FCase
	{
		int Property;
		int32_t Value;
	};
	// A factor is its text times 65536: 1.5 gives 98304, which is 0x18000. Aggressiveness is not
	// in the text and answers its default of 1.0.
	const FCase cases[] = {{SKILLP_AmmoFactor, 0x18000}, {SKILLP_DamageFactor, 0x8000}, {SKILLP_FastMonsters, 1},
		{SKILLP_RespawnTime, 0}, {SKILLP_RespawnLimit, 3}, {SKILLP_Aggressiveness, 0x10000},
		{SKILLP_DisableCheats, 1}, {SKILLP_AutoUseHealth, 1}, {SKILLP_SpawnFilter, 5}, {SKILLP_EasyBossBrain, 1},
		{SKILLP_ACSReturn, 7}, {11, 0}};
	for (const FCase &c : cases)
		EXPECT_EQ(G_GetSkillValue(c.Property), c.Value) << c.Property;

	// The flag counts when the value is asked for, not when the block is read: the answer moves
	// from 1.5 to 3.0.
	sv_doubleammo = true;
	EXPECT_EQ(G_GetSkillValue(SKILLP_AmmoFactor), 0x30000);
}

TEST_F(Skills, DefaultsAndServerFlags)
{
	Read("skill plain");
	EXPECT_EQ(G_GetSkillValue(SKILLP_AmmoFactor), 0x10000);
	EXPECT_EQ(G_GetSkillValue(SKILLP_FastMonsters), 0);
	EXPECT_EQ(G_GetSkillValue(SKILLP_SpawnFilter), 0);
	sv_doubleammo = true;
	EXPECT_EQ(G_GetSkillValue(SKILLP_AmmoFactor), 0x20000);
	sv_fastmonsters = true;
	EXPECT_EQ(G_GetSkillValue(SKILLP_FastMonsters), 1);
}

TEST_F(Skills, AggressivenessAndSpawnFilterTexts)
{
	struct FCase
	{
		const char *Text;
		int Property;
		int32_t Value;
	};
	// Aggressiveness is held to 0..1 and answered as 1 minus itself: 0.25 gives 0.75 * 65536 =
	// 49152, and 1.5 counts as 1 and gives 0. The filter adds 1 for easy, 2 for normal and 4 for
	// hard, found in any case and even run together; other words add nothing.
	const FCase cases[] = {
		{"Aggressiveness 1.5", SKILLP_Aggressiveness, 0},
		{"Aggressiveness -1", SKILLP_Aggressiveness, 65536},
		{"aggressiveness 0.25", SKILLP_Aggressiveness, 49152},
		{"SpawnFilter \"Easy hard\"", SKILLP_SpawnFilter, 5},
		{"spawnfilter NORMAL", SKILLP_SpawnFilter, 2},
		{"SpawnFilter \"EasyNormalHard\"", SKILLP_SpawnFilter, 7},
		{"SpawnFilter nightmare", SKILLP_SpawnFilter, 0},
	};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.Text);
		G_FreeSkillDefs();
		Read(std::string("skill s ") + c.Text);
		EXPECT_EQ(G_GetSkillValue(c.Property), c.Value);
	}
}

TEST_F(Skills, RespawnTimeWithMonsterRespawn)
{
	struct FCase
	{
		const char *Text;
		bool MonsterRespawn;
		uint32_t GameType;
		int32_t Tics;
	};
	// Times are in tics, 35 to the second, so 12 seconds are 420. The respawn flag supplies a time
	// only where the skill has none, and that time depends on the game: 420 or 560 tics.
	const FCase cases[] = {
		{"", false, GAME_Tesk, 0},
		{"", true, GAME_Tesk, 420},
		{"", true, GAME_Vendil, 560},
		{"respawntime 12", false, GAME_Tesk, 420},
		{"respawntime 12", true, GAME_Tesk, 420},
		{"respawntime 12", true, GAME_Vendil, 420},
	};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(std::string(c.Text) + (c.MonsterRespawn ? " with respawn" : "") + " game " +
			std::to_string(c.GameType));
		G_FreeSkillDefs();
		Read(std::string("skill s ") + c.Text);
		sv_monsterrespawn = c.MonsterRespawn;
		GameProfile.GameType = c.GameType;
		EXPECT_EQ(G_GetSkillValue(SKILLP_RespawnTime), c.Tics);
	}
}

TEST_F(Skills, OutOfRangeValuesSaturate)
{
	struct FCase
	{
		const char *Text;
		int Property;
		int32_t Value;
	};
	// The limits apply after scaling: 1e12 seconds times 35 is far beyond 32 bits and stops at
	// INT32_MAX. A NaN counts as 0, which for Aggressiveness means 1 - 0, or 65536.
	const FCase cases[] = {
		{"ammofactor 1e30", SKILLP_AmmoFactor, INT32_MAX},
		{"ammofactor -1e30", SKILLP_AmmoFactor, INT32_MIN},
		{"damagefactor 1e300", SKILLP_DamageFactor, INT32_MAX},
		{"respawntime 1e12", SKILLP_RespawnTime, INT32_MAX},
		{"respawntime -1e12", SKILLP_RespawnTime, INT32_MIN},
		{"damagefactor inf", SKILLP_DamageFactor, INT32_MAX},
		{"damagefactor -inf", SKILLP_DamageFactor, INT32_MIN},
		{"damagefactor nan", SKILLP_DamageFactor, 0},
		{"Aggressiveness nan", SKILLP_Aggressiveness, 65536},
	};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.Text);
		G_FreeSkillDefs();
		Read(std::string("skill s ") + c.Text);
		EXPECT_EQ(G_GetSkillValue(c.Property), c.Value);
	}
}

TEST_F(Skills, RedefinitionKeepsItsPlace)
{
	// Names match without regard to case, so "skill B" replaces b at index 1 and the count stays
	// 3.
	Read("skill a respawnlimit 1 skill b respawnlimit 2 skill c respawnlimit 3 skill B respawnlimit 20");
	ASSERT_EQ(G_SkillCount(), 3);
	skill = 1;
	EXPECT_EQ(G_GetSkillValue(SKILLP_RespawnLimit), 20);
	skill = 2;
	EXPECT_EQ(G_GetSkillValue(SKILLP_RespawnLimit), 3);
	// Each block's script value is the count of skills before it.
	EXPECT_EQ(G_SkillDef(0)->ACSReturn, 0);
	// Three skills existed when B was read, so its value is 3 although it sits at index 1.
	EXPECT_EQ(G_SkillDef(1)->ACSReturn, 3);
	EXPECT_EQ(G_SkillDef(2)->ACSReturn, 2);
}

TEST_F(Skills, SkillVariableIsClampedWhenRead)
{
	Read("skill a respawnlimit 1 skill b respawnlimit 2 skill c respawnlimit 3");
	// The index is held to 0..2 here: -1 reads the first skill and 9 the last.
	const struct
	{
		int Skill;
		int32_t Limit;
	} cases[] = {{-1, 1}, {INT_MIN, 1}, {0, 1}, {2, 3}, {9, 3}, {INT_MAX, 3}};
	for (const auto &c : cases)
	{
		skill = c.Skill;
		EXPECT_EQ(G_GetSkillValue(SKILLP_RespawnLimit), c.Limit) << c.Skill;
	}
}

TEST_F(Skills, MenuFieldsAndTheWordAfterTheBlock)
{
	const std::string after = Read(
		"skill hard Name \"Hard Going\" PicName M_HARD Key \"H\" TextColor Red MustConfirm \"Sure?\"\n"
		"PlayerClassName Fighter \"Steel Nerves\" PlayerClassName Mage \"Wild Sparks\"\n"
		"skill soft Name Soft MustConfirm Key s\n"
		"map MAP01");
	EXPECT_EQ(after, "map");
	ASSERT_EQ(G_SkillCount(), 2);

	const FSkillDef &hard = *G_SkillDef(0);
	EXPECT_STREQ(hard.MenuName.GetChars(), "M_HARD");
	EXPECT_EQ(hard.MenuNameIsPic, 1);
	EXPECT_EQ(hard.Shortcut, 'h');
	EXPECT_STREQ(hard.TextColorName.GetChars(), "[Red]");
	EXPECT_EQ(hard.MustConfirm, 1);
	EXPECT_STREQ(hard.MustConfirmText.GetChars(), "Sure?");
	// The per-class names are keyed by name index, and "fighter" finds the entry written as
	// "Fighter".
	const FRefString *fighter = hard.MenuNamesForPlayerClass.CheckKey(FNameRef("fighter").GetIndex());
	ASSERT_NE(fighter, nullptr);
	EXPECT_STREQ(fighter->GetChars(), "Steel Nerves");

	// An unquoted word after MustConfirm is the next keyword, not the text.
	const FSkillDef &soft = *G_SkillDef(1);
	EXPECT_EQ(soft.MenuNameIsPic, 0);
	EXPECT_EQ(soft.MustConfirm, 1);
	EXPECT_TRUE(soft.MustConfirmText.IsEmpty());
	EXPECT_EQ(soft.Shortcut, 's');

	// A copy owns its own per-class names.
	FSkillDef copy;
	copy = hard;
	copy.MenuNamesForPlayerClass[FNameRef("Mage").GetIndex()] = "changed";
	EXPECT_STREQ(copy.MenuName.GetChars(), "M_HARD");
	EXPECT_STREQ(copy.MenuNamesForPlayerClass.CheckKey(FNameRef("Fighter").GetIndex())->GetChars(), "Steel Nerves");
	EXPECT_STREQ(hard.MenuNamesForPlayerClass.CheckKey(FNameRef("Mage").GetIndex())->GetChars(), "Wild Sparks");
}

TEST_F(Skills, MissingArgumentIsAScriptError)
{
	// Each text stops where a word or number is still due; PlayerClassName needs two.
	for (const char *text : {"skill", "skill s ammofactor", "skill s respawnlimit", "skill s PlayerClassName Fighter"})
	{
		SCOPED_TRACE(text);
		std::string message;
		try
		{
			Read(text);
		}
		catch (const CRecoverableError &error)
		{
			message = error.GetMessage();
		}
		// Searching backwards from position 0 can match only at the start. If nothing was thrown,
		// the message is empty and the check fails.
		EXPECT_EQ(message.rfind("Script error, \"SKILLS\" line 1:", 0), 0u) << message;
	}
}

TEST_F(Skills, TextColorOfAnUnknownColourIsReported)
{
	Read("skill plain skill odd TextColor NoSuchColour");
	EXPECT_EQ(G_SkillDef(0)->TextColor(), 11);
	// The colour is looked up by TextColor, not while reading, so a capture begun after Read still
	// sees the message.
	FOutputCapture capture(1);
	EXPECT_EQ(G_SkillDef(1)->TextColor(), 11);
	EXPECT_NE(capture.Finish().find("Undefined color '[NoSuchColour]' in definition of skill odd\n"), std::string::npos);
}
}  // namespace
