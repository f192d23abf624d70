// Weapon slots across runs: game data names a weapon section and fills a
// slot, the program writes that section at exit, and a later run reads the
// user's edit of it back through the same section name.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/programrunner.h"
#include "tests/support/tempdir.h"
#include "tests/support/wadwriter.h"

namespace
{
std::string Weapon(const char *name)
{
	return std::string("ACTOR ") + name +
	       " : Weapon\n{\n States\n {\n Ready:\n  UNKN A 1\n  Loop\n Select:\n  UNKN A 1\n  Loop\n"
	       " Deselect:\n  UNKN A 1\n  Loop\n Fire:\n  UNKN A 1\n  Goto Ready\n }\n}\n";
}

FProgramResult RunWithKeyConf(const FTempDir &dir, const std::string &keyconf)
{
	dir.Write("guns.wad",
	          FWadWriter().Lump("DECORATE", Weapon("QGunA") + Weapon("QGunB")).Lump("KEYCONF", keyconf).Build());
	FProgramRun run;
	run.Args = {"-file", "guns.wad", "+setslot", "+quit"};
	return RunInstalledQuorl(dir, run);
}

// The lines of the ini section, up to the next section.
std::string SectionOf(const std::string &ini, const std::string &name)
{
	const std::string header = "[" + name + "]\n";
	const size_t start = ini.find(header);
	if (start == std::string::npos)
		return "<missing>";
	const size_t body = start + header.size();
	const size_t end = ini.find("\n[", body);
	return ini.substr(body, end == std::string::npos ? std::string::npos : end + 1 - body);
}

TEST(WeaponSlotsProgram, GameDataSectionIsWrittenAndReadBack)
{
	FTempDir dir;
	InstallQuorl(dir);
	FProgramResult result = RunWithKeyConf(dir, "weaponsection qtest\nsetslot 3 QGunA QGunB\n");
	EXPECT_EQ(result.ExitStatus, 0) << result.Err;
	EXPECT_NE(result.Out.find("Usage: setslot [slot] [weapons]\nCurrent slot assignments:\n"), std::string::npos)
		<< result.Out;
	EXPECT_NE(result.Out.find("\n Slot 3: QGunA QGunB\n"), std::string::npos) << result.Out;
	const std::string ini = ReadFileText(dir.File("quorl.ini"));
	const std::string section = SectionOf(ini, "Tesk.qtest.WeaponSlots");
	ASSERT_NE(section.find("Slot[3]=QGunA QGunB\n"), std::string::npos) << ini;

	std::string edited = ini;
	edited.replace(edited.find("Slot[3]=QGunA QGunB"), 19, "Slot[3]=QGunB");
	dir.Write("quorl.ini", edited);
	result = RunWithKeyConf(dir, "weaponsection qtest\n");
	EXPECT_EQ(result.ExitStatus, 0) << result.Err;
	EXPECT_NE(result.Out.find("\n Slot 3: QGunB\n"), std::string::npos) << result.Out;
}

TEST(WeaponSlotsProgram, GameDataNeedsASectionBeforeSetslot)
{
	FTempDir dir;
	InstallQuorl(dir);
	const FProgramResult result = RunWithKeyConf(dir, "setslot 3 QGunA\n");
	EXPECT_EQ(result.ExitStatus, 0) << result.Err;
	EXPECT_NE(result.Out.find("You need to use weaponsection before using setslot\n"), std::string::npos)
		<< result.Out;
	// The refused command leaves slot 3 as the game's defaults fill it.
	const size_t slot = result.Out.find("\n Slot 3:");
	ASSERT_NE(slot, std::string::npos) << result.Out;
	EXPECT_EQ(result.Out.substr(slot, result.Out.find('\n', slot + 1) - slot).find("QGunA"), std::string::npos)
		<< result.Out;
}
}  // namespace
