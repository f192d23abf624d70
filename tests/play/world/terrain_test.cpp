// The TERRAIN reader: what each keyword stores, how later lumps and
// redefinitions change records, the game conditionals, and what is printed
// for names that do not exist.
#include "play/world/p_terrain.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "core/w_wad.h"
#include "game/d_files.h"
#include "game/d_gameprofile.h"
#include "play/actors/actor.h"
#include "core/m_error.h"
#include "play/world/p_specials.h"
#include "sound/s_soundtable.h"
#include "tests/support/capture.h"
#include "tests/support/objectclasses.h"
#include "tests/support/scopedstate.h"
#include "tests/support/tempdir.h"
#include "tests/support/testtexture.h"
#include "tests/support/wadwriter.h"
#include "video/v_picture.h"

namespace
{
// Texture ids of the fixture's pictures.
struct FPictures
{
	int Water = 0;
	int Slime = 0;
	int Wall = 0;
};

// Each test hands TERRAIN texts to Read or Error, then checks the global Terrains tables and what
// P_TerrainOfFlat gives for the picture ids registered in SetUp.
class TerrainTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		RegisterClassesOnce();
		// These globals are shared by the whole test program, so they go into State before
		// anything below changes them.
		State.Hold(Terrains).Keep(GameProfile.GameType).Hold(SoundTable);
		GameProfile.GameType = GAME_Tesk;
		State.OnExit([] { V_ClearTextureRegistry(); });
		V_ClearTextureRegistry();
		// Pictures and sounds have to exist before a text is read, because the reader resolves
		// their names while reading.
		Pictures.Water = AddPicture("FWATER1", USE_Flat);
		Pictures.Slime = AddPicture("SLIME01", USE_Flat);
		Pictures.Wall = AddPicture("STONE2", USE_Wall);
		// The order fixes the ids: "{ no sound }" is 0, which also stands for an unknown sound,
		// world/splash is 1 and world/drip is 2. Tests compare with these numbers, so a new sound
		// belongs at the end.
		S_AddSoundRecord("{ no sound }", -1);
		S_AddSoundRecord("world/splash", -1);
		S_AddSoundRecord("world/drip", -1);
		S_RebuildSoundHash();
	}

	// Runs before the members are destroyed, so the lumps are closed while Dir, which holds
	// terrain.wad, still exists.
	void TearDown() override { Wads.Clear(); }

	static int AddPicture(const char *name, ETextureUse use)
	{
		auto *picture = new FTestTexture(8, 8);
		memset(picture->Name, 0, sizeof(picture->Name));
		strncpy(picture->Name, name, 8);
		picture->UseType = use;
		return TextureRegistry.Add(picture);
	}

	// Loads one TERRAIN lump per text and reads them; what was printed.
	std::string Read(const std::vector<std::string> &texts)
	{
		// Drops the lumps of an earlier call, since many tests call Read in a loop and should see
		// only their own texts.
		Wads.Clear();
		FWadWriter wad;
		// All lumps share one name and keep the order of the texts, so a later text can modify or
		// replace what an earlier one defined.
		for (const std::string &text : texts)
			wad.Lump("TERRAIN", text);
		const std::string path = Dir.Write("terrain.wad", wad.Build());
		FWadListNode *list = nullptr;
		W_AppendFileList(&list, path.c_str());
		W_InitMultipleFiles(&list);
		// The capture starts after the files are opened, so the result holds only what the reader
		// printed.
		FOutputCapture output(1);
		P_ReadTerrainDefinitions();
		return output.Finish();
	}

	// The script error reading the texts gives; "(no error)" when none.
	std::string Error(const std::vector<std::string> &texts)
	{
		try
		{
			// The printed text is dropped here. Only CRecoverableError is turned into a result;
			// another exception goes on to the test.
			Read(texts);
		}
		catch (const CRecoverableError &error)
		{
			return error.GetMessage();
		}
		return "(no error)";
	}

	// Finds a record by name, ignoring case. The reference points into the table, so take it anew
	// after another Read. A missing name fails the test without stopping it, and the static empty
	// record keeps the returned reference valid.
	static const FTerrainRecord &Terrain(const char *name)
	{
		for (const FTerrainRecord &terrain : Terrains.TerrainTable)
		{
			if (strcasecmp(terrain.name.GetText(), name) == 0)
				return terrain;
		}
		static const FTerrainRecord missing;
		ADD_FAILURE() << "no terrain " << name;
		return missing;
	}

	static const FSplashRecord &Splash(const char *name)
	{
		for (const FSplashRecord &splash : Terrains.SplashTable)
		{
			if (strcasecmp(splash.name.GetText(), name) == 0)
				return splash;
		}
		static const FSplashRecord missing;
		ADD_FAILURE() << "no splash " << name;
		return missing;
	}

	FTempDir Dir;
	FScopedState State;
	FPictures Pictures;
};

TEST_F(TerrainTest, KeywordsStoreTheirValues)
{
	// "modify" on a name not yet defined still makes a record, and the upper-case TERRAIN shows
	// that keywords ignore case.
	const std::string printed = Read({
		"splash Drops\n{\n smallsound world/drip\n sound world/splash\n smallclip 2.5\n"
		" smallclass Actor\n baseclass None\n chunkxvelshift 300\n chunkyvelshift 255\n chunkzvelshift 3\n"
		" chunkbasezvel -0.5\n noalert\n}\n"
		"terrain Pool modify\n{\n splash Drops\n damageamount 7\n damagetype Lava\n damagetimemask 31\n"
		" footclip 10\n stepvolume 0.25\n walkingsteptime 0.5\n runningsteptime 1e30\n leftstepsounds world/drip\n"
		" rightstepsounds world/splash\n liquid\n friction 0.5\n}\n"
		"TERRAIN Other { damagetype Acid }\n"
		"floor FWATER1 Pool\nfloor STONE2 Other\n",
	});
	EXPECT_EQ(printed, "");
	const FSplashRecord &drops = Splash("Drops");
	EXPECT_EQ(drops.smallsound, S_SoundIdOf("world/drip"));
	EXPECT_EQ(drops.sound, S_SoundIdOf("world/splash"));
	EXPECT_NE(drops.sound, 0u);
	// Fixed point with 16 fraction bits: 2.5 * 65536 = 163840 = 0x28000.
	EXPECT_EQ(drops.smallclip, 0x28000);
	EXPECT_EQ(drops.smallclass, &AActor::StaticClass);
	// The word None gives a null class, the same as chunkclass, which the text never sets.
	EXPECT_EQ(drops.baseclass, nullptr);
	EXPECT_EQ(drops.chunkclass, nullptr);
	EXPECT_EQ(drops.chunkxvelshift, 300 & 0xFF) << "a byte keeps the low byte";
	EXPECT_EQ(drops.chunkyvelshift, NoChunkVelocity);
	EXPECT_EQ(drops.chunkzvelshift, 3);
	EXPECT_EQ(drops.chunkbasezvel, -0x8000);
	EXPECT_EQ(drops.noalert, 1);

	const FTerrainRecord &pool = Terrain("Pool");
	// An index into the splash table, where 0 is the first splash; having none is NoSplash, not 0.
	EXPECT_EQ(pool.splash, 0);
	EXPECT_EQ(pool.damageamount, 7);
	EXPECT_STREQ(pool.damagetype.GetText(), "Fire") << "lava burns";
	EXPECT_EQ(pool.damagetimemask, 31);
	EXPECT_EQ(pool.footclip, 10 * FRACUNIT);
	EXPECT_EQ(pool.stepvolume, 0.25f);
	// Step times are given in seconds and stored in tics: 0.5 * 35 = 17.5, cut to 17.
	EXPECT_EQ(pool.walkingsteptime, 17);
	EXPECT_EQ(pool.runningsteptime, INT32_MAX) << "out of range saturates";
	EXPECT_EQ(pool.leftstepsounds, S_SoundIdOf("world/drip"));
	EXPECT_EQ(pool.rightstepsounds, S_SoundIdOf("world/splash"));
	EXPECT_EQ(pool.liquid, 1);
	EXPECT_STREQ(Terrain("Other").damagetype.GetText(), "Acid");

	// Compares addresses: the lookup returns the table's own record, not a copy.
	EXPECT_EQ(&P_TerrainOfFlat(Pictures.Water), &pool);
	EXPECT_EQ(&P_TerrainOfFlat(Pictures.Wall), &Terrain("Other")) << "another kind of picture is taken";
	EXPECT_STREQ(P_TerrainOfFlat(Pictures.Slime).name.GetText(), "Solid");
	EXPECT_EQ(P_TerrainOfFlat(Pictures.Slime).splash, NoSplash);
}

TEST_F(TerrainTest, FrictionGivesFrictionAndMoveFactor)
{
	struct FCase
	{
		const char *Value;
		fixed_t Friction;
		int32_t MoveFactor;
	};
	// Friction grows evenly with the value: 0.5 lies halfway between 0xD001 and 0xE800, at 0xDC00
	// after cutting the fraction. It is held between 0 and 0x10000, and nan reads as 0.0. The move
	// factor is 2048 at normal friction, falls as friction rises above it, and is never below 32
	// in these cases.
	const FCase cases[] = {
		{"0.0", 0xD001, 32},  // the formula's -223 raised to the floor
		{"0.5", 0xDC00, 32},
		{"1.0", 0xE800, 2048},  // normal friction moves at the normal factor
		{"1.001", 0xE806, 2046},
		{"2.0", 0x10000, 0x25A},
		{"-1", 0xB802, 32},
		{"-20", 0, 32},
		{"1e30", 0x10000, 0x25A},
		{"-1e30", 0, 32},
		{"nan", 0xD001, 32},
	};
	for (const FCase &c : cases)
	{
		Read({std::string("terrain T { friction ") + c.Value + " }"});
		EXPECT_EQ(Terrain("T").friction, c.Friction) << c.Value;
		EXPECT_EQ(Terrain("T").moveFactor, c.MoveFactor) << c.Value;
	}
}

TEST_F(TerrainTest, RedefinitionsAndLaterLumps)
{
	const std::string splash = "splash S { sound world/splash chunkzvelshift 2 }\n";
	struct FCase
	{
		std::vector<std::string> Lumps;
		uint32_t Sound;  // sound ids by position in the fixture's table
		uint8_t ZShift;
		int32_t Damage;
	};
	// With "modify" the fields not named keep their values, so the shift stays 2 and the damage 4.
	// Without it the record starts again from its defaults, a shift of 8 and a damage of 0. The
	// last two cases show that this also holds across lumps.
	const FCase cases[] = {
		{{splash + "splash S modify { sound world/drip }\n"}, 2, 2, 0},
		{{splash + "splash S { sound world/drip }\n"}, 2, 8, 0},
		{{splash + "terrain T { damageamount 4 }", "terrain T modify { footclip 1 }"}, 1, 2, 4},
		{{splash + "terrain T { damageamount 4 }", "terrain T { footclip 1 }"}, 1, 2, 0},
	};
	for (const FCase &c : cases)
	{
		Read(c.Lumps);
		EXPECT_EQ(Splash("S").sound, c.Sound) << c.Lumps[0];
		EXPECT_EQ(Splash("S").chunkzvelshift, c.ZShift) << c.Lumps[0];
		// The cases with one lump define no terrain T, and looking it up would fail the test.
		if (c.Lumps.size() > 1)
		{
			EXPECT_EQ(Terrain("T").damageamount, c.Damage) << c.Lumps[1];
		}
	}
	EXPECT_EQ(Terrains.SplashTable.Size(), 1u) << "a redefinition replaces, never adds";
}

TEST_F(TerrainTest, MissingNamesArePrintedAndReadAsNone)
{
	struct FCase
	{
		const char *Text;
		const char *Printed;
	};
	// None of these stops the reading; the name is printed and the field keeps its empty value.
	// "%s" has to come out unchanged, so a name must not be used as a format. Object is a real
	// class but no Actor, and a splash has to be defined before the terrain that names it.
	const FCase cases[] = {
		{"splash S { sound no/such }", "Unknown sound no/such in splash S\n"},
		{"terrain T { leftstepsounds \"%s\" }", "Unknown sound %s in terrain T\n"},
		{"splash S { chunkclass NoSuchThing }", "NoSuchThing is not an Actor (in splash S)\n"},
		{"splash S { chunkclass Object }", "Object is not an Actor (in splash S)\n"},
		{"terrain T { splash Later } splash Later { }", "Splash Later is not defined yet (in terrain T)\n"},
		{"terrain T { } floor NOSUCH T", "Unknown flat NOSUCH\n"},
		{"floor FWATER1 NoSuchTerrain", "Unknown terrain NoSuchTerrain\n"},
	};
	for (const FCase &c : cases)
	{
		EXPECT_EQ(Read({c.Text}), c.Printed) << c.Text;
		for (const FSplashRecord &splash : Terrains.SplashTable)
			EXPECT_TRUE(splash.sound == 0 && splash.chunkclass == nullptr) << c.Text;
		for (const FTerrainRecord &terrain : Terrains.TerrainTable)
			EXPECT_TRUE(terrain.splash == NoSplash && terrain.leftstepsounds == 0) << c.Text;
		// Entry 0 is Solid, so a floor line with an unknown terrain leaves the flat as it was.
		EXPECT_EQ(P_TerrainOfFlat(Pictures.Water).name.GetIndex(), Terrains.TerrainTable[0].name.GetIndex());
	}
}

TEST_F(TerrainTest, ConditionalsFollowTheGameType)
{
	// Blocks do not nest: the last line has two conditions and one endif. For Tesk, the failed
	// ifvendil skips up to that endif, so E is not read although its own condition matches.
	const std::string text =
		"iftesk terrain A { } endif\n"
		"ifmorvane terrain B { } endif\n"
		"iftalvo terrain C { } endif\n"
		"ifvendil terrain D { } iftesk terrain E { } endif\n";
	struct FCase
	{
		uint32_t Game;
		std::vector<std::string> Names;
	};
	const FCase cases[] = {
		{GAME_Tesk, {"Solid", "A"}},
		{GAME_Morvane, {"Solid", "B"}},
		{GAME_Talvo, {"Solid", "C"}},
		// A second conditional inside a matching block is evaluated alone.
		{GAME_Vendil, {"Solid", "D"}},
	};
	for (const FCase &c : cases)
	{
		GameProfile.GameType = c.Game;
		// Error instead of Read, so that a script error shows up as a readable mismatch and the
		// names are still compared.
		const std::string error = Error({text});
		std::vector<std::string> names;
		for (const FTerrainRecord &terrain : Terrains.TerrainTable)
			names.push_back(terrain.name.GetText());
		EXPECT_EQ(error, "(no error)") << c.Game;
		EXPECT_EQ(names, c.Names) << c.Game;
	}
}

TEST_F(TerrainTest, ScriptErrors)
{
	struct FCase
	{
		const char *Text;
		const char *Error;
	};
	// The line reported is that of the offending word, not of the block's start. The game is Tesk
	// here, so iftalvo skips its text; braces are still counted while skipping, and a closing one
	// without an opening one is an error.
	const FCase cases[] = {
		{"terrain Bad\n{\n bogus 1\n}\n", "Script error, \"TERRAIN\" line 3:\nBad syntax.\n"},
		{"sploosh", "Script error, \"TERRAIN\" line 1:\nBad syntax.\n"},
		{"iftalvo\n}\n", "Script error, \"TERRAIN\" line 2:\nToo many left braces ('}')\n"},
		{"terrain T\nfloor", "Script error, \"TERRAIN\" line 2:\nExpected {\n"},
		// "endif" inside braces does not end the skipping.
		{"iftalvo { endif } endif terrain T { }", "(no error)"},
	};
	for (const FCase &c : cases)
		EXPECT_EQ(Error({c.Text}), c.Error) << c.Text;
}

TEST_F(TerrainTest, TerrainNumbersPastAByteAndIdsPastTheMap)
{
	std::string text;
	// Solid is entry 0, so T300 has number 300, which a byte would cut to 44. Each footclip equals
	// its terrain's number and so tells which record a flat got.
	for (int i = 1; i <= 300; ++i)
		text += "terrain T" + std::to_string(i) + " { footclip " + std::to_string(i) + " }\n";
	text += "floor FWATER1 T300\nfloor SLIME01 T255\n";
	Read({text});
	EXPECT_EQ(P_TerrainOfFlat(Pictures.Water).footclip, 300 * FRACUNIT);
	EXPECT_EQ(P_TerrainOfFlat(Pictures.Slime).footclip, 255 * FRACUNIT);
	const int later = AddPicture("FWATER2", USE_Flat);
	EXPECT_EQ(P_TerrainOfFlat(later).footclip, 0) << "registered after reading: Solid";
	// Ids beyond the last flat known at reading time, and negative ones, also have to give Solid,
	// whose footclip is 0.
	EXPECT_EQ(P_TerrainOfFlat(later + 1000).footclip, 0);
	EXPECT_EQ(P_TerrainOfFlat(-1).footclip, 0);
}
}  // namespace
