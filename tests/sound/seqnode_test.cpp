// Running sound sequences against recording stand-ins of the channel calls:
// what each command plays per tic, starting and stopping on sectors and
// actors, stop sounds, halting, the looping flag, and nodes saved and read
// back, including savegames whose fields point outside what they index.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "core/dobject.h"
#include "core/m_error.h"
#include "core/m_random.h"
#include "core/w_wad.h"
#include "game/d_gameprofile.h"
#include "game/g_game.h"
#include "game/g_gamestate.h"
#include "game/g_level.h"
#include "maps/p_level.h"
#include "maps/r_defs.h"
#include "play/actors/actor.h"
#include "play/world/po_man.h"
#include "sound/s_channels.h"
#include "sound/s_sndinfo.h"
#include "sound/s_sndseq.h"
#include "sound/s_soundtable.h"
#include "tests/core/archive_support.h"
#include "tests/core/error_support.h"
#include "tests/sound/recorders.h"
#include "tests/support/capture.h"
#include "tests/support/objectclasses.h"
#include "tests/support/scopedstate.h"
#include "tests/support/tempdir.h"
#include "tests/support/wadwriter.h"

namespace
{
using FLog = std::vector<std::string>;
const std::string NothingRaised = "(nothing raised)";

class SoundSequenceRunTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		RegisterClassesOnce();
		State.OnExit([] { Wads.Clear(); });
		State.Hold(SoundTable).Hold(SoundSequences).Hold(GameProfile.GameType, GAME_Tesk);
		State.Keep(SoundChannels.EmptyLump).Hold(Game.GameState, GS_FullConsole).Hold(Game.Paused);
		State.Hold(LevelState.LevelTime).Hold(Level.Sectors).Hold(SequenceNodes).Hold(SequenceCalls);
		FRandomStream *stream = FRandomStream::FindStream("SndSeq");
		State.OnExit([stream, seed = stream->GetSeed()] { stream->SetSeed(seed); });
		Level.Sectors = TLevelArray<FSector>(3);
		SequenceCalls.Recording = true;
		SequenceCalls.SourceName = [this](const void *source) { return SourceName(source); };
		// Runs first at the end: no node outlives the test's records.
		State.OnExit([this] {
			SN_HaltAllSequences();
			for (AActor *actor : Actors)
				actor->Destroy();
			DObject::DestroyPendingObjects();
		});
	}

	std::string SourceName(const void *source)
	{
		for (int i = 0; i < Level.Sectors.Size(); ++i)
			if (source == &Level.Sectors[size_t(i)].SoundOriginX)
				return "sector" + std::to_string(i);
		for (size_t i = 0; i < Actors.size(); ++i)
			if (source == Actors[i])
				return "actor" + std::to_string(i);
		for (int i = 0; i < PolyobjectCount; ++i)
			if (source == &Polyobjects[i].SpotX)
				return "poly" + std::to_string(i);
		return "?";
	}

	// Sounds "one", "two", "three" and "stop", then the SNDSEQ text; the
	// recoverable error's message, empty when there is none.
	std::string Compile(const std::string &text)
	{
		FWadWriter wad;
		for (const char *lump : {"DSONE", "DSTWO", "DSTHREE", "DSSTOP"})
			wad.Lump(lump, std::string("\x03\x00\x11\x2b\x01\x00\x00\x00\x80", 9));
		wad.Lump("DSEMPTY").Lump("SNDINFO", "one dsone\ntwo dstwo\nthree dsthree\nstop dsstop\n");
		wad.Lump("SNDSEQ", text);
		FOutputCapture loading(1);
		Wads.Clear();
		FWadListNode *list = nullptr;
		W_AppendFileList(&list, Dir.Write("q.wad", wad.Build()).c_str());
		W_InitMultipleFiles(&list);
		S_LoadSoundDefs();
		loading.Finish();
		const std::string message = RaisedMessage([] { S_ParseSndSeq(-1); });
		return message == NothingRaised ? "" : message;
	}

	FSector *Sector(int i) { return &Level.Sectors[size_t(i)]; }

	// An actor with zero fields, in no sector or block.
	AActor *NewActor()
	{
		AActor *actor = static_cast<AActor *>(AActor::StaticClass.CreateObject());
		actor->flagword1 |= AActor::MF_NOSECTOR | AActor::MF_NOBLOCKMAP;
		Actors.push_back(actor);
		return actor;
	}

	DSeqNode *StartOnSector(const char *name, int choice = 0, int sector = 0)
	{
		SN_StartSectorSequenceNamed(Sector(sector), name, choice);
		return LiveNodes().empty() ? nullptr : LiveNodes().front();
	}

	// One tic: the sound update, the end-of-tic clean-up, the clock.
	void Tic()
	{
		SN_RunSequences();
		DObject::DestroyPendingObjects();
		++LevelState.LevelTime;
	}

	// The log of each call prefixed by the tic it came in.
	FLog RunTics(int count)
	{
		FLog log;
		for (int tic = 0; tic < count; ++tic)
		{
			SequenceCalls.Log.clear();
			Tic();
			for (const std::string &call : SequenceCalls.Log)
				log.push_back(std::to_string(LevelState.LevelTime - 1) + " " + call);
		}
		return log;
	}

	static std::vector<DSeqNode *> LiveNodes()
	{
		std::vector<DSeqNode *> nodes;
		for (DSeqNode *node = SequenceNodes.Head; node != nullptr; node = node->Next)
			if ((node->ObjectFlags & OF_PendingDestroy) == 0)
				nodes.push_back(node);
		return nodes;
	}

	// Lets the end-of-tic clean-up run the destructors and returns their calls.
	static FLog CleanUp()
	{
		SequenceCalls.Log.clear();
		DObject::DestroyPendingObjects();
		return SequenceCalls.Log;
	}

	FTempDir Dir;
	// Before State, whose clean-up destroys them.
	std::vector<AActor *> Actors;
	FScopedState State;
};

constexpr const char *Children =
	":One\n play one\n delay 2\n end\n"
	":Two\n play two\n delay 2\n end\n";

TEST_F(SoundSequenceRunTest, EachCommandPlaysOnItsTic)
{
	struct FCase
	{
		const char *Name;
		const char *Text;
		int Choice;
		int SoundLength;
		int Tics;
		FLog Calls;
	};
	const FCase cases[] = {
		// The second play is skipped while the first still sounds; the end
		// halts what plays.
		{"TwoPlays", ":S\n play one\n play one\n end\n", 0, 5, 3, {"0 play one sector0 1.000 2", "0 halt sector0"}},
		{"PlayLoopRepeats", ":S\n playloop one 3\n end\n", 0, 1, 8,
			{"0 play one sector0 1.000 2", "3 play one sector0 1.000 2", "6 play one sector0 1.000 2"}},
		{"PlayRepeatLoopsOnce", ":S\n playrepeat one\n end\n", 0, 100, 4, {"0 loop one sector0 1.000 2"}},
		{"PlayUntilDone", ":S\n playuntildone one\n play two\n nostopcutoff\n end\n", 0, 3, 5,
			{"0 play one sector0 1.000 2", "3 play two sector0 1.000 2"}},
		{"PlayTime", ":S\n playtime one 4\n play two\n nostopcutoff\n end\n", 0, 100, 6,
			{"0 play one sector0 1.000 2", "4 play two sector0 1.000 2"}},
		// The erased delay is gone for every later pass.
		{"DelayOnceOnlyFirstPass", ":S\n delayonce 3\n play one\n delay 2\n restart\n end\n", 0, 1, 8,
			{"3 play one sector0 1.000 2", "5 play one sector0 1.000 2", "7 play one sector0 1.000 2"}},
		{"VolumeAndAttenuation", ":S\n volume 50\n volumerel 25\n attenuation static\n play one\n nostopcutoff\n end\n",
			0, 5, 2, {"0 play one sector0 0.750 3"}},
		// A range of 0 adds nothing to the base.
		{"VolumeRandWithoutRange", ":S\n volumerand 40 40\n play one\n nostopcutoff\n end\n", 0, 5, 1,
			{"0 play one sector0 0.400 2"}},
		{"VolumeClampedForPlay", ":S\n volume 100\n volumerel 300\n play one\n nostopcutoff\n end\n", 0, 5, 1,
			{"0 play one sector0 1.000 2"}},
		{"SelectMatching", "[S\n 0 A\n 1 B\n]\n:A\n play one\n nostopcutoff\n end\n:B\n play two\n nostopcutoff\n end\n",
			1, 5, 3, {"0 play two sector0 1.000 2"}},
		{"SelectNotMatching", "[S\n 0 A\n]\n:A\n play one\n nostopcutoff\n end\n", 4, 5, 3, {"0 halt sector0"}},
		{"SelectOfAMissingName", "[S\n 0 Gone\n 0 A\n]\n:A\n play one\n nostopcutoff\n end\n", 0, 5, 2,
			{"0 play one sector0 1.000 2"}},
		{"EndHalts", ":S\n delay 2\n end\n", 0, 1, 4, {"2 halt sector0"}},
	};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.Name);
		ASSERT_EQ(Compile(c.Text), "");
		LevelState.LevelTime = 0;
		SequenceCalls.SoundLength = c.SoundLength;
		ASSERT_NE(StartOnSector("S", c.Choice), nullptr);
		EXPECT_EQ(RunTics(c.Tics), c.Calls);
		SN_HaltAllSequences();
		CleanUp();
		SequenceCalls.Playing.clear();
	}
}

// Sequences that never wait (a restart first, a loop of continuing commands,
// a select of itself) end each step after a bounded number of commands and
// stay alive, so the update under the audio lock cannot hang.
TEST_F(SoundSequenceRunTest, EndlessSequencesEndEachStep)
{
	for (const char *text : {":S\n restart\n end\n", ":S\n volume 50\n attenuation none\n restart\n end\n",
		     "[S\n 0 S\n]\n"})
	{
		SCOPED_TRACE(text);
		ASSERT_EQ(Compile(text), "");
		DSeqNode *node = StartOnSector("S");
		ASSERT_NE(node, nullptr);
		EXPECT_EQ(RunTics(3), FLog{});
		EXPECT_EQ(LiveNodes(), std::vector<DSeqNode *>{node});
		SN_HaltAllSequences();
		CleanUp();
	}
}

TEST_F(SoundSequenceRunTest, RandomDrawsComeFromTheSequenceStream)
{
	ASSERT_EQ(Compile(":S\n delayrand 2 9\n volumerand 10 90\n play one\n nostopcutoff\n end\n"), "");
	FRandomStream *stream = FRandomStream::FindStream("SndSeq");
	stream->SetSeed(12345);
	FRandomStream probe;
	probe.SetSeed(12345);
	const int delay = 2 + probe.NextMod(8);
	const int part = probe.NextByte() % int(80 * double(2.56f));
	const float volume = float(int(10 * double(655.36f))) / 65536.0f + float(part) * (1.0f / 255.0f);
	char expected[64];
	snprintf(expected, sizeof(expected), "%d play one sector0 %.3f 2", delay, double(volume));
	StartOnSector("S");
	EXPECT_EQ(RunTics(12), FLog{expected});
}

// The random-sequence command starts one of its choices as a child on the
// same source with the parent's volume and attenuation, and waits for it.
TEST_F(SoundSequenceRunTest, RandomSequenceRunsAChildAndResumes)
{
	ASSERT_EQ(Compile(std::string(":R\n volume 50\n randomsequence\n play three\n nostopcutoff\n end\n") + Children), "");
	DSeqNode *parent = StartOnSector("R");
	parent->AppendChoice(SN_FindSequence(FNameRef("One")), SEQKIND_Sequence);
	parent->AppendChoice(SN_FindSequence(FNameRef("One")), SEQKIND_Sequence);
	parent->AppendChoice(9999, SEQKIND_Sequence);     // none: not appended
	parent->AppendChoice(64, SEQKIND_Platform);       // outside the table
	EXPECT_EQ(parent->Choices.size(), 2u);
	const FLog log = RunTics(5);
	// Tic 0: the child starts at the head of the list, after this pass's
	// turn; it plays on tic 1, ends on tic 3 and the parent moves on.
	EXPECT_EQ(log, (FLog{"1 play one sector0 0.500 2", "3 play three sector0 0.500 2", "3 halt sector0"}));
	EXPECT_EQ(LiveNodes(), std::vector<DSeqNode *>{parent});
	EXPECT_EQ(parent->Child, nullptr);
}

TEST_F(SoundSequenceRunTest, CorruptWordsEndTheNodeWithAMessage)
{
	ASSERT_EQ(Compile(":S\n play one\n nostopcutoff\n end\n:B\n restart\n end\n"), "");
	struct FCase
	{
		const char *Name;
		uint32_t Word;
	} cases[] = {{"S", 3}, {"S", 18}, {"S", 0xFF}, {"B", SN_MakeWord(SEQ_BranchBack, 5)},
		{"S", SN_MakeWord(SEQ_Select, 40)}};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.Word);
		FSoundSequence &record = *SoundSequences.Sequences[size_t(SN_FindSequence(FNameRef(c.Name)))];
		const std::vector<uint32_t> saved = record.Script;
		record.Script[0] = c.Word;
		StartOnSector(c.Name);
		FOutputCapture printed(1);
		SN_RunSequences();
		EXPECT_EQ(printed.Finish(), std::string("Corrupted sound sequence: ") + c.Name + "\n");
		EXPECT_TRUE(LiveNodes().empty());
		CleanUp();
		record.Script = saved;
	}
}

TEST_F(SoundSequenceRunTest, StartsTranslateKindsAndStopTheSourcesOldNodes)
{
	ASSERT_EQ(Compile(":A\n door 0 5\n platform 3\n play one\n nostopcutoff\n end\n:B\n door 1\n play two\n "
		"nostopcutoff\n end\n"), "");
	const int32_t a = SN_FindSequence(FNameRef("A"));
	const int32_t b = SN_FindSequence(FNameRef("B"));
	struct FCase
	{
		int Number;
		ESectorSequenceKind Kind;
		int32_t Started;  // -1: none
	} cases[] = {{0, SEQKIND_Door, a}, {5, SEQKIND_Door, a}, {1, SEQKIND_Door, b}, {3, SEQKIND_Platform, a},
		{2, SEQKIND_Door, -1}, {64, SEQKIND_Door, -1}, {-1, SEQKIND_Door, -1}, {0, SEQKIND_Environment, -1},
		{b, SEQKIND_Sequence, b}, {77, SEQKIND_Sequence, -1}, {-1, SEQKIND_Sequence, -1}};
	AActor *actor = NewActor();
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(testing::Message() << c.Number << " kind " << c.Kind);
		DSeqNode *node = SN_StartActorSequence(actor, c.Number, c.Kind, 0, false);
		EXPECT_EQ(node != nullptr ? node->Sequence : -1, c.Started);
		// Without no-stop the source keeps only the newest node, if any.
		EXPECT_EQ(LiveNodes().size(), node != nullptr ? 1u : 0u);
	}
	DSeqNode *first = SN_StartActorSequence(actor, a, SEQKIND_Sequence, 0, false);
	DSeqNode *second = SN_StartActorSequence(actor, b, SEQKIND_Sequence, 0, true);
	SN_StartSectorSequence(Sector(1), b, SEQKIND_Sequence, 0, false);
	ASSERT_EQ(LiveNodes().size(), 3u);
	EXPECT_EQ(LiveNodes()[1], second);
	EXPECT_EQ(LiveNodes()[2], first);
	SN_StopActorSequence(actor);
	EXPECT_EQ(LiveNodes().size(), 1u);
	EXPECT_EQ(LiveNodes()[0]->Source(), Sector(1));
	EXPECT_EQ(SN_NodeSequenceName(LiveNodes()[0]), FNameRef("B"));
	EXPECT_EQ(SN_StartActorSequenceNamed(actor, "NoSuchSequence", 0), nullptr);
	EXPECT_EQ(SN_StartActorSequence(nullptr, a, SEQKIND_Sequence, 0, false), nullptr);
}

// The destructor halts the source's sound and plays the stop sound, clamped
// to full volume, with the node's attenuation; a halt of everything plays
// none and a sequence without cut-off leaves its sound playing.
TEST_F(SoundSequenceRunTest, StopsHaltAndPlayTheStopSound)
{
	ASSERT_EQ(Compile(":Stop\n volumerel 400\n attenuation static\n play one\n stopsound stop\n end\n"
		":Quiet\n volumerel -200\n play one\n stopsound stop\n end\n"
		":Plain\n play one\n delay 100\n end\n"
		":Lasting\n play one\n nostopcutoff\n end\n"), "");
	struct FCase
	{
		const char *Name;
		bool HaltAll;
		FLog Calls;
	} cases[] = {
		{"Stop", false, {"halt sector0", "play stop sector0 1.000 3"}},
		{"Quiet", false, {"halt sector0", "play stop sector0 0.000 2"}},
		{"Plain", false, {"halt sector0"}},
		{"Lasting", false, {}},
		{"Stop", true, {"halt sector0"}},
		{"Lasting", true, {}},
	};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(testing::Message() << c.Name << (c.HaltAll ? " halted" : " stopped"));
		StartOnSector(c.Name);
		RunTics(1);
		SequenceCalls.Log.clear();
		if (c.HaltAll)
			SN_HaltAllSequences();
		else
			SN_StopSectorSequence(Sector(0));
		EXPECT_TRUE(LiveNodes().empty());
		FLog calls = SequenceCalls.Log;
		const FLog cleanup = CleanUp();
		calls.insert(calls.end(), cleanup.begin(), cleanup.end());
		EXPECT_EQ(calls, c.Calls);
		EXPECT_EQ(SequenceNodes.Head, nullptr);
		EXPECT_EQ(SequenceNodes.ActiveCount, 0);
	}
}

TEST_F(SoundSequenceRunTest, SectorsTellWhetherTheirSequenceLoops)
{
	ASSERT_EQ(Compile(":Repeat\n playrepeat one\n end\n:Once\n play one\n nostopcutoff\n end\n"), "");
	SequenceCalls.SoundLength = 100;
	StartOnSector("Repeat", 0, 0);
	StartOnSector("Once", 0, 1);
	EXPECT_FALSE(SN_SectorSequenceLooping(Sector(0)));  // nothing played yet
	RunTics(1);
	EXPECT_TRUE(SN_SectorSequenceLooping(Sector(0)));
	EXPECT_FALSE(SN_SectorSequenceLooping(Sector(1)));
	EXPECT_FALSE(SN_SectorSequenceLooping(Sector(2)));
	SN_StopSectorSequence(Sector(0));
	EXPECT_FALSE(SN_SectorSequenceLooping(Sector(0)));
}

// A new parse frees the records running nodes point into: they are halted
// first, and destroyed nodes waiting for the clean-up are not stepped.
TEST_F(SoundSequenceRunTest, ParsingAgainHaltsRunningNodes)
{
	ASSERT_EQ(Compile(":S\n play one\n delay 1\n play two\n delay 1\n end\n"), "");
	StartOnSector("S");
	RunTics(1);
	SequenceCalls.Log.clear();
	S_ParseSndSeq(-1);
	EXPECT_EQ(SequenceCalls.Log, FLog{"halt sector0"});
	SequenceCalls.Log.clear();
	SN_RunSequences();
	EXPECT_EQ(SequenceCalls.Log, FLog{});
	EXPECT_EQ(CleanUp(), FLog{});
	EXPECT_EQ(SequenceNodes.ActiveCount, 0);
}

// An actor destroyed before its node: the clean-up clears the node's actor,
// the next step ends the node and nothing is halted or played.
TEST_F(SoundSequenceRunTest, ANodeWhoseActorWentEndsSilently)
{
	ASSERT_EQ(Compile(":S\n play one\n delay 2\n play two\n stopsound stop\n end\n"), "");
	AActor *actor = NewActor();
	DSeqNode *node = SN_StartActorSequenceNamed(actor, "S", 0);
	ASSERT_NE(node, nullptr);
	EXPECT_EQ(RunTics(1), FLog{"0 play one actor0 1.000 2"});
	Actors.clear();
	actor->Destroy();
	DObject::DestroyPendingObjects();
	EXPECT_EQ(static_cast<DSeqActorNode *>(node)->Actor, nullptr);
	EXPECT_EQ(RunTics(3), FLog{});
	EXPECT_TRUE(LiveNodes().empty());
	EXPECT_EQ(SequenceNodes.Head, nullptr);
}

// A patch moves the n-th node of the list forward and sets its delay end,
// volume and current sound; one past the sequence ends the node.
TEST_F(SoundSequenceRunTest, PatchesMoveTheNthNodeOn)
{
	ASSERT_EQ(Compile(":S\n play one\n delay 50\n delay 50\n play two\n nostopcutoff\n end\n"), "");
	StartOnSector("S", 0, 0);
	StartOnSector("S", 0, 1);
	RunTics(1);
	SequenceCalls.Log.clear();
	SN_PatchNode(1, 1, 3, 0.5f, 0);  // the node of sector 0, started first
	SN_PatchNode(7, 1, 0, 1.0f, 0);  // no such node
	const DSeqNode *patched = LiveNodes()[1];
	EXPECT_EQ(patched->Position, 3u);
	EXPECT_EQ(patched->DelayUntil, 4);
	EXPECT_EQ(SN_ScriptWordOffset(patched->Sequence, patched->Position), 3);
	EXPECT_EQ(SN_ScriptWordOffset(patched->Sequence, 99), -1);
	EXPECT_EQ(RunTics(4), FLog{"4 play two sector0 0.500 2"});
	FOutputCapture printed(1);
	SN_PatchNode(0, 40, 0, 1.0f, 0);
	EXPECT_EQ(printed.Finish(), "Corrupted sound sequence: S\n");
	EXPECT_EQ(LiveNodes().size(), 1u);
}

TEST_F(SoundSequenceRunTest, PausedGamesRunNoSequence)
{
	ASSERT_EQ(Compile(":S\n play one\n nostopcutoff\n end\n"), "");
	StartOnSector("S");
	Game.Paused = 1;
	EXPECT_EQ(RunTics(2), FLog{});
	Game.Paused = 0;
	EXPECT_EQ(RunTics(1), FLog{"2 play one sector0 1.000 2"});
}

// A polyobject's sequence plays at its spot and goes into a savegame as
// its index, which must name a polyobject of the level read into.
TEST_F(SoundSequenceRunTest, PolyobjectsPlayAtTheirSpotAndArchiveByIndex)
{
	FPolyobject polys[2] = {};
	State.Hold(Polyobjects, polys).Hold(PolyobjectCount, 2);
	ASSERT_EQ(Compile(":S\n play one\n delay 5\n stopsound stop\n end\n"), "");
	ASSERT_NE(SN_StartPolySequenceNamed(&polys[1], "S", 0), nullptr);
	EXPECT_EQ(RunTics(1), FLog{"0 play one poly1 1.000 2"});
	FArchiveWriter writer;
	SN_ArchiveSequences(*writer);
	const FBytes bytes = writer.Bytes();
	SN_StopPolySequence(&polys[1]);
	EXPECT_EQ(CleanUp(), (FLog{"halt poly1", "play stop poly1 1.000 2"}));

	FArchiveReader reader(bytes);
	SN_ArchiveSequences(*reader);
	ASSERT_EQ(LiveNodes().size(), 1u);
	EXPECT_EQ(LiveNodes()[0]->Source(), &polys[1]);
	SN_HaltAllSequences();
	CleanUp();

	PolyobjectCount = 1;
	FArchiveReader shorter(bytes);
	EXPECT_EQ(RaisedMessage([&] { SN_ArchiveSequences(*shorter); }),
		"Savegame: sound sequence with polyobject 1, at most 0 allowed\n");
	DObject::DestroyPendingObjects();
	EXPECT_TRUE(LiveNodes().empty());
}

// ---- Archive ----

FBytes WriteSequences()
{
	FArchiveWriter writer;
	SN_ArchiveSequences(*writer);
	return writer.Bytes();
}

std::string ReadSequences(const FBytes &bytes)
{
	FArchiveReader reader(bytes);
	const std::string message = RaisedMessage([&] { SN_ArchiveSequences(*reader); });
	return message == NothingRaised ? "" : message;
}

TEST_F(SoundSequenceRunTest, ANodeSavedDuringADelayResumesWhereItWas)
{
	ASSERT_EQ(Compile(std::string(":S\n volume 30\n attenuation static\n play one\n delay 10\n play two\n "
		"nostopcutoff\n end\n:Long\n playrepeat three\n end\n") + Children), "");
	SN_StartSectorSequenceNamed(Sector(2), "S", 3);
	LiveNodes()[0]->AppendChoice(SN_FindSequence(FNameRef("Two")), SEQKIND_Sequence);
	LiveNodes()[0]->AppendChoice(SN_FindSequence(FNameRef("One")), SEQKIND_Sequence);
	SN_StartSectorSequenceNamed(Sector(1), "Long", 0);
	SequenceCalls.SoundLength = 1;
	RunTics(4);
	const FBytes bytes = WriteSequences();

	SN_HaltAllSequences();
	CleanUp();
	ASSERT_EQ(ReadSequences(bytes), "");
	const std::vector<DSeqNode *> nodes = LiveNodes();
	ASSERT_EQ(nodes.size(), 2u);
	const auto *looping = dynamic_cast<DSeqSectorNode *>(nodes[0]);
	const auto *loaded = dynamic_cast<DSeqSectorNode *>(nodes[1]);
	ASSERT_NE(looping, nullptr);
	ASSERT_NE(loaded, nullptr);
	EXPECT_EQ(looping->Sector, Sector(1));
	EXPECT_EQ(looping->Looping, 1);
	EXPECT_EQ(SN_NodeSequenceName(looping), FNameRef("Long"));
	EXPECT_EQ(loaded->Sector, Sector(2));
	EXPECT_EQ(loaded->DelayUntil, 10);
	EXPECT_FLOAT_EQ(loaded->Volume, float(int(30 * double(655.36f))) / 65536.0f);
	EXPECT_EQ(loaded->Attenuation, 3);
	EXPECT_EQ(loaded->Choice, 3);
	EXPECT_EQ(loaded->Position, 4u);
	EXPECT_EQ(loaded->Choices,
		(std::vector<int32_t>{SN_FindSequence(FNameRef("Two")), SN_FindSequence(FNameRef("One"))}));
	EXPECT_EQ(SequenceNodes.ActiveCount, 2);
	SN_StopSectorSequence(Sector(1));
	CleanUp();
	EXPECT_EQ(RunTics(7), FLog{"10 play two sector2 0.300 3"});
}

TEST_F(SoundSequenceRunTest, SavegamesOutsideTheirSequencesAreRefused)
{
	const std::string text = ":S\n play one\n delay 10\n end\n";
	struct FCase
	{
		const char *Name;
		std::function<void(DSeqNode &)> BeforeWrite;
		std::function<void(FBytes &)> BeforeRead;
		std::string Message;
	};
	const FCase cases[] = {
		{"UnknownSequence", nullptr,
			[this](FBytes &) { ASSERT_EQ(Compile(":Other\n end\n"), ""); },
			"Unknown sound sequence 'S'\n"},
		{"OffsetPastTheSequence", [](DSeqNode &node) { node.Position = 40; }, nullptr,
			"Savegame: sound sequence with script word 40, at most 2 allowed\n"},
		{"SectorPastTheLevel", nullptr,
			[](FBytes &) { Level.Sectors = TLevelArray<FSector>(1); },
			"Savegame: sound sequence with sector 2, at most 0 allowed\n"},
		{"ChoiceCountPastTheArchive",
			[](DSeqNode &node) { node.Choices.assign(100, -1); },
			[](FBytes &bytes) {
				// The count 100 before 100 null names becomes 100 + 127 x 128.
				const FBytes nulls(100, 33);
				auto at = std::search(bytes.begin(), bytes.end(), nulls.begin(), nulls.end());
				ASSERT_NE(at, bytes.end());
				ASSERT_EQ(at[-1], 100);
				at[-1] = 100 | 0x80;
				bytes.insert(at, 0x7F);
			},
			"Savegame: sound sequence with choice count 16356"},
	};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.Name);
		ASSERT_EQ(Compile(text), "");
		Level.Sectors = TLevelArray<FSector>(3);
		DSeqNode *node = StartOnSector("S", 0, 2);
		RunTics(1);
		if (c.BeforeWrite)
			c.BeforeWrite(*node);
		FBytes bytes = WriteSequences();
		SN_HaltAllSequences();
		CleanUp();
		if (c.BeforeRead)
			c.BeforeRead(bytes);
		SequenceCalls.Log.clear();
		EXPECT_EQ(ReadSequences(bytes).substr(0, c.Message.size()), c.Message);
		DObject::DestroyPendingObjects();
		EXPECT_TRUE(LiveNodes().empty());
		EXPECT_EQ(SequenceNodes.ActiveCount, 0);
		EXPECT_EQ(SequenceCalls.Log, FLog{}) << "a node read in part touches no sound";
	}
}
}  // namespace
