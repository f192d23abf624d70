// Sound start-up as the program runs it: the device opens with the
// synthesizer (or without it when its configuration is missing), turned off
// by the command line or a missing driver the game goes on silent, the rate
// is clamped into the configuration, and snd_reset closes and reopens the
// device, starting the synthesizer again.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/programrunner.h"
#include "tests/support/tempdir.h"

namespace
{
size_t Count(const std::string &text, const std::string &piece)
{
	size_t count = 0;
	for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1))
		++count;
	return count;
}

struct FStartCase
{
	const char *Name;
	std::vector<std::string> Args;
	std::vector<std::string> Environment;
	std::vector<std::string> LinesInOrder;
	bool DeviceOpens;
};

TEST(SoundStartup, OpensTheDeviceOrGoesOnSilent)
{
	const std::vector<FStartCase> cases = {
		{"device", {"-timidity", "@synth", "+snd_status", "+quit"}, {},
			{"SDL Audio Opened", "Timidity Initialised", "Using SDL sound renderer."}, true},
		// Without the synthesizer's configuration only music is off.
		{"no synthesizer configuration", {"-timidity", "/nonexistent", "+snd_status", "+quit"}, {},
			{"SDL Audio Opened", "Could Not Initialise Timidity. Make sure it is located at '/nonexistent'",
				"Using SDL sound renderer."},
			true},
		{"-nosound", {"-nosound", "+snd_status", "+quit"}, {}, {"sound is not active"}, false},
		{"no such driver", {"+snd_status", "+quit"}, {"SDL_AUDIODRIVER=nosuch"},
			{"Could not create SDL Audio", "Desired, freq: 44100, channels: 2, samples: 128",
				"Sound init failed. Using nosound.", "sound is not active"},
			false},
		{"reset twice", {"-timidity", "@synth", "+snd_reset", "+snd_reset", "+snd_status", "+quit"}, {},
			{"SDL Audio Opened", "Timidity Initialised", "SDL Audio Shutdown", "SDL Audio Opened",
				"Timidity Initialised", "SDL Audio Shutdown", "SDL Audio Opened", "Timidity Initialised",
				"Using SDL sound renderer."},
			true},
	};
	for (const FStartCase &c : cases)
	{
		SCOPED_TRACE(c.Name);
		FTempDir dir;
		InstallQuorl(dir);
		// "@synth": a directory with an empty synthesizer configuration.
		dir.Write("synth/timidity.cfg", "");
		FProgramRun run;
		run.Args = c.Args;
		for (std::string &arg : run.Args)
			if (arg == "@synth")
				arg = dir.File("synth");
		run.Environment = c.Environment;
		run.TimeLimitSeconds = 20;
		const FProgramResult result = RunInstalledQuorl(dir, run);
		EXPECT_EQ(result.ExitStatus, 0) << result.Out << result.Err;
		EXPECT_TRUE(OutputHasLinesInOrder(c.LinesInOrder)(result.Out, result.Err)) << result.Out;
		EXPECT_EQ(Count(result.Out, "SDL Audio Opened") > 0, c.DeviceOpens) << result.Out;
	}
}

TEST(SoundStartup, SampleRateIsClampedIntoTheConfiguration)
{
	FTempDir dir;
	InstallQuorl(dir);
	FProgramRun run;
	run.Args = {"+snd_samplerate", "2000", "+get", "snd_samplerate", "+quit"};
	const FProgramResult result = RunInstalledQuorl(dir, run);
	EXPECT_EQ(result.ExitStatus, 0);
	EXPECT_NE(result.Out.find("\"snd_samplerate\" is \"4000\""), std::string::npos) << result.Out;
	EXPECT_NE(("\n" + ReadFileText(dir.File("quorl.ini"))).find("\nsnd_samplerate=4000\n"), std::string::npos);
}
}  // namespace
