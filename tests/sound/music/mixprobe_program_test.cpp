// The whole playback path measured at the device: mixprobe plays a headed
// tone of +100/-100 through SDL's disk audio driver, and the written output
// shows the volume scale and the stereo side of the sound.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "tests/support/programrunner.h"
#include "tests/support/tempdir.h"

namespace
{
// The probe is looked up relative to the main program, in tests/sound below its directory.
std::string ProbePath()
{
	const std::string program = QuorlProgramPath();
	return program.substr(0, program.rfind('/')) + "/tests/sound/mixprobe";
}

std::string Tone()
{
	// Samples are unsigned bytes around 128, so 228 is +100 and 28 is -100. 220 periods of 50
	// samples give 11000, about a second at 11025 Hz.
	std::string samples;
	for (int k = 0; k < 220; ++k)
		samples += std::string(25, char(228)) + std::string(25, char(28));
	const uint32_t count = uint32_t(samples.size());
	// The header is little-endian: format 3, the rate, then a 32-bit sample count. 11025 becomes
	// the bytes 17 and 43, and 11000 becomes F8 2A 00 00.
	std::string lump = {3, 0, char(11025 & 0xFF), char(11025 >> 8)};
	for (int shift = 0; shift < 32; shift += 8)
		lump += char((count >> shift) & 0xFF);
	return lump + samples;
}

struct FPeaks
{
	// Starting from 0, a silent recording yields four zeros.
	int LeftMax = 0, LeftMin = 0, RightMax = 0, RightMin = 0;
};

FPeaks Measure(const std::vector<std::string> &vars, int code, int x, int y)
{
	FTempDir dir;
	dir.Write("t.lmp", Tone());
	FProgramRun run;
	run.PassConfig = false;
	// The variables go first, because mixprobe reads its leading + pairs before the five fixed
	// arguments.
	run.Args = vars;
	for (const std::string &arg : {dir.File("t.lmp"), std::string("T"), std::to_string(code), std::to_string(x),
			 std::to_string(y)})
		run.Args.push_back(arg);
	run.Environment = {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIODELAY=2", "SDL_DISKAUDIOFILE=" + dir.File("o.raw")};
	// The probe itself plays for 2 s; the rest is allowance for a slow machine.
	run.TimeLimitSeconds = 20;
	const FProgramResult result = RunProgram(ProbePath().c_str(), dir, run);
	// An EXPECT, since the fatal ASSERT macros cannot be used in a function that returns a value.
	EXPECT_EQ(result.ExitStatus, 0) << result.Out << result.Err;
	const std::string raw = ReadFileText(dir.File("o.raw"));
	FPeaks peaks;
	// Each stereo frame is 4 bytes, and an incomplete one at the end is ignored.
	for (size_t at = 0; at + 4 <= raw.size(); at += 4)
	{
		int16_t left, right;
		memcpy(&left, raw.data() + at, 2);
		memcpy(&right, raw.data() + at + 2, 2);
		peaks.LeftMax = std::max<int>(peaks.LeftMax, left);
		peaks.LeftMin = std::min<int>(peaks.LeftMin, left);
		peaks.RightMax = std::max<int>(peaks.RightMax, right);
		peaks.RightMin = std::min<int>(peaks.RightMin, right);
	}
	return peaks;
}

TEST(MixProbe, VolumeScaleAtTheListener)
{
	struct FCase
	{
		std::vector<std::string> Vars;
		int Max, Min;
	} cases[] = {
		{{}, 9587, -9588},
		{{"+snd_sfxvolume", "1"}, 19174, -19175},
		{{"+snd_sfxvolume", "0"}, 0, 0},
	};
	for (const FCase &c : cases)
	{
		const FPeaks peaks = Measure(c.Vars, 0, 0, 0);
		EXPECT_EQ(peaks.LeftMax, c.Max);
		EXPECT_EQ(peaks.LeftMin, c.Min);
		EXPECT_EQ(peaks.RightMax, c.Max);
		EXPECT_EQ(peaks.RightMin, c.Min);
	}
}

TEST(MixProbe, SidesAndRange)
{
	// The listener faces east, so positive Y is to the left and negative Y to the right.
	const FPeaks left = Measure({}, 1, 0, 256);
	EXPECT_GE(left.LeftMax, 3.5 * left.RightMax);
	const FPeaks right = Measure({}, 1, 0, -256);
	EXPECT_GE(right.RightMax, 3.5 * right.LeftMax);
	const FPeaks ahead = Measure({}, 1, 256, 0);
	EXPECT_NEAR(ahead.LeftMax, ahead.RightMax, 0.03 * ahead.RightMax);
	// At 1300 units a sound of attenuation code 1 is out of range, so both sides must be exactly
	// zero rather than merely quiet.
	const FPeaks far = Measure({}, 1, 0, 1300);
	EXPECT_EQ(far.LeftMax, 0);
	EXPECT_EQ(far.RightMax, 0);
	const FPeaks flipped = Measure({"+snd_flipstereo", "1"}, 1, 0, 256);
	EXPECT_GE(flipped.RightMax, 3.5 * flipped.LeftMax);
}
}  // namespace
