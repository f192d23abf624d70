// The package's DECALDEF with the package's classes and the generated data:
// it reads without an error, every template has a picture, the generator
// lines name decals it defines, and MAP92's decal thing puts the bullet chip
// on the wall behind it.
// On MAP92 the spray command's decals are counted, capped, refused when
// their names are too long, and keep their count through a savegame.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "console/c_dispatch.h"
#include "core/w_lump.h"
#include "core/w_wad.h"
#include "game/d_bytestream.h"
#include "game/d_netcmd.h"
#include "maps/p_level.h"
#include "maps/p_saveg.h"
#include "objects/decals.h"
#include "render/r_tables.h"
#include "tests/core/archive_support.h"
#include "tests/objects/decal_support.h"
#include "tests/package/package_world.h"
#include "tests/support/levelfixture.h"

namespace
{
std::string LumpText(const char *name)
{
	const int lump = W_FindLumpNum(name);
	if (lump < 0)
		return "";
	std::string text(size_t(W_LumpLength(lump)), '\0');
	W_ReadLump(lump, text.data());
	return text;
}

// The names the generator lines name.
std::vector<std::string> GeneratorDecals(const std::string &text)
{
	std::vector<std::string> names;
	std::istringstream lines(text);
	for (std::string line; std::getline(lines, line);)
	{
		std::istringstream words(line);
		std::string word, type, decal;
		words >> word;
		if (word == "generator" && words >> type >> decal)
			names.push_back(decal);
	}
	return names;
}

// Net command 38 from player 1, as the executor runs it.
void Spray(const std::string &name)
{
	const std::string payload = name + '\0';
	FByteReader stream(reinterpret_cast<const uint8_t *>(payload.data()), payload.size());
	D_ExecuteNetCommand(NCMD_SPRAY, stream, 0);
}

// What the console command prints.
std::string Printed(const char *command)
{
	FDecalPrints prints;
	std::string text(command);
	C_RunCommandText(text.data(), 0);
	return FDecalPrints::Text();
}

TEST(DecalsGameData, ThePackageDecalsLoadWithTheirPictures)
{
	FPackageWorld map("MAP92");
	const std::string text = LumpText("DECALDEF");
	ASSERT_FALSE(text.empty());
	std::istringstream lines(text);
	int templates = 0;
	for (std::string line; std::getline(lines, line);)
	{
		std::istringstream words(line);
		std::string word, name;
		if (!(words >> word >> name) || word != "decal")
			continue;
		const FDecalBase *entry = FDecalCatalog::FindByName(name.c_str());
		ASSERT_NE(entry, nullptr) << name;
		ASSERT_NE(entry->AsTemplate(), nullptr) << name;
		EXPECT_GE(entry->AsTemplate()->PicNum, 0) << name;
		++templates;
	}
	EXPECT_GE(templates, 8);
	const std::vector<std::string> generated = GeneratorDecals(text);
	EXPECT_FALSE(generated.empty());
	for (const std::string &name : generated)
		EXPECT_NE(FDecalCatalog::FindByName(name.c_str()), nullptr) << name;
	for (const char *group : {"BulletChips", "BloodSplats"})
		EXPECT_NE(FDecalCatalog::FindByName(group)->PickTemplate(), nullptr) << group;

	// The decal thing stuck the chip on the line left of the middle corner
	// and went.
	const FDecalTemplate *chip = FDecalCatalog::PickById(1);
	ASSERT_NE(chip, nullptr);
	const FLine &left = FLevelFixture::LineBetween(-192, 128, 0, 192);
	const FSide &front = Level.Sides[size_t(left.SideFront)];
	ASSERT_NE(front.DecalHead, nullptr) << map.Loading;
	EXPECT_EQ(front.DecalHead->PicNum, uint16_t(chip->PicNum));
	EXPECT_EQ(front.DecalHead->AbsoluteHeight(&front), 40 * FRACUNIT);
	EXPECT_EQ(ImpactDecalCount, 0);
}
TEST(DecalsGameData, SprayedDecalsAreCountedCappedAndSaved)
{
	FPackageWorld map("MAP92");
	map.State.Hold(ImpactDecalCount);
	map.State.OnExit([max = int(cl_maxdecals)] { cl_maxdecals = max; });
	map.State.OnExit([] { DThinker::ClearAllThinkers(); });
	// Facing the middle corner from 64 units.
	map.Place(0, 128, ANGLE_90);

	Spray("BulletChip");
	const int once = ImpactDecalCount;
	EXPECT_GE(once, 1);  // more when it spread over the corner
	EXPECT_EQ(Printed("countdecals"), std::to_string(once) + " impact decals\n");
	EXPECT_EQ(Printed("countdecalsreal"), "Counted " + std::to_string(once) + " impact decals\n");
	Spray("NoSuchDecal");
	EXPECT_EQ(ImpactDecalCount, once);
	// A name a peer sends may be 63 characters long, no more.
	const std::string longest(MaxDecalNameLength, 'L');
	ASSERT_EQ(ReadDecalText(("decal " + longest + " { pic QCHIP1 } decal " + longest + "X { pic QCHIP1 }").c_str()), "");
	Spray(longest + "X");
	EXPECT_EQ(ImpactDecalCount, once);
	Spray(longest);
	EXPECT_GT(ImpactDecalCount, once);

	for (int i = 0; i < 10; ++i)
		Spray("BulletChip");
	const std::string counted = Printed("countdecals");
	const std::string real = Printed("countdecalsreal");
	EXPECT_EQ(real, "Counted " + counted);
	FArchiveWriter out;
	P_SerializeThinkersAndDecals(*out, false);
	P_ArchiveMapState(*out);
	DThinker::ClearAllThinkers();
	FArchiveReader in(out.Bytes());
	P_SerializeThinkersAndDecals(*in, false);
	P_ArchiveMapState(*in);
	EXPECT_EQ(Printed("countdecals"), counted);
	EXPECT_EQ(Printed("countdecalsreal"), real);

	// Set as the console sets it once start-up has turned the change rules on.
	cl_maxdecals = 0;
	cl_maxdecals.GetCallback()(cl_maxdecals);
	EXPECT_EQ(Printed("countdecals"), "0 impact decals\n");
	Spray("BulletChip");
	EXPECT_EQ(Printed("countdecalsreal"), "Counted 0 impact decals\n");
}
}  // namespace
