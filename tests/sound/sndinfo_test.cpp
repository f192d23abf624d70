// Loading the sound table from resource files: every SNDINFO command with its
// effect and messages, the game sections, RFF sound descriptors and voice
// lumps, the script errors with lump name and line, the limits of 16-bit
// links, the music of numbered maps, and the ambient-sound table.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "console/c_dispatch.h"
#include "core/w_wad.h"
#include "game/d_gameprofile.h"
#include "game/g_game.h"
#include "game/g_mapinfo.h"
#include "game/g_skill.h"
#include "platform/i_error.h"
#include "sound/s_ambient.h"
#include "sound/s_channels.h"
#include "sound/s_sndinfo.h"
#include "sound/s_soundtable.h"
#include "tests/support/capture.h"
#include "tests/support/rffwriter.h"
#include "tests/support/scopedstate.h"
#include "tests/support/tempdir.h"
#include "tests/support/wadwriter.h"
#include "tests/support/zipwriter.h"

namespace
{
// Checks how the text of SNDINFO lumps turns into sound records, aliases, random groups, music
// volumes, MIDI choices and ambient slots, by writing small archives to a temporary directory,
// loading them and reading the global tables. LoadFiles opens archives, LoadText wraps one text in
// a wad with sample lumps, and Define also runs the loader and hands back what it printed. The
// tests share the global Wads and SoundTable, so files must be open before a text is read and are
// cleared before the next one. Malformed texts go through RecoverableMessage, which turns the
// thrown error into a string.
std::string Headed(const std::string &samples)
{
	// The explicit length is needed because the second byte is zero; without it the string would
	// end after one byte.
	std::string lump("\x03\x00\x11\x2b", 4);
	// The sample count follows as four bytes, lowest first: two samples give 02 00 00 00.
	const uint32_t count = uint32_t(samples.size());
	for (int shift = 0; shift < 32; shift += 8)
		lump += char((count >> shift) & 0xFF);
	return lump + samples;
}

class SoundInfoTest : public ::testing::Test
{
protected:
	// These globals outlive a single test, so they are handed to State before the test changes
	// them. EmptyLump is among them because S_LoadSoundDefs stores a lump number there.
	void SetUp() override
	{
		State.OnExit([] { Wads.Clear(); });
		State.Hold(SoundTable).Hold(AmbientSounds).Hold(SoundDefinitions.MusicVolumes);
		State.Hold(GameProfile.GameType, GAME_Tesk).Keep(SoundChannels.EmptyLump);
		State.Hold(Game.GameState, GS_FullConsole);
	}

	void LoadFiles(const std::vector<std::string> &paths)
	{
		// Capturing standard output keeps the messages of opening files out of the text that
		// Define returns later.
		FOutputCapture loading(1);
		FWadListNode *list = nullptr;
		for (const std::string &path : paths)
			W_AppendFileList(&list, path.c_str());
		W_InitMultipleFiles(&list);
		loading.Finish();
	}

	// A PWAD with sound lumps DSONE, DSTWO, DSEMPTY and the SNDINFO text.
	void LoadText(const std::string &sndinfo)
	{
		LoadFiles({Dir.Write("s.wad", FWadWriter()
			.Lump("DSONE", Headed("\x90\x70"))
			.Lump("DSTWO", Headed("\x70\x90"))
			.Lump("DSEMPTY")
			.Lump("SNDINFO", sndinfo)
			.Build())});
	}

	// Loads the text as the whole sound table; the printed lines come back.
	std::string Define(const std::string &sndinfo)
	{
		// The files are opened before the capture starts, so the returned text holds the lines of
		// S_LoadSoundDefs alone. Tests compare that text exactly.
		LoadText(sndinfo);
		FOutputCapture output(1);
		S_LoadSoundDefs();
		return output.Finish();
	}

	// An unknown name fails the test but does not end it: the caller gets an empty record instead
	// of record 0. The reference otherwise points into SoundTable itself, so read it before the
	// next load.
	static const FSoundInfo &Sound(const char *name)
	{
		static const FSoundInfo none;
		const uint32_t id = S_SoundIdOf(name);
		EXPECT_NE(id, 0u) << name;
		return id != 0 ? SoundTable.Records[id] : none;
	}

	static std::string Run(const char *command)
	{
		FOutputCapture output(1);
		// C_RunCommand takes a writable buffer, so the literal is copied into a local string
		// first.
		std::string line = command;
		C_RunCommand(line.data(), 0);
		return output.Finish();
	}

	// Members are destroyed in reverse order, so State goes before Dir and its cleanup runs while
	// the directory still exists. Keep this order.
	FTempDir Dir;
	FScopedState State;
};

// Returns the message of a CRecoverableError thrown by the call. Without one the fixed text at the
// end comes back, which matches no expected message and shows plainly in the failure. Other
// exceptions pass through.
std::string RecoverableMessage(const std::function<void()> &run)
{
	try
	{
		run();
	}
	catch (const CRecoverableError &error)
	{
		return error.GetMessage();
	}
	return "(no error)";
}

// One SNDINFO text loaded as the whole table, with a check that runs while its files are still
// open, so it can look up lump numbers. Check receives the lines printed during loading.
struct FCommandCase
{
	const char *What;
	const char *Text;
	std::function<void(const std::string &printed)> Check;
};

TEST_F(SoundInfoTest, EachCommandHasItsEffect)
{
	const FCommandCase cases[] = {
		{"a later definition keeps limit, pitch mask and singular bit",
			"a dsone\n$limit a 7\n$pitchshift a 2\n$singular a\na dstwo\n",
			[](const std::string &) {
				// Redefining a name replaces its lump and leaves the settings made between the two
				// definitions. The shift of 2 is stored as the mask (1 << 2) - 1 = 3.
				const FSoundInfo &a = Sound("a");
				EXPECT_EQ(a.Lump, W_FindLumpNum("DSTWO"));
				EXPECT_EQ(a.NearLimit, 7);
				EXPECT_EQ(a.PitchMask, 3);
				EXPECT_NE(a.Flags2 & SNDF2_Singular, 0);
			}},
		{"a missing lump leaves the sound not present",
			"gone dsnone\n",
			[](const std::string &) { EXPECT_NE(Run("soundlist").find("gone **not present**"), std::string::npos); }},
		{"one member makes a plain alias",
			"a dsone\n$random solo { a }\n",
			[](const std::string &) {
				// With a single member no random list is made; the record links straight to that
				// member.
				EXPECT_FALSE(Sound("solo").IsRandom());
				EXPECT_EQ(Run("soundlinks"), "solo -> a\n");
			}},
		{"a group refers to itself: left out with a message, duplicates kept",
			"a dsone\n$random g { a g b a }\nb dstwo\n",
			[](const std::string &printed) {
				// Of the members a, g, b, a the group's own name is dropped, leaving a, b, a.
				// Keeping the second a matters because it changes how often that sound can be
				// picked.
				EXPECT_EQ(printed, "Definition of random sound 'g' refers to itself recursively.\n");
				const FSoundInfo &g = Sound("g");
				ASSERT_TRUE(g.IsRandom());
				const FRandomSoundList *list = SoundTable.RandomListOf(g);
				ASSERT_NE(list, nullptr);
				EXPECT_EQ(list->Members, (std::vector<uint16_t>{uint16_t(S_SoundIdOf("a")),
					uint16_t(S_SoundIdOf("b")), uint16_t(S_SoundIdOf("a"))}));
				EXPECT_EQ(list->Owner, S_SoundIdOf("g"));
				// When the group is read, b has no definition yet, so a record is made for it to
				// give the list an id. The later line fills in that same record.
				EXPECT_EQ(Sound("b").Lump, W_FindLumpNum("DSTWO")) << "the placeholder is defined later";
			}},
		{"no members leave the group not present",
			"$random empty { }\n",
			[](const std::string &) { EXPECT_NE(Run("soundlist").find("empty **not present**"), std::string::npos); }},
		{"an alias may name a sound defined later",
			"$alias short long\nlong dsone\n",
			[](const std::string &) {
				// The link holds the id of the target, so the target's record has to keep its id
				// when its own line is read afterwards.
				EXPECT_EQ(Sound("short").Link, S_SoundIdOf("long"));
				EXPECT_EQ(Sound("long").Lump, W_FindLumpNum("DSONE"));
			}},
		{"limits clamp into a byte",
			"$limit low -5\n$limit high 300\n",
			[](const std::string &) {
				EXPECT_EQ(Sound("low").NearLimit, 0);
				EXPECT_EQ(Sound("high").NearLimit, 255);
				// A limit for an unknown name creates the record, which has no lump until a
				// definition supplies one.
				EXPECT_EQ(Sound("low").Lump, -1);
			}},
		{"pitch shifts become masks",
			"$pitchshift p0 0\n$pitchshift p3 3\n$pitchshift p6 6\n$pitchshift p9 9\n",
			[](const std::string &) {
				// A shift of n becomes the mask (1 << n) - 1, so 3 gives 7 and 6 gives 63. Shifts
				// above 7 count as 7, which is why 9 gives 127.
				EXPECT_EQ(Sound("p0").PitchMask, 0);
				EXPECT_EQ(Sound("p3").PitchMask, 7);
				EXPECT_EQ(Sound("p6").PitchMask, 63);
				EXPECT_EQ(Sound("p9").PitchMask, 127);
			}},
		{"the default pitch mask reaches only later records",
			"before dsone\n$pitchshiftrange 2\nafter dstwo\n",
			[](const std::string &) {
				EXPECT_EQ(Sound("before").PitchMask, 0);
				EXPECT_EQ(Sound("after").PitchMask, 3);
			}},
		{"the later music volume wins",
			"$musicvolume d_runnin 0.5\n$musicvolume D_RUNNIN 0.25\n",
			[](const std::string &) {
				// The two lines differ in case yet set the same entry, and a name without an entry
				// plays at full volume.
				EXPECT_FLOAT_EQ(S_MusicVolumeFor("d_runnin"), 0.25f);
				EXPECT_FLOAT_EQ(S_MusicVolumeFor("d_other"), 1.0f);
			}},
		{"MIDI devices by name, the later one replacing",
			"$mididevice song1 OPL\n$mididevice song2 timidity\n$mididevice song1 default\n$mididevice song3 standard\n",
			[](const std::string &) {
				const struct
				{
					const char *Music;
					EMidiDevice Device;
				} devices[] = {{"song1", MDEV_Default}, {"song2", MDEV_Timidity}, {"song3", MDEV_Standard}};
				for (const auto &device : devices)
				{
					// The map is keyed by name index rather than by text, so the music name is
					// turned into an FNameRef first.
					const FNameMap::FNode *node =
						SoundDefinitions.MidiDevices.Find(uint32_t(FNameRef(device.Music).GetIndex()));
					ASSERT_NE(node, nullptr) << device.Music;
					EXPECT_EQ(int32_t(node->Value), device.Device) << device.Music;
				}
			}},
		{"an unknown word stands alone, as does a stray $endif",
			"$endif\n$sparkle twinkle dsone\n$registered\n$archivepath some/where\nnext dstwo\n",
			[](const std::string &) {
				// The unknown word takes no arguments with it, so the two words after it are read
				// as an ordinary definition. The path command does take its argument; otherwise
				// some/where and next would pair up as a sound.
				EXPECT_EQ(Sound("twinkle").Lump, W_FindLumpNum("DSONE"));
				EXPECT_EQ(Sound("next").Lump, W_FindLumpNum("DSTWO"));
				EXPECT_EQ(S_FindSoundLinear("some/where"), 0u);
				// Three records: the entry for no sound, twinkle and next.
				EXPECT_EQ(SoundTable.Count(), 3u);
			}},
	};
	for (const FCommandCase &test : cases)
	{
		SCOPED_TRACE(test.What);
		const std::string printed = Define(test.Text);
		EXPECT_STREQ(SoundTable.Records[0].Name.GetChars(), "{ no sound }");
		test.Check(printed);
		Wads.Clear();
	}
}

TEST_F(SoundInfoTest, GameSectionsAreReadOnlyUnderTheirGame)
{
	// Under GAME_Morvane the inner section is skipped up to its own end marker. Under the other
	// games the skipping starts at the outer line and stops at that same marker, so the name after
	// is defined in all four runs.
	const char *const text =
		"$iftesk\nfirst dsone\n$endif\n"
		"$ifmorvane\nsecond dsone\n$iftesk\nskipped dsone\n$endif\nafter dsone\n$endif\n"
		"$iftalvo\nthird dsone\n$endif\n"
		"$ifvendil\nfourth dsone\n$endif\n"
		"always dstwo\n";
	const struct
	{
		EGameType Game;
		std::vector<const char *> Defined;
	} games[] = {
		{GAME_Tesk, {"first", "after", "always"}},
		{GAME_Morvane, {"second", "after", "always"}},
		{GAME_Talvo, {"third", "after", "always"}},
		{GAME_Vendil, {"fourth", "after", "always"}},
	};
	for (const auto &game : games)
	{
		SCOPED_TRACE(game.Game);
		// The section commands test this value while the text is read, so it must be set before
		// Define.
		GameProfile.GameType = game.Game;
		Define(text);
		std::vector<const char *> defined;
		// The names are probed in the order in which the expected lists give them, since the
		// vectors are compared element by element.
		for (const char *name : {"first", "second", "skipped", "third", "fourth", "after", "always"})
			if (S_SoundIdOf(name) != 0)
				defined.push_back(name);
		// A skipped "$iftesk" does not nest: its "$endif" ends the skipping
		// and "after" is read everywhere, its own "$endif" standing alone.
		std::vector<std::string> expected(game.Defined.begin(), game.Defined.end());
		// Both sides become strings because comparing char pointers would compare addresses.
		EXPECT_EQ(std::vector<std::string>(defined.begin(), defined.end()), expected);
		Wads.Clear();
	}
}

TEST_F(SoundInfoTest, ArchiveDescriptorsAndVoicesBecomeSounds)
{
	// Descriptor: 12 bytes, the rate word, 4 more, then the sample's name.
	auto descriptor = [](uint32_t rate, const std::string &sample) {
		std::string data(12, '\0');
		for (int shift = 0; shift < 32; shift += 8)
			data += char((rate >> shift) & 0xFF);
		return data + std::string(4, '\0') + sample;
	};
	// FAST's name is given with an explicit length of 9 so that the bytes after its NUL are really
	// in the lump; the reader must stop at the NUL and find BANG.
	FRffWriter rff;
	rff.Add("FAST", "SFX", descriptor(5, std::string("BANG\0junk", 9)))
		.Add("SLOW", "SFX", descriptor(1, "LONGNAMEXYZ"))  // no NUL: eight characters count
		.Add("SHORT", "SFX", descriptor(5, ""))           // 20 bytes: names nothing
		.Add("ORPHAN", "SFX", descriptor(5, "NOSUCH\0"))
		.Add("BANG", "RAW", "\x80\x81")
		.Add("LONGNAME", "RAW", "\x80\x82");
	FZipWriter zip;
	zip.Add("voices/hello.lmp", Headed("\x80"));
	// DSEMPTY is supplied in its own wad because the loader points record 0 and EmptyLump at it.
	LoadFiles({Dir.Write("base.wad", FWadWriter().Lump("DSEMPTY").Build()), Dir.Write("s.rff", rff.Build()),
		Dir.Write("v.pk3", zip.Build())});
	S_LoadSoundDefs();

	const struct
	{
		const char *Name;
		const char *Sample;
		uint8_t Flags;
	} sounds[] = {{"FAST.SFX", "BANG", SNDF_Raw22050 | SNDF_RawUnsigned},
		{"SLOW.SFX", "LONGNAME", SNDF_Raw11025 | SNDF_RawUnsigned}};
	for (const auto &sound : sounds)
	{
		SCOPED_TRACE(sound.Name);
		const FSoundInfo &record = Sound(sound.Name);
		// The sample is searched for in the namespace of RFF raw lumps, apart from ordinary lumps
		// of the same name.
		EXPECT_EQ(record.Lump, W_FindLumpNum(sound.Sample, NSP_RFFRAW));
		EXPECT_EQ(record.Flags, sound.Flags);
	}
	EXPECT_EQ(S_SoundIdOf("SHORT.SFX"), 0u);
	EXPECT_EQ(S_SoundIdOf("ORPHAN.SFX"), 0u);
	EXPECT_EQ(Sound("svox/HELLO").Lump, W_FindLumpNum("HELLO", NSP_VOICES));
	// Four records: the entry for no sound, the two usable descriptors and the voice.
	EXPECT_EQ(SoundTable.Count(), 4u);
	EXPECT_EQ(SoundTable.Records[0].Lump, W_FindLumpNum("DSEMPTY"));
	EXPECT_EQ(SoundChannels.EmptyLump, W_FindLumpNum("DSEMPTY"));
}

TEST_F(SoundInfoTest, ScriptErrorsNameTheLumpAndLine)
{
	const struct
	{
		const char *Text;
		const char *Message;
	} cases[] = {
		{"$limit probe/tone", "Script error, \"SNDINFO\" line 1:\nMissing integer (unexpected end of file).\n"},
		{"a dsone\n\nlonely", "Script error, \"SNDINFO\" line 3:\nMissing string (unexpected end of file).\n"},
		{"$random r\nx }\n", "Script error, \"SNDINFO\" line 2:\nExpected '{', got 'x'.\n"},
		{"$mididevice song loud\n", "Script error, \"SNDINFO\" line 1:\nUnknown MIDI device loud\n\n"},
		{"$ambient 1 thing point", "Script error, \"SNDINFO\" line 1:\nMissing string (unexpected end of file).\n"},
		{"$ambient 1 thing world random 1",
			"Script error, \"SNDINFO\" line 1:\nMissing floating-point number (unexpected end of file).\n"},
		{"$map 1", "Script error, \"SNDINFO\" line 1:\nMissing string (unexpected end of file).\n"},
	};
	for (const auto &test : cases)
	{
		SCOPED_TRACE(test.Text);
		LoadText(test.Text);
		// The loader is called directly rather than through Define, because its exception has to
		// reach RecoverableMessage.
		EXPECT_EQ(RecoverableMessage([] { S_LoadSoundDefs(); }), test.Message);
		Wads.Clear();
	}
}

TEST_F(SoundInfoTest, NoDefinitionNeedsAnIdOrListPastTheLinks)
{
	LoadText("old dsone\nnew dsone\n");
	// S_ReadSndInfoLump is called without S_LoadSoundDefs here, so the test adds record 0 itself.
	// The record for old then gets id 1.
	S_AddSoundRecord("{ no sound }", -1);
	S_AddSoundRecord("old", -1);
	while (SoundTable.Count() <= MaxSoundId)
		S_AddSoundRecord("filler", -1);
	const int lump = W_FindLumpNum("SNDINFO");
	EXPECT_EQ(RecoverableMessage([&] { S_ReadSndInfoLump(lump); }),
		"Script error, \"SNDINFO\" line 2:\nToo many sounds: new would be sound 65535\n");
	EXPECT_EQ(SoundTable.Count(), MaxSoundId + 1);
	EXPECT_EQ(SoundTable.Records[1].Lump, W_FindLumpNum("DSONE")) << "a known name is still redefined";

	Wads.Clear();
	SoundTable = FSoundTable{};
	LoadText("a dsone\nb dsone\n$random g { a b }\n");
	// The next list would get the number NoSoundLink, which is the mark for having no link and so
	// cannot name a list. The two plain sounds before it still load.
	SoundTable.RandomLists.resize(NoSoundLink);
	S_AddSoundRecord("{ no sound }", -1);
	EXPECT_EQ(RecoverableMessage([&] { S_ReadSndInfoLump(W_FindLumpNum("SNDINFO")); }),
		"Script error, \"SNDINFO\" line 3:\nToo many random sounds: g would be list 65535\n");
}

TEST_F(SoundInfoTest, NumberedMapsTakeTheMusicTheirDefinitionLeavesOpen)
{
	// Map and skill definitions are global too, so they are unloaded when the test ends as well as
	// before it begins.
	State.Keep(GameProfile).OnExit([] {
		G_UnloadMapInfo();
		G_FreeSkillDefs();
	});
	G_UnloadMapInfo();
	LoadFiles({Dir.Write("m.wad", FWadWriter()
		.Lump("MAPINFO", "map MAP01 \"One\"\nmusic d_given\n\nmap MAP02 \"Two\"\n\nmap MAP10000 \"Far\"\n")
		.Lump("SNDINFO", "$map 1 d_one\n$map 2 d_two\n$map 3 d_three\n$map 100000 d_wrapped\n"
			"$map 2147483647 d_huge\n$map -2147483647 d_low\nafter dsone\n")
		.Build())});
	// The maps must exist before the sound text is read, because each map command fills in a level
	// that is already defined.
	G_ReadMapInfoText(W_FindLumpNum("MAPINFO"));
	S_LoadSoundDefs();
	EXPECT_STREQ(G_FindLevelDef("MAP01")->Music, "d_given");
	EXPECT_STREQ(G_FindLevelDef("MAP02")->Music, "d_two");
	// MAP100000 has nine characters; cut to eight it would be MAP10000 and would wrongly give that
	// map its music.
	EXPECT_EQ(G_FindLevelDef("MAP10000")->Music, nullptr) << "MAP100000 is no level name";
	EXPECT_EQ(G_FindLevelDef("MAP03")->Music, nullptr) << "an undefined map's stand-in record stays as it was";
	EXPECT_NE(S_SoundIdOf("after"), 0u) << "every music token was read";
}

// The fields expected in one slot after reading Text. Periods are in tics at 35 a second, and a
// periodic sound uses PeriodMin alone.
struct FAmbientCase
{
	const char *Text;
	uint32_t Type;
	int32_t PeriodMin, PeriodMax;
	float Volume, Attenuation;
};

TEST_F(SoundInfoTest, AmbientSoundsFillTheirNumberedSlots)
{
	// In slot 4, 1 and 2.5 seconds become 35 and 87 tics, the half being dropped, and volume 2 is
	// cut to 1. Huge periods stop at the largest int, while negative and NaN ones become 0. A
	// point sound with attenuation 0 or none gets 1, surround gets -1 and world gets 0.
	const FAmbientCase cases[] = {
		{"$ambient 1 wind point 2.5 continuous 0.5", AMB_Point | AMB_Continuous, 0, 0, 0.5f, 2.5f},
		{"$ambient 2 wind point 0 continuous 0.5", AMB_Point | AMB_Continuous, 0, 0, 0.5f, 1.0f},
		{"$ambient 3 wind point periodic 2 1", AMB_Point | AMB_Periodic, 70, 0, 1.0f, 1.0f},
		{"$ambient 4 wind surround random 1 2.5 2", AMB_Surround | AMB_Random, 35, 87, 1.0f, -1.0f},
		{"$ambient 5 wind world periodic 1e30 -1", AMB_Periodic, 2147483647, 0, 0.0f, 0.0f},
		{"$ambient 6 wind random -3 nan 0.25", AMB_Random, 0, 0, 0.25f, 0.0f},
		{"$ambient 7 wind whenever 0.75", 0, 0, 0, 0.75f, 0.0f},
		{"$ambient 255 wind continuous 1", AMB_Continuous, 0, 0, 1.0f, 0.0f},
	};
	std::string text;
	for (const FAmbientCase &test : cases)
		text += std::string(test.Text) + "\n";
	// Slots run from 1 to 255, so both lines miss the table. Their remaining words must still be
	// consumed, or lost world would be read as a sound definition.
	text += "$ambient 256 lost world continuous 1\n$ambient -1 lost point 3 random 1 2 1\nafter dsone\n";
	const std::string printed = Define(text);
	EXPECT_EQ(printed, "Unknown ambient type (whenever)\nBad ambient index (256)\nBad ambient index (-1)\n");
	for (const FAmbientCase &test : cases)
	{
		SCOPED_TRACE(test.Text);
		// The slot number is taken from the case's own text. Should that fail, 0 remains, and slot
		// 0 holds no record.
		int number = 0;
		sscanf(test.Text, "$ambient %d", &number);
		const FAmbientSound *record = AmbientSounds.Find(number);
		ASSERT_NE(record, nullptr);
		EXPECT_STREQ(record->Sound.GetChars(), "wind");
		EXPECT_EQ(record->Type, test.Type);
		EXPECT_EQ(record->PeriodMin, test.PeriodMin);
		EXPECT_EQ(record->PeriodMax, test.PeriodMax);
		EXPECT_FLOAT_EQ(record->Volume, test.Volume);
		EXPECT_FLOAT_EQ(record->Attenuation, test.Attenuation);
	}
	EXPECT_EQ(AmbientSounds.Find(0), nullptr);
	EXPECT_EQ(AmbientSounds.Find(256), nullptr);
	EXPECT_NE(S_SoundIdOf("after"), 0u) << "the dropped commands were read whole";
	EXPECT_EQ(S_SoundIdOf("lost"), 0u);

	// A slot defined again is reset first; a new load empties the table.
	Wads.Clear();
	Define("$ambient 1 rain world periodic 1 1\n");
	EXPECT_EQ(AmbientSounds.Find(1)->Attenuation, 0.0f);
	EXPECT_EQ(AmbientSounds.Find(2), nullptr);
}
TEST_F(SoundInfoTest, ALevelsOwnDefinitionsJoinTheHashedTable)
{
	LoadFiles({Dir.Write("s.wad", FWadWriter()
		.Lump("DSONE", Headed("\x90"))
		.Lump("SNDINFO", "base dsone\n$musicvolume song 0.5\n$mididevice song opl\n")
		.Lump("LEVELSND", "base dsnone\nextra dsone\n$alias other base\n")
		.Build())});
	S_LoadSoundDefs();
	// The level's lump is read after the global load and changes the table in place, so names
	// already present keep their ids.
	S_AddLevelSndInfo(W_FindLumpNum("LEVELSND"));
	EXPECT_EQ(Sound("base").Lump, -1) << "the level's definition replaces the global one";
	EXPECT_EQ(Sound("extra").Lump, W_FindLumpNum("DSONE"));
	EXPECT_EQ(Sound("other").Link, S_SoundIdOf("base"));
	EXPECT_FLOAT_EQ(S_MusicVolumeFor("song"), 0.5f);

	// A new load forgets the music volumes but not the MIDI devices.
	Wads.Clear();
	// An empty text leaves no volume for the song, so the lookup falls back to 1.
	Define("");
	EXPECT_FLOAT_EQ(S_MusicVolumeFor("song"), 1.0f);
	const FNameMap::FNode *device = SoundDefinitions.MidiDevices.Find(uint32_t(FNameRef("song").GetIndex()));
	ASSERT_NE(device, nullptr);
	EXPECT_EQ(int32_t(device->Value), MDEV_OPL);
}

}  // namespace
