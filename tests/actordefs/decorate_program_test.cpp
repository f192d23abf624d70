// A DECORATE error in an add-on ends start-up: the program exits with the
// fatal status and names the lump and line of the error. So does a weapon
// that the finishing checks refuse.
#include <gtest/gtest.h>

#include <string>

#include "core/m_error.h"
#include "tests/support/programrunner.h"
#include "tests/support/tempdir.h"
#include "tests/support/wadwriter.h"

namespace
{
// Starts the installed program with an add-on and checks that a definition error stops it with the
// fatal status and the right message. The first test covers a parse error, the second the checks
// made on a weapon after parsing, with its script text put together by WeaponDefinition.
TEST(DecorateProgram, AnErrorInAnAddOnEndsStartUpWithItsLumpAndLine)
{
	FTempDir dir;
	InstallQuorl(dir);
	dir.Write("bad.wad", FWadWriter().Lump("DECORATE", "ACTOR Foo\n{\n ;\n}\n").Build());
	FProgramRun run;
	run.Args = {"-file", "bad.wad"};
	const FProgramResult result = RunInstalledQuorl(dir, run);
	EXPECT_EQ(result.ExitStatus, FatalExitStatus);
	EXPECT_NE(result.Err.find("Script error, \"DECORATE\" line 3:\nUnexpected ';' in definition of 'Foo'\n"),
	          std::string::npos)
		<< result.Err;
}

// An empty label text leaves out the whole States block, not just its contents.
std::string WeaponDefinition(const char *body, const char *labels)
{
	std::string text = std::string("ACTOR QW : Weapon\n{\n") + body + "\n";
	if (*labels != '\0')
		text += std::string("States\n{\n") + labels + "}\n";
	return text + "}\n";
}

TEST(DecorateProgram, AWeaponRefusedByTheFinishingChecksEndsStartUp)
{
	// With all four labels present, the unknown ammo type is the one thing left to refuse in the
	// first case.
	constexpr const char *AllFour = "Ready:\n UNKN A 1\nSelect:\n UNKN A 1\nDeselect:\n UNKN A 1\nFire:\n UNKN A 1\n";
	struct FCase
	{
		std::string Text;
		int Status;
		const char *Err;
	};
	const FCase cases[] = {
		{WeaponDefinition("weapon.ammotype \"NoSuchAmmo\"", AllFour), FatalExitStatus,
		 "Unknown ammo type 'NoSuchAmmo' in 'QW'"},
		{WeaponDefinition("", "Ready:\n UNKN A 1\n"), FatalExitStatus, "Weapon QW doesn't define a select state."},
		{WeaponDefinition("", ""), 0, ""},
	};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.Text);
		FTempDir dir;
		InstallQuorl(dir);
		dir.Write("decorate.txt", c.Text);
		FProgramRun run;
		// A weapon that is accepted lets start-up go on, so +quit is what ends that run.
		run.Args = {"-file", "decorate.txt", "+quit"};
		const FProgramResult result = RunInstalledQuorl(dir, run);
		EXPECT_EQ(result.ExitStatus, c.Status) << result.Err;
		EXPECT_NE(result.Err.find(c.Err), std::string::npos) << result.Err;
	}
}
}  // namespace
