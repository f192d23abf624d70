// Switches: the switch blocks of ANIMDEFS with their game filters and
// errors, the SWITCHES records and how they win over the blocks, the order
// after the sort; the flips of a side (which part, one-shot or returning,
// the clicks, random and zero-tic frames, a second press) and the pressed
// button in savegames.
#include "play/world/p_switches.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/dthinker.h"
#include "core/m_random.h"
#include "core/w_wad.h"
#include "game/d_gameprofile.h"
#include "game/g_gamevars.h"
#include "maps/p_level.h"
#include "play/world/p_specials.h"
#include "render/r_anim.h"
#include "sound/s_sound.h"
#include "sound/s_soundtable.h"
#include "tests/core/archive_support.h"
#include "tests/core/error_support.h"
#include "tests/play/world/sequence_recorders.h"
#include "tests/support/capture.h"
#include "tests/support/levelfixture.h"
#include "tests/support/palettewriter.h"
#include "tests/support/scopedstate.h"
#include "tests/support/tempdir.h"
#include "tests/support/wadwriter.h"
#include "video/v_palette.h"
#include "video/v_texture.h"

namespace
{
// The game filter bytes of the running game the cases pick.
constexpr int32_t FirstGame1 = 0x01, FirstGame2 = 0x02, FirstGame3 = 0x03, SecondGame = 0x11, ThirdGame = 0x21;

// One SWITCHES record; gameLevel 0 is the terminator.
std::string SwitchesRecord(const char *first, const char *second, uint16_t gameLevel)
{
	// The record is 20 bytes: two name fields of 9 bytes each at offsets 0 and 9, then the 16-bit
	// game level at offset 18. Starting from zero bytes pads short names with NULs.
	std::string record(20, '\0');
	// A name is cut at 9 bytes so that it cannot run into the next field. One of exactly 9
	// characters, such as "SWB0XXXXX", fills its field and leaves no NUL behind it, which one of
	// the lump cases uses.
	memcpy(&record[0], first, std::min<size_t>(strlen(first), 9));
	memcpy(&record[9], second, std::min<size_t>(strlen(second), 9));
	// Low byte first: 0x301 is stored as 0x01, then 0x03. The case "the high byte is not compared"
	// relies on this, since its low byte alone matches FirstGame1.
	record[18] = char(gameLevel & 0xFF);
	record[19] = char(gameLevel >> 8);
	return record;
}

// Made by the same function, so the terminator is a full 20-byte record and the cases can place it
// before, after or between others.
const std::string SwitchesEnd = SwitchesRecord("", "", 0);

// A lump directory of switch pictures (flats, which wall lookups accept when
// no wall has the name), the ANIMDEFS text and the SWITCHES lump given, read
// as play start-up reads them.
class FSwitchData
{
public:
	// Builds a small WAD on disk and opens it, but reads no switches yet; that is left to Load. A
	// null switches pointer leaves the SWITCHES lump out altogether, and empty animdefs text does
	// the same for ANIMDEFS.
	FSwitchData(const std::string &animdefs, const std::string *switches, int32_t textureSet)
	{
		State.Hold(SwitchTable).Hold(SoundTable).Keep(GameProfile);
		// The texture manager, the animations and the lump directory are global, so they are torn
		// down here; each case builds its own set and must not find pictures of the one before.
		State.OnExit([] {
			R_ClearAnimations();
			R_ShutdownTextureManager();
			Wads.Clear();
		});
		GameProfile.TextureSet = textureSet;
		// The order matters to the expected tables. The first record takes number 0, which a state
		// uses for "no sound of its own", so "click", the third one added, appears as s2 in the
		// text of DescribeTable.
		S_AddSoundRecord("{ no sound }", -1);
		S_AddSoundRecord("switches/normbutn", -1);
		S_AddSoundRecord("click", -1);
		S_RebuildSoundHash();
		const std::string palette = BuildPlaypalLump({BuildCubeGreyPalette()});
		V_SetGamePalette(reinterpret_cast<const uint8_t *>(palette.data()));
		FWadWriter wad;
		wad.Lump("F_START");
		for (const char *name : {"SWA0", "SWA1", "SWB0", "SWB1", "SWC0", "SWC1", "SWD0", "SWD1"})
			wad.Flat(name);
		wad.Lump("F_END");
		if (!animdefs.empty())
			wad.Lump("ANIMDEFS", animdefs);
		if (switches != nullptr)
			wad.Lump("SWITCHES", *switches);
		const std::string path = Dir.Write("switches.wad", wad.Build());
		// Keeps what opening the files prints out of the results. The capture ends with the
		// constructor, before Load starts its own.
		FOutputCapture quiet(1);
		FWadListNode *list = nullptr;
		W_AppendFileList(&list, path.c_str());
		W_InitMultipleFiles(&list);
		R_InitTextureManager();
	}

	// What start-up does: the blocks, then the records. Returns what was
	// printed, or the error raised.
	std::string Load()
	{
		// The blocks must be read before the records, as a record replaces a block for the same
		// texture. An error raised by the blocks skips the records, and its message is returned in
		// place of the printed text, so an empty result means that nothing was raised or printed.
		FOutputCapture output(1);
		const std::string raised = RaisedMessage([] {
			P_InitAnimDefs();
			P_LoadSwitchTable();
		});
		const std::string printed = output.Finish();
		return raised == "(nothing raised)" ? printed : raised;
	}

	FScopedState State;

private:
	FTempDir Dir;
};

// An id without a texture gives "?" and its number, so a wrong id shows in the compared text
// instead of ending the test on a null pointer.
std::string NameOf(int16_t id)
{
	const FTexture *texture = R_GetTexture(id);
	return texture != nullptr ? texture->Name : "?" + std::to_string(id);
}

// Each state in table order: from, the frames (texture/tics or
// texture/min+range), the pair's texture, the sound and the quest mark.
std::string DescribeTable()
{
	// A frame time packs two values: the low 16 bits hold the tics, or the minimum, and the high
	// 16 bits the size of the random range. "rand 10 20" becomes 10 with range 11 and prints as
	// "10+11", for 10 to 20 tics; a plain "tics 3" has range 0 and prints as "3".
	std::string text;
	const auto &anims = SwitchTable.SwitchAnims;
	for (const auto &state : anims)
	{
		text += (text.empty() ? "" : "; ") + NameOf(state->fromTexture) + ":";
		for (size_t k = 0; k < state->frameTextures.size(); ++k)
		{
			const uint32_t time = state->frameTimes[k];
			text += " " + NameOf(state->frameTextures[k]) + "/" +
			        (time >> 16 == 0 ? std::to_string(time)
			                         : std::to_string(time & 0xFFFF) + "+" + std::to_string(time >> 16));
		}
		// The pair is stored as a position in the table, so it is printed as the texture found
		// there. A pair not corrected after the states were put in order would show the wrong
		// name, and a position past the end, such as that of a state without a pair, prints
		// "none".
		text += " >" + (state->otherIndex < anims.size() ? NameOf(anims[state->otherIndex]->fromTexture)
		                                                 : std::string("none"));
		if (state->soundId != 0)
			text += " s" + std::to_string(state->soundId);
		if (state->questFlag != 0)
			text += " quest";
	}
	return text;
}
}  // namespace

TEST(SwitchBlocks, FiltersStatesAndErrors)
{
	// One on state with 129 frames, for the case that expects "Switch has too many frames".
	const std::string frames129 = [] {
		std::string text;
		for (int i = 0; i < 129; ++i)
			text += "pic SWA1 tics 1 ";
		return text;
	}();
	// An off state starts from the texture on which the on state ends. In the quest case the on
	// state runs SWA1, SWB0, so the off state is listed under SWB0 and not SWA1. Without an off
	// block one is made up with a single zero-tic frame that shows the switch texture again.
	struct Case
	{
		const char *Name;
		std::string Text;
		int32_t Game;
		const char *Table;  // or a part of the error raised
	} const cases[] = {
		{"edition 2 in edition 1", "switch tesk 2 SWA0 on pic SWA1 tics 0", FirstGame1, ""},
		{"edition 2 in edition 2", "switch tesk 2 SWA0 on pic SWA1 tics 0", FirstGame2,
		 "SWA0: SWA1/0 >SWA1; SWA1: SWA0/0 >SWA0"},
		{"edition 2 in edition 3", "switch tesk 2 SWA0 on pic SWA1 tics 0", FirstGame3,
		 "SWA0: SWA1/0 >SWA1; SWA1: SWA0/0 >SWA0"},
		{"first game's filter in the second", "switch tesk 1 SWA0 on pic SWA1 tics 0", SecondGame, ""},
		{"any game", "switch any SWA0 on pic SWA1 tics 0", SecondGame, "SWA0: SWA1/0 >SWA1; SWA1: SWA0/0 >SWA0"},
		{"no filter", "switch SWA0 on pic SWA1 tics 0", ThirdGame, "SWA0: SWA1/0 >SWA1; SWA1: SWA0/0 >SWA0"},
		{"another game", "switch morvane SWA0 on pic SWA1 tics 0", FirstGame1, ""},
		{"quest, sound, off state and random frames",
		 "switch SWA0 quest on sound click pic SWA1 rand 10 20 pic SWB0 tics 3 off pic SWA0 rand 20 10", FirstGame1,
		 "SWA0: SWA1/10+11 SWB0/3 >SWB0 s2 quest; SWB0: SWA0/10+11 >SWA0 quest"},
		{"the made-up off state keeps the on state's sound", "switch SWA0 on sound click pic SWA1 tics 2",
		 FirstGame1, "SWA0: SWA1/2 >SWA1 s2; SWA1: SWA0/0 >SWA0 s2"},
		{"an unknown switch texture", "switch NOSUCH on pic SWA1 tics 0", FirstGame1, ""},
		{"an unknown frame texture", "switch SWA0 on pic NOSUCH tics 0", FirstGame1, ""},
		{"an unknown sound", "switch SWA0 on sound nosuch pic SWA1 tics 0", FirstGame1,
		 "SWA0: SWA1/0 >SWA1; SWA1: SWA0/0 >SWA0"},
		{"the next block follows", "switch SWA0 on pic SWA1 tics 0\nswitch SWB0 on pic SWB1 tics 0", FirstGame1,
		 "SWA0: SWA1/0 >SWA1; SWA1: SWA0/0 >SWA0; SWB0: SWB1/0 >SWB1; SWB1: SWB0/0 >SWB0"},
		{"two on states", "switch SWA0 on pic SWA1 tics 0 on pic SWA1 tics 0", FirstGame1,
		 "Switch already has an on state"},
		{"two off states", "switch SWA0 on pic SWA1 tics 0 off pic SWA0 tics 0 off pic SWA0 tics 0", FirstGame1,
		 "Switch already has an off state"},
		{"two sounds", "switch SWA0 on sound click sound click pic SWA1 tics 0", FirstGame1,
		 "Switch state already has a sound"},
		{"a frame without a duration", "switch SWA0 on pic SWA1 pic SWB0 tics 0", FirstGame1,
		 "Must specify a duration for switch frame"},
		{"129 frames", "switch SWA0 on " + frames129, FirstGame1, "Switch has too many frames"},
		{"no frame", "switch SWA0 on off pic SWA0 tics 0", FirstGame1, "Switch state needs at least one frame"},
		{"on ends on the switch", "switch SWA0 on pic SWB0 tics 2 pic SWA0 tics 0", FirstGame1,
		 "The on state for switch SWA0 must end with a texture other than SWA0"},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.Name);
		// Built anew for each case, so the states of one block never count for the next.
		FSwitchData data(c.Text, nullptr, c.Game);
		const std::string result = data.Load();
		// The colon tells the two uses of Table apart: each described state has one after its
		// texture, and none of the expected errors has. A new error text with a colon in it would
		// be taken for a table. An empty string stands for a table without states.
		if (std::string(c.Table).find(':') == std::string::npos && c.Table[0] != '\0')
		{
			EXPECT_NE(result.find("Script error, \"ANIMDEFS\" line"), std::string::npos) << result;
			EXPECT_NE(result.find(c.Table), std::string::npos) << result;
			continue;
		}
		EXPECT_EQ(result, "");
		EXPECT_EQ(DescribeTable(), c.Table);
	}
}

TEST(SwitchesLump, RecordsTheirFilterOrderAndTheirEnd)
{
	// Kept in a variable that outlives the cases, because they hold only the pointer from c_str().
	const std::string classicB = "SWB0: SWB1/0 >SWB1; SWB1: SWB0/0 >SWB0";
	// Printed is compared whole, so each case also states that nothing else is printed. The
	// partial record case has 20 + 19 = 39 bytes: the first record still counts, and the 19 left
	// over are reported. In the sort case the records come in the order D, B, C, with C given
	// backwards, and the table still lists them by texture with each pair pointing at its partner.
	struct Case
	{
		const char *Name;
		std::string Lump;
		std::string Animdefs;
		const char *Table;
		const char *Printed;
	} const cases[] = {
		{"equal names", SwitchesRecord("SWB0", "swb0", 1) + SwitchesEnd, "", "",
		 "Switch SWB0 in SWITCHES has the same 'on' state\n"},
		{"a filter the game passes", SwitchesRecord("SWB0", "SWB1", 1) + SwitchesEnd, "", classicB.c_str(), ""},
		{"a higher edition", SwitchesRecord("SWB0", "SWB1", 2) + SwitchesEnd, "", "", ""},
		{"another game", SwitchesRecord("SWB0", "SWB1", 0x11) + SwitchesEnd, "", "", ""},
		{"the any-game byte is no game", SwitchesRecord("SWB0", "SWB1", 0xF0) + SwitchesEnd, "", "", ""},
		{"the high byte is not compared", SwitchesRecord("SWB0", "SWB1", 0x301) + SwitchesEnd, "", classicB.c_str(),
		 ""},
		{"unknown first", SwitchesRecord("NOSUCH", "SWB1", 1) + SwitchesEnd, "", "", ""},
		{"unknown second", SwitchesRecord("SWB0", "NOSUCH", 1) + SwitchesEnd, "", "", ""},
		{"nothing after the terminator", SwitchesEnd + SwitchesRecord("SWB0", "SWB1", 1), "", "", ""},
		{"no terminator", SwitchesRecord("SWB0", "SWB1", 1), "", classicB.c_str(), ""},
		{"a partial record", SwitchesRecord("SWB0", "SWB1", 1) + SwitchesRecord("SWA0", "SWA1", 1).substr(0, 19), "",
		 classicB.c_str(), "SWITCHES ends with a partial record of 19 bytes\n"},
		{"a name filling its 9 bytes", SwitchesRecord("SWB0XXXXX", "SWB1", 1) + SwitchesEnd, "", "", ""},
		{"a record wins over a block", SwitchesRecord("SWA0", "SWA1", 1) + SwitchesEnd,
		 "switch SWA0 on pic SWC0 tics 4 pic SWA1 tics 0", "SWA0: SWA1/0 >SWA1; SWA1: SWA0/0 >SWA0", ""},
		{"pairs follow the sort",
		 SwitchesRecord("SWD0", "SWD1", 1) + SwitchesRecord("SWB0", "SWB1", 1) + SwitchesRecord("SWC1", "SWC0", 1) +
			 SwitchesEnd,
		 "", "SWB0: SWB1/0 >SWB1; SWB1: SWB0/0 >SWB0; SWC0: SWC1/0 >SWC1; SWC1: SWC0/0 >SWC0; "
		     "SWD0: SWD1/0 >SWD1; SWD1: SWD0/0 >SWD0",
		 ""},
	};
	FScopedState state;
	// The old value is captured here, before developer is set below, and this state lives outside
	// the loop, so the setting holds for all the cases and is put back after the last.
	state.OnExit([wasDeveloper = bool(developer)] { developer = wasDeveloper; });
	developer = true;
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.Name);
		FSwitchData data(c.Animdefs, &c.Lump, FirstGame1);
		EXPECT_EQ(data.Load(), c.Printed);
		EXPECT_EQ(DescribeTable(), c.Table);
		// Every state is found by its texture.
		for (size_t i = 0; i < SwitchTable.SwitchAnims.size(); ++i)
			EXPECT_EQ(SwitchTable.Find(SwitchTable.SwitchAnims[i]->fromTexture), int32_t(i));
	}
}

namespace
{
// Made-up texture ids: the flips only move ids around.
constexpr int16_t Plain = 0x6000, Classic = 0x7001, ClassicOn = 0x7002, Animated = 0x7101, Frame1 = 0x7102,
                  Frame2 = 0x7103, Random = 0x7201, RandomOn = 0x7202, RandomBack = 0x7203;
// Minimum 10 in the low half and range 11 in the high half: 10 plus a remainder of 0 to 10 gives
// 10 to 20 tics.
constexpr uint32_t Rand10To20 = 10 | (11u << 16);

// A room whose west wall (0,0)-(0,256) carries the switches; a classic
// pair, an animated state of three zero-tic frames without a pair, and a
// state whose first frame lasts 10 to 20 tics.
class FSwitchLevel : public FLevelFixture
{
public:
	FSwitchLevel() : FLevelFixture(SquareRoomMap())
	{
		State.Hold(SwitchTable).Hold(SoundTable);
		// Several tests end while a button is still running, for instance after a single flip of a
		// repeatable line. Clearing the thinkers keeps such a button out of the next case's count
		// and away from a level that is gone.
		State.OnExit([] { DThinker::ClearAllThinkers(); });
		S_AddSoundRecord("{ no sound }", -1);
		NormalClick = int(S_AddSoundRecord("switches/normbutn", -1));
		ExitClick = int(S_AddSoundRecord("switches/exitbutn", -1));
		OwnClick = int(S_AddSoundRecord("own click", -1));
		S_RebuildSoundHash();
		// The pair arguments 1 and 0 are positions in the table. The four states are added by
		// rising texture id, so these positions also hold in a table sorted by texture; a new
		// state with a lower id would shift them. The archive cases count on four states as well.
		AddState(Classic, {ClassicOn}, {0}, 0, 1);
		AddState(ClassicOn, {Classic}, {0}, 0, 0);
		AddState(Animated, {Frame1, Frame2, Animated + 100}, {0, 0, 0}, uint16_t(OwnClick), SwitchNoPair);
		AddState(Random, {RandomOn, RandomBack}, {Rand10To20, 0}, 0, SwitchNoPair);
		SwitchTable.Seal();
		Line = &LineBetween(0, 0, 0, 256);
		Side = &Level.Sides[size_t(Line->SideFront)];
		// A flip looks at the top part first, then the bottom, then the middle. With the first two
		// empty, a test only has to set the middle texture.
		Side->TopTexture = Side->BottomTexture = 0;
		Side->MidTexture = Plain;
	}

	// The frames and times must have the same length, one time for each frame. The pair is a table
	// position or SwitchNoPair.
	void AddState(int16_t from, std::vector<int16_t> frames, std::vector<uint32_t> times, uint16_t sound,
		uint16_t pair)
	{
		auto state = std::make_unique<FSwitchAnim>();
		state->fromTexture = from;
		state->frameTextures = std::move(frames);
		state->frameTimes = std::move(times);
		state->soundId = sound;
		state->otherIndex = pair;
		SwitchTable.Add(std::move(state));
	}

	// Gives the first button found, or null when none runs. The tests that call it have pressed
	// just one switch.
	static DActiveButton *Button()
	{
		FThinkerWalker walker(&DActiveButton::StaticClass, 128);
		return static_cast<DActiveButton *>(walker.Next());
	}
	static int ButtonCount()
	{
		FThinkerWalker walker(&DActiveButton::StaticClass, 128);
		int count = 0;
		while (walker.Next() != nullptr)
			++count;
		return count;
	}
	// Objects waiting to be destroyed are dealt with in the same tic, so that ButtonCount called
	// right after it does not depend on a button that has just ended.
	static void Tic()
	{
		DThinker::TickAllThinkers();
		DObject::DestroyPendingObjects();
	}
	// The middle of the wall, where the clicks play.
	FOriginSound Click(int id) const
	{
		// Half of the line's extent is added to its start: for the wall (0,0)-(0,256) that is the
		// point (0,128), whichever way the line runs.
		return {id, SwitchSoundChannel | SNDF_LISTENER_HEIGHT | SNDF_FIXED_POSITION, ATTN_STATIC,
			Line->StartVertex->X + (Line->Dx >> 1), Line->StartVertex->Y + (Line->Dy >> 1), 0};
	}

	int NormalClick = 0, ExitClick = 0, OwnClick = 0;
	FLine *Line = nullptr;
	FSide *Side = nullptr;
};
}  // namespace

// Which part a flip changes, what it plays and whether a button stays.
TEST(SwitchFlips, PartClickAndButton)
{
	// The first rows put switches on several parts at once to show that only one part changes in a
	// flip. The last row gets a button though its line is not repeatable, because the state has
	// more frames to show; a classic switch has a single frame and needs one only to turn back.
	struct Case
	{
		const char *Name;
		int Top, Bottom, Middle;
		bool UseAgain;
		int32_t Special;
		bool Flips;
		int WantTop, WantBottom, WantMiddle;
		const char *Click;  // "normal", "exit", "own" or ""
		bool Button;
	} const cases[] = {
		{"top first", Classic, Animated, Random, false, 12, true, ClassicOn, Animated, Random, "normal", false},
		{"bottom before middle", Plain, Classic, Animated, false, 12, true, Plain, ClassicOn, Animated, "normal",
		 false},
		{"middle last", 0, Plain, Classic, false, 12, true, 0, Plain, ClassicOn, "normal", false},
		{"no switch", Plain, 0, Plain, false, 12, false, Plain, 0, Plain, "", false},
		{"a repeatable line", 0, 0, Classic, true, 12, true, 0, 0, ClassicOn, "normal", true},
		{"each exit special", 0, 0, Classic, false, 243, true, 0, 0, ClassicOn, "exit", false},
		{"teleport to a new map", 0, 0, Classic, false, 74, true, 0, 0, ClassicOn, "exit", false},
		{"end of the game", 0, 0, Classic, false, 75, true, 0, 0, ClassicOn, "exit", false},
		{"secret exit", 0, 0, Classic, false, 244, true, 0, 0, ClassicOn, "exit", false},
		{"a state's own click wins", 0, 0, Animated, false, 243, true, 0, 0, Frame1, "own", true},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.Name);
		FSwitchLevel level;
		level.Side->TopTexture = c.Top;
		level.Side->BottomTexture = c.Bottom;
		level.Side->MidTexture = c.Middle;
		FSequenceRecordingScope clicks;
		// Starts as true so that a flip which leaves it alone is noticed. No state here carries
		// the quest mark, and false is expected even when nothing flips.
		bool quest = true;
		EXPECT_EQ(P_FlipSwitchTexture(level.Side, c.UseAgain, c.Special, &quest), c.Flips);
		EXPECT_FALSE(quest);
		EXPECT_EQ(level.Side->TopTexture, c.WantTop);
		EXPECT_EQ(level.Side->BottomTexture, c.WantBottom);
		EXPECT_EQ(level.Side->MidTexture, c.WantMiddle);
		EXPECT_EQ(FSwitchLevel::ButtonCount(), c.Button ? 1 : 0);
		const std::string click = c.Click;
		if (click.empty())
		{
			EXPECT_TRUE(SequenceRecorder.OriginSounds.empty());
			continue;
		}
		const int id = click == "exit" ? level.ExitClick : click == "own" ? level.OwnClick : level.NormalClick;
		// The whole list is compared, so a second click, or one at another place, fails as well.
		EXPECT_EQ(SequenceRecorder.OriginSounds, std::vector<FOriginSound>{level.Click(id)});
	}
}

// A classic switch on a repeatable line shows its pressed look for 35 tics,
// then its first look with the click of the pair, and its button ends; a
// second press while it runs moves it on at the next tic, silently.
TEST(SwitchFlips, ReturningAndPressedAgain)
{
	for (const bool pressedAgain : {false, true})
	{
		SCOPED_TRACE(pressedAgain ? "pressed again at tic 10" : "left alone");
		FSwitchLevel level;
		level.Side->MidTexture = Classic;
		FSequenceRecordingScope clicks;
		ASSERT_TRUE(P_FlipSwitchTexture(level.Side, true, 12, nullptr));
		// The first press comes before tic 1. Left alone, the pressed look is seen after tics 1 to
		// 34 and the first look from tic 35; the second press comes after ten tics, so the
		// eleventh already turns it back. Running on to tic 40 shows that it stays there.
		const int returnTic = pressedAgain ? 11 : 35;
		for (int tic = 1; tic <= 40; ++tic)
		{
			if (pressedAgain && tic == 11)
			{
				// The second press succeeds but uses the running button: there is still one
				// button, and only the click of the first press has been heard.
				ASSERT_TRUE(P_FlipSwitchTexture(level.Side, true, 12, nullptr));
				EXPECT_EQ(FSwitchLevel::ButtonCount(), 1);
				EXPECT_EQ(SequenceRecorder.OriginSounds.size(), 1u);
			}
			FSwitchLevel::Tic();
			ASSERT_EQ(level.Side->MidTexture, tic < returnTic ? ClassicOn : Classic) << "tic " << tic;
			ASSERT_EQ(FSwitchLevel::ButtonCount(), tic < returnTic ? 1 : 0) << "tic " << tic;
		}
		// Two clicks in both runs: one for the first press and one for the return. The second
		// press adds none.
		EXPECT_EQ(SequenceRecorder.OriginSounds,
			(std::vector<FOriginSound>{level.Click(level.NormalClick), level.Click(level.NormalClick)}));
	}
}

// Zero-tic frames wait one tic each; a random first frame waits min + (d1 |
// d2 << 8) mod range tics, the two bytes drawn in that order.
TEST(SwitchFlips, ZeroTicAndRandomFrames)
{
	{
		SCOPED_TRACE("zero-tic frames");
		FSwitchLevel level;
		level.Side->MidTexture = Animated;
		ASSERT_TRUE(P_FlipSwitchTexture(level.Side, false, 12, nullptr));
		std::vector<int> shown;
		for (int tic = 0; tic < 4; ++tic)
		{
			FSwitchLevel::Tic();
			shown.push_back(level.Side->MidTexture);
		}
		// The press itself already shows Frame1, so the list starts with Frame2. With no pair to
		// go back to, the switch stays on its last frame and the button ends.
		EXPECT_EQ(shown, (std::vector<int>{Frame2, Animated + 100, Animated + 100, Animated + 100}));
		EXPECT_EQ(FSwitchLevel::ButtonCount(), 0);
	}
	FRandomStream *stream = FRandomStream::FindStream("AnimSwitch");
	ASSERT_NE(stream, nullptr);
	FScopedState state;
	// The seed is captured before the loop changes it, so later tests draw from the stream as if
	// this one had not run.
	state.OnExit([stream, seed = stream->GetSeed()] { stream->SetSeed(seed); });
	bool orderShows = false;
	for (uint32_t seed = 1; seed <= 12; ++seed)
	{
		SCOPED_TRACE(seed);
		stream->SetSeed(seed);
		const uint32_t d1 = uint32_t(stream->NextByte());
		const uint32_t d2 = uint32_t(stream->NextByte());
		// With the bytes 200 and 3 the value is 200 + 3 * 256 = 968, which leaves 0 modulo 11, so
		// the wait is 10 tics. Drawn the other way round it is 3 + 200 * 256 = 51203, which leaves
		// 9, so the wait would be 19.
		const int wait = int(10 + (d1 | d2 << 8) % 11);
		// Some byte pairs give the same wait in either order. At least one seed must tell them
		// apart, or the test would also pass with the bytes swapped.
		orderShows = orderShows || wait != int(10 + (d2 | d1 << 8) % 11);
		// Set back to the same seed, so that the flip draws the two bytes just used for the
		// prediction.
		stream->SetSeed(seed);
		FSwitchLevel level;
		level.Side->MidTexture = Random;
		ASSERT_TRUE(P_FlipSwitchTexture(level.Side, false, 12, nullptr));
		int tics = 0;
		// The limit of 30 is above the longest wait of 20, so a switch that never moves on fails
		// the comparison below instead of looping for ever.
		while (level.Side->MidTexture == RandomOn && tics < 30)
		{
			FSwitchLevel::Tic();
			++tics;
		}
		EXPECT_EQ(tics, wait);
		EXPECT_GE(tics, 10);
		EXPECT_LE(tics, 20);
		EXPECT_EQ(level.Side->MidTexture, RandomBack);
	}
	EXPECT_TRUE(orderShows) << "the seeds should tell the draw order apart";
}

namespace
{
FBytes WriteButton(DActiveButton *button)
{
	FArchiveWriter writer;
	// The archive call takes the pointer by reference, because the same call fills it in when
	// reading, so it needs a DObject pointer variable of its own.
	DObject *object = button;
	writer->ArchiveObjectRef(object, &DActiveButton::StaticClass);
	return writer.Bytes();
}
}  // namespace

// Read back mid-run, a button goes on as the one written; values that do
// not fit the level or the table refuse the savegame.
TEST(SwitchArchive, RoundTripAndRefusals)
{
	{
		FSwitchLevel level;
		level.Side->MidTexture = Animated;
		ASSERT_TRUE(P_FlipSwitchTexture(level.Side, true, 12, nullptr));
		// One tic takes the switch from Frame1 to Frame2, so the button is written in the middle
		// of its run and not in its starting state.
		FSwitchLevel::Tic();
		const FBytes bytes = WriteButton(FSwitchLevel::Button());
		std::vector<int> first;
		for (int tic = 0; tic < 40; ++tic)
		{
			FSwitchLevel::Tic();
			first.push_back(level.Side->MidTexture);
		}
		DThinker::ClearAllThinkers();
		// Puts the side back to the picture it had when the button was written; the first run has
		// changed it since. The old button is cleared before this, so only the copy that is read
		// can move the switch on.
		level.Side->MidTexture = Frame2;
		FArchiveReader reader(bytes);
		DObject *copy = nullptr;
		reader->ArchiveObjectRef(copy, &DActiveButton::StaticClass);
		ASSERT_NE(copy, nullptr);
		EXPECT_EQ(static_cast<DActiveButton *>(copy)->origin[2], 0);
		std::vector<int> second;
		for (int tic = 0; tic < 40; ++tic)
		{
			FSwitchLevel::Tic();
			second.push_back(level.Side->MidTexture);
		}
		EXPECT_EQ(second, first);
	}
	// The side, state and frame cases use the first value out of range: the room has 4 sides and
	// the table 4 states, so 4 is one too many, and the animated state has frames 0 to 2, so 3 is.
	// A null side is written as -1.
	struct Case
	{
		const char *Name;
		void (*Spoil)(DActiveButton &);
		const char *Message;
	} const cases[] = {
		{"side past the array", [](DActiveButton &b) { b.side = Level.Sides.data() + Level.Sides.Size(); },
		 "Savegame: ActiveButton with side 4, the level has 4\n"},
		{"no side with a wall part", [](DActiveButton &b) { b.side = nullptr; },
		 "Savegame: ActiveButton with side -1, the level has 4\n"},
		{"wall part 4", [](DActiveButton &b) { b.wallPart = ESwitchWallPart(4); },
		 "Savegame: ActiveButton with wall part 4\n"},
		{"state past the table", [](DActiveButton &b) { b.animIndex = 4; },
		 "Savegame: ActiveButton with switch state 4, the table has 4\n"},
		{"frame past the state", [](DActiveButton &b) { b.frameIndex = 3; },
		 "Savegame: ActiveButton with frame 3, its state has 3\n"},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.Name);
		FSwitchLevel level;
		level.Side->MidTexture = Animated;
		ASSERT_TRUE(P_FlipSwitchTexture(level.Side, true, 12, nullptr));
		DActiveButton *button = FSwitchLevel::Button();
		// The running button is changed before it is written. Only the reading below is expected
		// to raise, so the refusal is that of the loading code.
		c.Spoil(*button);
		const FBytes bytes = WriteButton(button);
		// Declared outside the lambda so that it outlives the raised error and can still destroy
		// the objects it had made by then.
		FArchiveReader reader(bytes);
		EXPECT_EQ(RaisedMessage([&] {
			DObject *object = nullptr;
			reader->ArchiveObjectRef(object, &DActiveButton::StaticClass);
		}),
			c.Message);
		reader->DestroyObjectsRead();
	}
}
