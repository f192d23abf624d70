// Player sounds by class and gender: the fallbacks of resolution, the four
// SNDINFO commands, skin sounds applied again after a reload, matching two
// sounds for an actor, and the playersounds listing.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "console/c_dispatch.h"
#include "core/m_error.h"
#include "core/sc_man.h"
#include "game/g_game.h"
#include "sound/s_channels.h"
#include "sound/s_playersounds.h"
#include "sound/s_soundtable.h"
#include "tests/support/capture.h"
#include "tests/support/scopedstate.h"

namespace
{
class PlayerSoundTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		State.Hold(SoundTable).Hold(PlayerSounds).Hold(Game.GameState, GS_FullConsole).Keep(SoundChannels.EmptyLump);
		SoundChannels.EmptyLump = 99;
		S_AddSoundRecord("{ no sound }", -1);
	}

	// Plain sounds "a", "b", ... with lumps 10, 11, ...; "empty" plays the
	// empty lump and "missing" has none.
	static void Plain(std::initializer_list<const char *> names)
	{
		int32_t lump = 10 + int32_t(SoundTable.Count());
		for (const char *name : names)
			S_AddSoundRecord(name, lump++);
	}

	// Runs the player commands of a SNDINFO text, one per line, as the
	// reader hands them over: the keyword read, the rest left to the command.
	static void Read(const char *text)
	{
		FScriptScanner sc;
		sc.SC_OpenFromMemory("SNDINFO", text, strlen(text));
		while (sc.SC_NextString())
		{
			if (sc.SC_TokenIs("$playersound"))
				S_ParsePlayerSound(sc);
			else if (sc.SC_TokenIs("$playersounddup"))
				S_ParsePlayerSoundDup(sc);
			else if (sc.SC_TokenIs("$playeralias"))
				S_ParsePlayerAlias(sc);
			else if (sc.SC_TokenIs("$playercompat"))
				S_ParsePlayerCompat(sc);
			else
				sc.SC_RaiseScriptError("unexpected %s", sc.TokenText);
		}
	}

	// The end of a load: what the reader does after the last line.
	static void Finish()
	{
		S_RebuildSoundHash();
		S_FinishPlayerClasses();
	}

	static std::string ErrorOf(const char *text)
	{
		try
		{
			Read(text);
		}
		catch (const CRecoverableError &error)
		{
			return error.GetMessage();
		}
		return "";
	}

	static std::string NameOf(uint32_t id)
	{
		const FSoundInfo *record = SoundTable.Record(id);
		return record != nullptr ? record->Name.GetChars() : "?";
	}

	static std::string Run(const char *command)
	{
		FOutputCapture output(1);
		std::string line = command;
		C_RunCommand(line.data(), 0);
		return output.Finish();
	}

	FScopedState State;
};

TEST_F(PlayerSoundTest, ResolutionFallsBackThroughGenderAndDefaultClass)
{
	Plain({"pm", "pf", "po", "ff", "fe", "om", "empty", "gone"});
	SoundTable.Records[S_FindSoundLinear("empty")].Lump = 99;
	SoundTable.Records[S_FindSoundLinear("gone")].Lump = -1;
	// "player" is the default class (named first).
	Read("$playeralias player male *pain pm\n"
	     "$playeralias player female *pain pf\n"
	     "$playeralias player other *pain po\n"
	     "$playeralias player male *only pm\n"
	     "$playeralias femonly female *pain ff\n"
	     "$playeralias femonly female *hole empty\n"
	     "$playeralias player female *hole pf\n"
	     "$playeralias otheronly other *pain om\n"
	     "$playeralias femonly female *gone gone\n");
	Finish();
	struct FCase
	{
		const char *ClassName;
		int Gender;
		const char *Sound;
		const char *Expected;
	};
	const FCase cases[] = {
		{"player", PSG_Female, "*pain", "pf"},
		{"PLAYER", PSG_Other, "*pain", "po"},
		// Only a female list: every gender reads it.
		{"femonly", PSG_Male, "*pain", "ff"},
		{"femonly", PSG_Other, "*pain", "ff"},
		// Its entry plays the empty lump: the default class with the gender
		// of the list that was read.
		{"femonly", PSG_Male, "*hole", "pf"},
		// Its entry has no lump and no link: the same.
		{"femonly", PSG_Female, "*gone", "{ no sound }"},
		// Only "other": it serves every gender.
		{"otheronly", PSG_Female, "*pain", "om"},
		// Only the default class defines it.
		{"femonly", PSG_Male, "*only", "pm"},
		{"otheronly", PSG_Other, "*only", "pm"},
		// Unknown class: the default class.
		{"nobody", PSG_Female, "*pain", "pf"},
		// A gender outside the three counts as male.
		{"player", 7, "*pain", "pm"},
		{"player", -1, "*pain", "pm"},
	};
	for (const FCase &c : cases)
		EXPECT_EQ(NameOf(S_ResolvePlayerSoundByName(c.ClassName, c.Gender, c.Sound)), c.Expected)
			<< c.ClassName << " " << c.Gender << " " << c.Sound;
	// "*gone" exists for femonly only; the default class has nothing for it.
	EXPECT_EQ(S_ResolvePlayerSoundByName("player", PSG_Male, "*gone"), 0u);
	// A plain sound comes back as it is.
	EXPECT_EQ(S_ResolvePlayerSound("player", PSG_Male, S_SoundIdOf("pm")), S_SoundIdOf("pm"));
}

TEST_F(PlayerSoundTest, LookupsWithoutClassesOrOutsideTheArrayResolveToNothing)
{
	Plain({"a"});
	// A first player command of $playercompat resolves while no class has a
	// list; one with no classes at all names nothing.
	Read("$playercompat player male *pain compat\n");
	EXPECT_EQ(S_ResolvePlayerSoundIn(5, PSG_Male, 0), 0u);
	PlayerSounds.Classes.clear();
	Finish();
	EXPECT_EQ(S_ResolvePlayerSoundByName("player", PSG_Male, "*pain"), 0u);
	EXPECT_EQ(S_ResolvePlayerSoundIn(-1, PSG_Female, 0), 0u);
	EXPECT_EQ(S_ResolvePlayerSoundIn(3, PSG_Female, 0), 0u);
}

TEST_F(PlayerSoundTest, FallbacksStayOffWhileDefinitionsAreRead)
{
	Plain({"pm", "empty"});
	SoundTable.Records[S_FindSoundLinear("empty")].Lump = 99;
	Read("$playeralias player male *pain pm\n"
	     "$playeralias other female *pain empty\n");
	// Unsorted: the female list's value as it is.
	EXPECT_EQ(NameOf(S_ResolvePlayerSound("other", PSG_Female, S_FindSoundLinear("*pain"))), "empty");
	Finish();
	EXPECT_EQ(NameOf(S_ResolvePlayerSound("other", PSG_Female, S_FindSoundLinear("*pain"))), "pm");
}

TEST_F(PlayerSoundTest, CommandErrorsNameTheSoundAndLine)
{
	Plain({"plain"});
	struct FCase
	{
		const char *Text;
		const char *Message;
	};
	const FCase cases[] = {
		{"$playeralias player male plain plain\n",
			"Script error, \"SNDINFO\" line 1:\nplain has already been used for a non-player sound.\n"},
		{"$playeralias player male *pain plain\n$playersounddup player female *grunt plain\n",
			"Script error, \"SNDINFO\" line 2:\nplain is not a player sound\n"},
		{"$playersound player male\n", "Script error, \"SNDINFO\" line 1:\nMissing string (unexpected end of file).\n"},
	};
	for (const FCase &c : cases)
	{
		State.Hold(PlayerSounds);
		SoundTable.Records.resize(2);
		EXPECT_EQ(ErrorOf(c.Text), c.Message) << c.Text;
	}
}

TEST_F(PlayerSoundTest, SixteenBitLimitsAreScriptErrors)
{
	Plain({"plain"});
	Read("$playeralias player male *pain plain\n");
	struct FCase
	{
		const char *Text;
		std::function<void()> Fill;
		const char *Message;
	};
	const FCase cases[] = {
		{"$playeralias player male *new plain\n", [] { PlayerSounds.Count = 0xFFFF; }, "Too many player sounds."},
		{"$playeralias other male *pain plain\n", [] { PlayerSounds.Lists.resize(0xFFFF); },
			"Too many player sound lists."},
		{"$playersound player male *pain dspain\n", [] { SoundTable.Records.resize(MaxSoundId + 1); },
			"Too many sounds."},
	};
	for (const FCase &c : cases)
	{
		FScopedState local;
		local.Keep(SoundTable).Keep(PlayerSounds);
		c.Fill();
		const uint32_t records = SoundTable.Count();
		EXPECT_EQ(ErrorOf(c.Text), std::string("Script error, \"SNDINFO\" line 1:\n") + c.Message + "\n") << c.Text;
		EXPECT_LE(SoundTable.Count(), records + 1) << c.Text;
		EXPECT_LE(SoundTable.Count(), MaxSoundId + 1) << c.Text;
		EXPECT_LE(PlayerSounds.Lists.size(), size_t(0xFFFF)) << c.Text;
	}
}

TEST_F(PlayerSoundTest, DupCopiesTheResolvedSoundAndCompatKeepsTheSoundOfItsLine)
{
	Plain({"first", "second"});
	Read("$playeralias player male *pain first\n"
	     "$playersounddup player male *grunt *pain\n"
	     "$playercompat player male *pain oldpain\n"
	     "$playeralias player male *pain second\n");
	Finish();
	EXPECT_EQ(NameOf(S_ResolvePlayerSoundByName("player", PSG_Male, "*grunt")), "first");
	EXPECT_EQ(NameOf(S_ResolvePlayerSoundByName("player", PSG_Male, "*pain")), "second");
	const FSoundInfo &compat = SoundTable.Records[S_SoundIdOf("oldpain")];
	EXPECT_TRUE(compat.IsPlayerCompat());
	EXPECT_EQ(NameOf(compat.Link), "first");
}

TEST_F(PlayerSoundTest, RedefinitionAppendsARecordThatListAndHashBothGive)
{
	Read("$playersound player male *pain dspain\n"
	     "$playersound player male *pain dspain2\n");
	Finish();
	const uint32_t newest = S_ResolvePlayerSoundByName("player", PSG_Male, "*pain");
	EXPECT_EQ(NameOf(newest), "player\"0\"*pain");
	EXPECT_EQ(S_SoundIdOf("player\"0\"*pain"), newest);
	EXPECT_EQ(S_FindSoundLinear("player\"0\"*pain") + 1, newest);
}

TEST_F(PlayerSoundTest, SkinSoundsAreAppliedAgainByIdAndBadEntriesSkipped)
{
	Plain({"alias"});
	Read("$playeralias player male *pain alias\n$playeralias player male *jump alias\n");
	Finish();
	const uint32_t pain = S_SoundIdOf("*pain");
	const uint32_t jump = S_SoundIdOf("*jump");
	const uint32_t alias = S_SoundIdOf("alias");
	S_SetPlayerSoundLump("skin", PSG_Female, pain, 42, true);
	S_SetPlayerSoundAlias("skin", PSG_Female, jump, alias, true);
	// Entries that no table would accept: not a player sound, outside the
	// table, an alias value outside the table.
	PlayerSounds.Saved.push_back({FNameRef("skin"), PSG_Male, alias, 7, false});
	PlayerSounds.Saved.push_back({FNameRef("skin"), PSG_Male, 9999, 7, false});
	PlayerSounds.Saved.push_back({FNameRef("skin"), PSG_Male, jump, 9999, true});

	// A reload that defines the same sounds in the same order.
	SoundTable = FSoundTable{};
	PlayerSounds.Reset();
	S_AddSoundRecord("{ no sound }", -1);
	Plain({"alias"});
	Read("$playeralias player male *pain alias\n$playeralias player male *jump alias\n");
	S_ApplySavedPlayerSounds();
	Finish();
	EXPECT_EQ(S_SoundIdOf("*pain"), pain);
	const FSoundInfo *skinPain = SoundTable.Record(S_ResolvePlayerSound("skin", PSG_Female, pain));
	ASSERT_NE(skinPain, nullptr);
	EXPECT_EQ(skinPain->Lump, 42);
	EXPECT_EQ(S_ResolvePlayerSound("skin", PSG_Female, jump), alias);
	EXPECT_EQ(S_ResolvePlayerSound("skin", PSG_Male, jump), alias);
	EXPECT_EQ(PlayerSounds.Saved.size(), 5u);
}

TEST_F(PlayerSoundTest, SoundsMatchFollowsLinksAndVariantsFallBackToTheName)
{
	Plain({"land", "thud", "die", "die-fire", "r1"});
	Read("$playeralias player male *land land\n"
	     "$playeralias player male *grunt land\n"
	     "$playeralias player male *thud thud\n");
	Finish();
	SoundTable.Records[S_SoundIdOf("r1")].Flags |= SNDF_Random;
	SoundTable.Records[S_SoundIdOf("r1")].Link = 0;
	// A plain alias to a player sound, and a pair of aliases naming each other.
	const uint32_t toLand = S_AddSoundRecord("toland", -1);
	SoundTable.Records[toLand].Link = uint16_t(S_FindSoundLinear("*land"));
	const uint32_t loopA = S_AddSoundRecord("loopa", -1);
	const uint32_t loopB = S_AddSoundRecord("loopb", -1);
	SoundTable.Records[loopA].Link = uint16_t(loopB);
	SoundTable.Records[loopB].Link = uint16_t(loopA);
	S_RebuildSoundHash();
	struct FCase
	{
		const char *First, *Second;
		bool Match;
	};
	const FCase cases[] = {
		{"*grunt", "*land", true},
		{"toland", "*grunt", true},
		{"*grunt", "*thud", false},
		{"*land", nullptr, false},
		{"r1", "r1", true},
		{"r1", "land", false},
		{"loopa", "loopb", false},
		{"loopa", "loopa", true},
	};
	for (const FCase &c : cases)
		EXPECT_EQ(S_SoundsMatchByName(nullptr, c.First, c.Second), c.Match) << c.First;

	EXPECT_EQ(NameOf(S_FindActorSoundVariant(nullptr, "die", "fire")), "die-fire");
	EXPECT_EQ(NameOf(S_FindActorSoundVariant(nullptr, "die", "ice")), "die");
	EXPECT_EQ(NameOf(S_FindActorSoundVariant(nullptr, "*land", "ice")), "land");
	EXPECT_EQ(S_FindActorSoundVariant(nullptr, nullptr, "ice"), 0u);
	EXPECT_EQ(NameOf(S_FindPlayerSoundByName(nullptr, "*thud")), "thud");
}

TEST_F(PlayerSoundTest, ListingShowsEveryClassGenderAndPlayerSound)
{
	Plain({"ow", "hop"});
	Read("$playeralias player male *pain ow\n"
	     "$playeralias player male *jump hop\n"
	     "$playeralias cleric female *jump ow\n");
	Finish();
	EXPECT_EQ(Run("playersounds"), "\ncleric, female:\n"
	                               " *pain           { no sound }\n"
	                               " *jump           ow\n"
	                               "\nplayer, male:\n"
	                               " *pain           ow\n"
	                               " *jump           hop\n");
}
}  // namespace
