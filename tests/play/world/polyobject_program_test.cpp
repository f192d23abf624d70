// The generated data's MAP44 as the program plays it: the polyobject door
// stands in the doorway in the first frame, stops a player walking at it,
// and opened by use lets the player through.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/files.h"
#include "core/m_png.h"
#include "tests/support/demowriter.h"
#include "tests/support/fileholders.h"
#include "tests/support/outputtext.h"
#include "tests/support/programrunner.h"
#include "tests/support/tempdir.h"

namespace
{
constexpr int ShotWidth = 320, ShotHeight = 240;

std::string Word(int value)
{
	return {char((value >> 8) & 0xFF), char(value & 0xFF)};
}

struct FCommandFrom
{
	int Tic;
	int Forward;
	int Buttons;
};

// Player 1 on MAP44 for the tics, each command from its tic on, packed
// against the one before (flag byte: 0x01 buttons, 0x08 forward).
std::string DoorDemo(int tics, const std::vector<FCommandFrom> &commands)
{
	std::string body;
	int forward = 0, buttons = 0;
	for (int tic = 0; tic < tics; ++tic)
	{
		const FCommandFrom *now = nullptr;
		for (const FCommandFrom &command : commands)
			if (command.Tic == tic)
				now = &command;
		if (now == nullptr || (now->Forward == forward && now->Buttons == buttons))
		{
			body += '\2';
			continue;
		}
		body += std::string("\1\x09", 2) + char(now->Buttons) + Word(now->Forward);
		forward = now->Forward;
		buttons = now->Buttons;
	}
	body += '\7';
	std::string chunks = DemoHeaderChunk(521, 515, "MAP44", 0) + DemoUserInfoChunk(0);
	chunks += DemoChunk("VARS", std::string(1, '\0')) + DemoCompChunk(0) + DemoChunk("BODY", body);
	return DemoForm(chunks);
}

// The player's Y (16.16) at each tic of the demo's run.
std::vector<long long> PlayerYs(const std::string &demo)
{
	FTempDir dir;
	InstallQuorl(dir);
	dir.Write("d.lmp", demo);
	FProgramRun run;
	run.Args = {"-timedemo", "d", "-nodraw", "-debugfile"};
	run.TimeLimitSeconds = 60;
	const FProgramResult result = RunInstalledQuorl(dir, run);
	EXPECT_EQ(result.ExitStatus, 0) << result.Err;
	std::vector<long long> ys;
	for (const std::string &line : SplitLines(ReadFileText(dir.File("debug0.txt"))))
	{
		long long x = 0, y = 0;
		int tic = 0;
		if (std::sscanf(line.c_str(), "tic %d for pl 0: (%lld, %lld", &tic, &x, &y) == 3)
			ys.push_back(y);
	}
	return ys;
}

struct FRgb
{
	int Red, Green, Blue;
};
}  // namespace

TEST(PolyobjectDoorProgram, TheClosedDoorStopsThePlayerAndTheOpenedOneLetsItThrough)
{
	constexpr long long EightUnits = 8 << 16, SixtyFourUnits = 64 << 16;
	const std::vector<long long> walked = PlayerYs(DoorDemo(105, {{0, 6400, 0}}));
	ASSERT_GE(walked.size(), 100u);
	for (long long y : walked)
		EXPECT_LE(y, EightUnits);
	// Use on the third tic: a button down at the first one counts as held
	// from before the spawn.
	const std::string openDemo = DoorDemo(210, {{2, 0, 2}, {3, 0, 0}, {70, 6400, 0}});
	const std::vector<long long> opened = PlayerYs(openDemo);
	ASSERT_GE(opened.size(), 200u);
	EXPECT_GT(opened.back(), SixtyFourUnits);
	// The door's course is the same in a second run.
	EXPECT_EQ(PlayerYs(openDemo), opened);
}

TEST(PolyobjectDoorProgram, TheFirstFrameShowsTheDoorInItsDoorway)
{
	FTempDir dir;
	InstallQuorl(dir);
	FProgramRun run;
	run.Args = {"-warp", "44", "+screenshot", "d"};
	run.StopWhen = OutputHas("Captured d.png");
	const FProgramResult result = RunInstalledQuorl(dir, run);
	ASSERT_TRUE(result.Stopped) << result.Out << result.Err;

	const FFilePtr file(fopen(dir.File("d.png").c_str(), "rb"));
	ASSERT_NE(file, nullptr);
	const FPngPtr png(M_PngOpenAndList(file.get()));
	ASSERT_NE(png, nullptr);
	const uint32_t paletteBytes = M_PngSeekChunk(png.get(), MakeChunkId('P', 'L', 'T', 'E'));
	ASSERT_EQ(paletteBytes, 768u);
	std::vector<uint8_t> palette(paletteBytes);
	ASSERT_EQ(png->File->Read(palette.data(), int32_t(palette.size())), int32_t(palette.size()));
	const uint32_t idat = M_PngSeekChunk(png.get(), MakeChunkId('I', 'D', 'A', 'T'));
	ASSERT_GT(idat, 0u);
	std::vector<uint8_t> pixels(ShotWidth * ShotHeight);
	ASSERT_TRUE(M_PngInflateImage(png->File, pixels.data(), ShotWidth, ShotHeight, ShotWidth, 8, 3, 0, idat));
	// The middle of the view, a little above the screen's middle (the status
	// bar takes the bottom): the door's magenta, where the far room's brick
	// wall shows when the doorway is open.
	const uint8_t index = pixels[size_t(ShotHeight / 2 - 20) * ShotWidth + ShotWidth / 2];
	const FRgb rgb{palette[index * 3], palette[index * 3 + 1], palette[index * 3 + 2]};
	EXPECT_GT(rgb.Red, rgb.Green + 40) << rgb.Red << " " << rgb.Green << " " << rgb.Blue;
	EXPECT_GT(rgb.Blue, rgb.Green + 40) << rgb.Red << " " << rgb.Green << " " << rgb.Blue;
}
