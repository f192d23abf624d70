// Compiling SNDSEQ lumps: the words of every command, the stop sound, slot
// and kind entries a definition leaves, select lists, redefinitions across
// lumps, the third game's built-in kinds and the script errors with line.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/m_error.h"
#include "core/w_wad.h"
#include "game/d_gameprofile.h"
#include "game/g_game.h"
#include "sound/s_channels.h"
#include "sound/s_sndinfo.h"
#include "sound/s_sndseq.h"
#include "sound/s_soundtable.h"
#include "tests/support/capture.h"
#include "tests/support/scopedstate.h"
#include "tests/support/tempdir.h"
#include "tests/support/wadwriter.h"

namespace
{
// Checks the 32-bit words and table entries that SNDSEQ texts compile to. Compile writes a wad,
// loads the sound table and then parses the sequences, in that order because sound names become
// ids during the parse. Sequence and Words then read the result from the global SoundSequences,
// while W, Whole and ScriptError build the expected values. After an error the partly filled
// tables stay readable, and a test that compiles again clears Wads first.
class SoundSequenceTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		State.OnExit([] { Wads.Clear(); });
		// GAME_Tesk is the starting game, so built-in kind entries do not mix with those a test
		// defines.
		State.Hold(SoundTable).Hold(SoundSequences).Hold(GameProfile.GameType, GAME_Tesk);
		State.Keep(SoundChannels.EmptyLump).Hold(Game.GameState, GS_FullConsole);
	}

	// A PWAD with two sounds "one" and "two", the SNDSEQ lumps in order and a
	// level lump LEVSEQ; the sound table is loaded, then the sequences are
	// compiled (with LEVSEQ when asked). The recoverable error's message
	// comes back, empty when there is none.
	std::string Compile(const std::vector<std::string> &lumps, const std::string &level = "")
	{
		FWadWriter wad;
		// The length is spelled out because the bytes contain zeros. The count in the header is 1,
		// matching the single sample at the end.
		wad.Lump("DSONE", std::string("\x03\x00\x11\x2b\x01\x00\x00\x00\x80", 9));
		wad.Lump("DSTWO", std::string("\x03\x00\x11\x2b\x01\x00\x00\x00\x70", 9));
		wad.Lump("DSEMPTY").Lump("SNDINFO", "one dsone\ntwo dstwo\n");
		// All texts go in under the same lump name, so the parser has to read every SNDSEQ lump in
		// order and not just the last.
		for (const std::string &text : lumps)
			wad.Lump("SNDSEQ", text);
		wad.Lump("LEVSEQ", level);
		FOutputCapture loading(1);
		FWadListNode *list = nullptr;
		W_AppendFileList(&list, Dir.Write("q.wad", wad.Build()).c_str());
		W_InitMultipleFiles(&list);
		S_LoadSoundDefs();
		loading.Finish();
		try
		{
			// -1 stands for no level lump. LEVSEQ is in the wad either way, but is parsed only
			// when it has text.
			S_ParseSndSeq(level.empty() ? -1 : W_FindLumpNum("LEVSEQ"));
		}
		catch (const CRecoverableError &error)
		{
			return error.GetMessage();
		}
		return "";
	}

	// The result is null both for an unknown name and for a number whose definition was never
	// finished.
	static const FSoundSequence *Sequence(const char *name)
	{
		const int32_t number = SN_FindSequence(FNameRef(name));
		return number < 0 ? nullptr : SoundSequences.Sequences[size_t(number)].get();
	}

	// A missing sequence gives an empty vector, which cannot be mistaken for a compiled one, since
	// even an empty definition holds its end word.
	static std::vector<uint32_t> Words(const char *name)
	{
		const FSoundSequence *sequence = Sequence(name);
		return sequence ? sequence->Script : std::vector<uint32_t>{};
	}

	FTempDir Dir;
	FScopedState State;
};

// Expected words are packed by SN_MakeWord itself; the packing is checked separately in the word
// test below.
uint32_t W(ESeqCommand code, int64_t argument = 0)
{
	return SN_MakeWord(code, argument);
}

// Builds an operand word that follows a command. It uses all 32 bits with no command code, so its
// limits are those of int32_t and not the 24-bit argument.
uint32_t Whole(int64_t value)
{
	return uint32_t(int32_t(value));
}

std::string ScriptError(int line, const std::string &message)
{
	return "Script error, \"SNDSEQ\" line " + std::to_string(line) + ":\n" + message + "\n";
}

TEST(SoundSequenceWords, ArgumentsKeepTheirSignAndClampIntoTwentyFourBits)
{
	// 1 << 23 is 8388608, one more than a signed 24-bit field can hold, so it is stored as the
	// maximum. -6553 has to come back negative, which needs the sign extended from 24 bits.
	const struct
	{
		int64_t Argument;
		int32_t Stored;
	} cases[] = {
		{0, 0}, {65535, 65535}, {-6553, -6553}, {SeqArgumentMax, SeqArgumentMax},
		{SeqArgumentMin, SeqArgumentMin}, {int64_t(1) << 23, SeqArgumentMax},
		{-(int64_t(1) << 40), SeqArgumentMin},
	};
	for (const auto &c : cases)
	{
		const uint32_t word = SN_MakeWord(SEQ_Delay, c.Argument);
		// The code is checked along with the argument because an oversized argument could spill
		// into its bits.
		EXPECT_EQ(SN_WordCode(word), SEQ_Delay) << c.Argument;
		EXPECT_EQ(SN_WordArgument(word), c.Stored) << c.Argument;
	}
}

TEST_F(SoundSequenceTest, EachCommandCompilesToItsWords)
{
	struct FCase
	{
		const char *Body;
		std::function<std::vector<uint32_t>(uint32_t one, uint32_t two)> Expected;
	};
	// Percentages scale to 65535 with the fraction dropped: 50 gives 32767 and -10 gives -6553. A
	// random delay stores its minimum and the number of possible values, so 2 to 8 gives 7, and a
	// reversed range gives 1. A restart stores how many words to go back: 2 after a play and a
	// delay.
	const FCase cases[] = {
		{"play one", [](uint32_t one, uint32_t) { return std::vector{W(SEQ_Play, one)}; }},
		{"playuntildone two",
			[](uint32_t, uint32_t two) { return std::vector{W(SEQ_Play, two), W(SEQ_WaitUntilDone)}; }},
		{"playtime one 7", [](uint32_t one, uint32_t) { return std::vector{W(SEQ_Play, one), W(SEQ_Delay, 7)}; }},
		{"PlayRepeat two", [](uint32_t, uint32_t two) { return std::vector{W(SEQ_PlayRepeat, two)}; }},
		{"playloop one 9", [](uint32_t one, uint32_t) { return std::vector{W(SEQ_PlayLoop, one), Whole(9)}; }},
		{"play nosuch", [](uint32_t, uint32_t) { return std::vector{W(SEQ_Play, 0)}; }},
		{"delay 35", [](uint32_t, uint32_t) { return std::vector{W(SEQ_Delay, 35)}; }},
		{"delayonce 5", [](uint32_t, uint32_t) { return std::vector{W(SEQ_Delay, 5), W(SEQ_EraseLastTwo)}; }},
		{"delayrand 2 8", [](uint32_t, uint32_t) { return std::vector{W(SEQ_DelayRand, 2), Whole(7)}; }},
		{"delayrand 10 5", [](uint32_t, uint32_t) { return std::vector{W(SEQ_DelayRand, 10), Whole(1)}; }},
		{"volume 50", [](uint32_t, uint32_t) { return std::vector{W(SEQ_Volume, 32767)}; }},
		{"volume 100", [](uint32_t, uint32_t) { return std::vector{W(SEQ_Volume, 65535)}; }},
		{"volumerel -10", [](uint32_t, uint32_t) { return std::vector{W(SEQ_VolumeRel, -6553)}; }},
		{"volumerand 50 100", [](uint32_t, uint32_t) { return std::vector{W(SEQ_VolumeRand, 32767), Whole(127)}; }},
		{"volumerand 80 80", [](uint32_t, uint32_t) { return std::vector{W(SEQ_VolumeRand, 52428), Whole(0)}; }},
		{"volumerand 80 20", [](uint32_t, uint32_t) { return std::vector{W(SEQ_VolumeRand, 52428), Whole(0)}; }},
		{"stopsound two", [](uint32_t, uint32_t) { return std::vector{W(SEQ_WaitForStop)}; }},
		{"nostopcutoff", [](uint32_t, uint32_t) { return std::vector{W(SEQ_WaitForStop)}; }},
		{"attenuation none\nattenuation static\nattenuation surround",
			[](uint32_t, uint32_t) {
				return std::vector{W(SEQ_Attenuation, 0), W(SEQ_Attenuation, 3), W(SEQ_Attenuation, 4)};
			}},
		{"randomsequence", [](uint32_t, uint32_t) { return std::vector{W(SEQ_RandomSequence)}; }},
		{"restart", [](uint32_t, uint32_t) { return std::vector{W(SEQ_BranchBack, 0)}; }},
		{"play one\ndelay 2\nrestart",
			[](uint32_t one, uint32_t) { return std::vector{W(SEQ_Play, one), W(SEQ_Delay, 2), W(SEQ_BranchBack, 2)}; }},
		// Values too large for their field stop at its limit instead of
		// wrapping into another value.
		{"delay 10000000", [](uint32_t, uint32_t) { return std::vector{W(SEQ_Delay, SeqArgumentMax)}; }},
		{"volume 1e30\nvolume -1e30",
			[](uint32_t, uint32_t) {
				return std::vector{W(SEQ_Volume, SeqArgumentMax), W(SEQ_Volume, SeqArgumentMin)};
			}},
		{"volume nan\nvolume inf\nvolumerel -inf",
			[](uint32_t, uint32_t) {
				return std::vector{W(SEQ_Volume, 0), W(SEQ_Volume, SeqArgumentMax), W(SEQ_VolumeRel, SeqArgumentMin)};
			}},
		{"delayrand -2000000000 2000000000",
			[](uint32_t, uint32_t) { return std::vector{W(SEQ_DelayRand, SeqArgumentMin), Whole(INT32_MAX)}; }},
		{"volumerand 0 1e30", [](uint32_t, uint32_t) { return std::vector{W(SEQ_VolumeRand, 0), Whole(INT32_MAX)}; }},
	};
	for (const FCase &c : cases)
	{
		// The loop stops at a case that does not compile, as the words compared next would mean
		// nothing.
		ASSERT_EQ(Compile({std::string(":Seq\n") + c.Body + "\nend\n"}), "") << c.Body;
		// Sound ids exist only once Compile has loaded the table, so the expected words are made
		// by a function called here.
		std::vector<uint32_t> expected = c.Expected(S_SoundIdOf("one"), S_SoundIdOf("two"));
		expected.push_back(W(SEQ_End));
		EXPECT_EQ(Words("Seq"), expected) << c.Body;
		Wads.Clear();
	}
	// Were the id 0, a play of one would look just like a play of an unknown sound and the cases
	// above would prove little.
	EXPECT_NE(S_SoundIdOf("one"), 0u);
}

TEST_F(SoundSequenceTest, StopSoundSlotAndKindsBelongToTheSequence)
{
	// First takes number 0, so entries for Gate hold 1 and cannot be confused with a zeroed table.
	// Numbers wrap at 64 when defined: platform 65 fills entry 1 and environment -1 fills entry
	// 63. The x among the door numbers is passed over.
	ASSERT_EQ(Compile({":First\nend\n"
					   ":Gate\nslot Portcullis\nstopsound two\ndoor 1 2 x 3\nplatform 65\nplay one\nend\n"
					   ":Quiet\nnostopcutoff\nenvironment -1\nend\n"}),
		"");
	const FSoundSequence *gate = Sequence("Gate");
	ASSERT_NE(gate, nullptr);
	EXPECT_EQ(gate->StopSound, int32_t(S_SoundIdOf("two")));
	EXPECT_EQ(gate->SlotName, FNameRef("Portcullis"));
	// The slot and kind lines leave no words in the script, and the stop sound leaves a wait while
	// its id goes to StopSound.
	EXPECT_EQ(gate->Script, (std::vector{W(SEQ_WaitForStop), W(SEQ_Play, S_SoundIdOf("one")), W(SEQ_End)}));
	EXPECT_EQ(Sequence("First")->StopSound, 0);
	EXPECT_EQ(Sequence("Quiet")->StopSound, SeqNoStopCutOff);

	const struct
	{
		int Kind;
		uint32_t Number;
		int32_t Sequence;
	} entries[] = {
		{SEQKIND_Door, 0, -1}, {SEQKIND_Door, 1, 1}, {SEQKIND_Door, 2, 1}, {SEQKIND_Door, 3, 1},
		{SEQKIND_Door, 4, -1}, {SEQKIND_Platform, 1, 1}, {SEQKIND_Platform, 65, -1},
		{SEQKIND_Environment, 63, 2}, {SEQKIND_Environment, 0, -1},
	};
	for (const auto &e : entries)
		EXPECT_EQ(SN_KindTable(e.Kind, e.Number), e.Sequence) << e.Kind << " " << e.Number;

	// The door number leads to a sequence and that sequence to its slot name. Unassigned and
	// out-of-range numbers give the empty name.
	EXPECT_EQ(SN_GetSequenceSlot(3, SEQKIND_Door), FNameRef("Portcullis"));
	EXPECT_EQ(SN_GetSequenceSlot(64 + 3, SEQKIND_Door), FNameRef());
	EXPECT_EQ(SN_GetSequenceSlot(-1, SEQKIND_Door), FNameRef());
	EXPECT_EQ(SN_GetSequenceSlot(0, SEQKIND_Door), FNameRef());
	// With this kind the number is the sequence's own, so 1 is Gate directly and 9 is past the
	// three that exist.
	EXPECT_EQ(SN_GetSequenceSlot(1, SEQKIND_Sequence), FNameRef("Portcullis"));
	EXPECT_EQ(SN_GetSequenceSlot(9, SEQKIND_Sequence), FNameRef());
}

TEST_F(SoundSequenceTest, SelectStoresItsPairsBehindTheCount)
{
	ASSERT_EQ(Compile({"[Choose\n0 Open\n1 Close\n  door 4\n2 Open\n]\n:After\nplay one\nend\n"}), "");
	// Three pairs follow the count, each a number and a name index. The targets are kept as names,
	// so Open and Close need no definition here, and the door line between the pairs is not
	// counted.
	EXPECT_EQ(Words("Choose"), (std::vector{W(SEQ_Select, 3), Whole(0), Whole(FNameRef("Open").GetIndex()), Whole(1),
								   Whole(FNameRef("Close").GetIndex()), Whole(2), Whole(FNameRef("Open").GetIndex()),
								   W(SEQ_End)}));
	EXPECT_EQ(SN_KindTable(SEQKIND_Door, 4), SN_FindSequence(FNameRef("Choose")));
	// The scanner is back in its plain mode after the select.
	EXPECT_EQ(Words("After"), (std::vector{W(SEQ_Play, S_SoundIdOf("one")), W(SEQ_End)}));
}

TEST_F(SoundSequenceTest, LaterDefinitionsReuseTheNumberAndItsKindEntries)
{
	// B is redefined by the second lump without its door line, and A by the level lump, which is
	// read last. Both keep their numbers, so the door entry made by the first B still leads to the
	// new one.
	ASSERT_EQ(Compile({":A\nplay one\nend\n:B\ndoor 2\nplay one\nend\n", ":B\nplay two\nend\n:C\nend\n"},
				  ":A\ndelay 3\nend\n"),
		"");
	ASSERT_EQ(SoundSequences.Sequences.size(), 3u);
	EXPECT_EQ(SN_FindSequence(FNameRef("A")), 0);
	EXPECT_EQ(SN_FindSequence(FNameRef("B")), 1);
	EXPECT_EQ(SN_FindSequence(FNameRef("C")), 2);
	EXPECT_EQ(SN_FindSequence(FNameRef("D")), -1);
	EXPECT_EQ(SN_KindTable(SEQKIND_Door, 2), 1);
	EXPECT_EQ(Words("B"), (std::vector{W(SEQ_Play, S_SoundIdOf("two")), W(SEQ_End)}));
	EXPECT_EQ(Words("A"), (std::vector{W(SEQ_Delay, 3), W(SEQ_End)}));

	// A new parse starts from nothing.
	Wads.Clear();
	ASSERT_EQ(Compile({":C\nend\n"}), "");
	EXPECT_EQ(SoundSequences.Sequences.size(), 1u);
	EXPECT_EQ(SN_KindTable(SEQKIND_Door, 2), -1);
}

TEST_F(SoundSequenceTest, ScriptErrorsNameTheLineAndKeepWhatWasDone)
{
	const struct
	{
		std::vector<std::string> Lumps;
		std::string Message;
	} cases[] = {
		{{":Done\nend\n:A\nplay one\n:B\nend\n"}, ScriptError(5, "S_ParseSndSeq: Nested Script Error")},
		{{":Done\nend\n:A\nplay one\n", "\n:B\nend\n"}, ScriptError(2, "S_ParseSndSeq: Nested Script Error")},
		{{":Done\nend\n:A\nplai one\nend\n"}, ScriptError(4, "Bad syntax.")},
		{{":Done\nend\n:A\nattenuation loud\nend\n"}, ScriptError(4, "Bad syntax.")},
		{{":Done\nend\n:A\ndoor 1\n4\nend\n"}, ScriptError(5, "Bad syntax.")},
		{{":Done\nend\n[A\nwindow 1\n]\n"}, ScriptError(4, "Bad syntax.")},
		{{":Done\nend\n:A\ndelay soon\nend\n"}, ScriptError(4, "SC_GetNumber: Bad numeric constant \"soon\".")},
	};
	for (const auto &c : cases)
	{
		EXPECT_EQ(Compile(c.Lumps), c.Message) << c.Lumps[0];
		EXPECT_NE(Sequence("Done"), nullptr) << c.Lumps[0];
		// The unfinished definition holds a slot that stays empty.
		ASSERT_EQ(SoundSequences.Sequences.size(), 2u) << c.Lumps[0];
		EXPECT_EQ(SoundSequences.Sequences[1], nullptr) << c.Lumps[0];
		Wads.Clear();
	}
}

TEST_F(SoundSequenceTest, TheThirdGameFillsItsBuiltInKinds)
{
	// The numbers follow this order: Silence 0, Wind 1, DoorNormal 2 and Platform 3.
	const std::string lump = ":Silence\nend\n:Wind\nend\n:DoorNormal\nend\n:Platform\nplatform 7\nend\n";
	ASSERT_EQ(Compile({lump}), "");
	EXPECT_EQ(SN_KindTable(SEQKIND_Platform, 4), -1);
	EXPECT_EQ(SN_KindTable(SEQKIND_Platform, 7), 3);

	Wads.Clear();
	// The game must be changed before compiling, because the built-in entries are filled in during
	// the parse.
	GameProfile.GameType = GAME_Talvo;
	ASSERT_EQ(Compile({lump}), "");
	const struct
	{
		int Kind;
		uint32_t Number;
		int32_t Sequence;
	} entries[] = {
		{SEQKIND_Platform, 4, 0}, {SEQKIND_Door, 4, 0}, {SEQKIND_Environment, 10, 1}, {SEQKIND_Door, 0, 2},
		{SEQKIND_Platform, 0, 3}, {SEQKIND_Platform, 1, 3}, {SEQKIND_Platform, 3, 3},
		// A definition's own entry stays; a name without a definition
		// assigns nothing.
		{SEQKIND_Platform, 7, 3}, {SEQKIND_Door, 1, -1}, {SEQKIND_Platform, 2, -1},
	};
	for (const auto &e : entries)
		EXPECT_EQ(SN_KindTable(e.Kind, e.Number), e.Sequence) << e.Kind << " " << e.Number;
}
}  // namespace
