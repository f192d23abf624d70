// The OPL2 emulator driven by register writes alone: what a chip renders and
// how its counters and envelopes move, and the shared tables at the indexes
// where a slip would show.
#include "sound/opl/oplemu.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "sound/opl/oplemu_chip.h"
#include "tests/support/scopedstate.h"

namespace
{

// Close to the chip's own sample rate, where the envelope gains almost exactly one tick a sample.
// At 44,100 Hz each sample has to bring more than one.
constexpr int NATIVE_RATE = 49716;
constexpr int PLAIN_RATE = 44100;

using FScript = std::vector<std::pair<int, int>>;

// Port 0 selects the register and port 1 writes its value, so each pair must go out in this order.
// The chip number is passed on unchecked, which lets a test aim at a missing chip.
void Write(int chip, const FScript &script)
{
	for (const auto &[reg, value] : script)
	{
		OPLEmu_PortWrite(chip, 0, reg);
		OPLEmu_PortWrite(chip, 1, value);
	}
}

// Rendering adds to what the buffer holds, so the result is the fill plus the chip's output. A
// silent chip hands back the fill unchanged.
std::vector<int32_t> Render(int chip, int count, int32_t fill = 0)
{
	std::vector<int32_t> buffer(count, fill);
	OPLEmu_Render(chip, buffer.data(), count);
	return buffer;
}

// Samples are widened before they are negated, so neither the lowest 32-bit value nor a long sum
// can overflow.
int64_t Energy(const std::vector<int32_t> &buffer)
{
	int64_t sum = 0;
	for (int32_t s : buffer)
		sum += s < 0 ? -int64_t(s) : s;
	return sum;
}

// The chip must exist, as the pointer is not checked. The reference shows the live channel, so a
// later Render changes what it reads, and it must not be used after OPLEmu_Shutdown.
const FOplChannel &Channel(int chip, int channel)
{
	return OPLEmu_Chip(chip)->Channels[channel];
}

// Channel 0 as a plain tone: both operators at multiple 1, instant attack,
// no decay, held at full level while keyed, the carrier loud, keyed on at
// block 4.
FScript Tone(int modulatorLevel = 0x3F, int connection = 0x00, int release = 0x0F)
{
	// The 0xB0 write comes last because it keys the note on, and the rest has to be in place by
	// then. 0x32 is key on, block 4 and the high F-number bits 2; with 0x44 from 0xA0 the F-number
	// is 0x244, or 580. A modulator level of 0x3F is the quietest, which leaves the carrier nearly
	// unmodulated.
	return {{0x20, 0x21}, {0x23, 0x21}, {0x40, modulatorLevel}, {0x43, 0x00}, {0x60, 0xF0}, {0x63, 0xF0},
	        {0x80, release}, {0x83, release}, {0xC0, connection}, {0xA0, 0x44}, {0xB0, 0x32}};
}

class OplEmuTest : public ::testing::Test
{
protected:
	// The chips sit in one shared table and Init refuses to run while it is filled. Holding the
	// table keeps a test that stops at a failed ASSERT from spoiling the next one.
	void SetUp() override { State.Hold(OPLEmu_ChipTable()); }
	FScopedState State;
};

TEST_F(OplEmuTest, InitAcceptsOneOrTwoChipsOnce)
{
	EXPECT_EQ(-1, OPLEmu_Init(0, OPL_CLOCK, PLAIN_RATE));
	EXPECT_EQ(-1, OPLEmu_Init(3, OPL_CLOCK, PLAIN_RATE));
	EXPECT_EQ(0, OPLEmu_ChipCount());
	ASSERT_EQ(0, OPLEmu_Init(2, OPL_CLOCK, PLAIN_RATE));
	EXPECT_EQ(2, OPLEmu_ChipCount());
	// A second Init is refused and leaves the two running chips as they were; only after a
	// shutdown can the number change.
	EXPECT_EQ(-1, OPLEmu_Init(1, OPL_CLOCK, PLAIN_RATE));
	EXPECT_EQ(2, OPLEmu_ChipCount());
	OPLEmu_Shutdown();
	EXPECT_EQ(0, OPLEmu_ChipCount());
	EXPECT_EQ(nullptr, OPLEmu_Chip(0));
	EXPECT_EQ(0, OPLEmu_Init(1, OPL_CLOCK, PLAIN_RATE));
	EXPECT_EQ(nullptr, OPLEmu_Chip(1));
}

TEST_F(OplEmuTest, MissingChipsIgnoreWritesAndRenderNothing)
{
	ASSERT_EQ(0, OPLEmu_Init(1, OPL_CLOCK, PLAIN_RATE));
	Write(1, Tone());
	Write(-1, Tone());
	// The fives show that nothing was written: not for a missing chip, not for a count of 0, and
	// not through a null buffer, which must simply be ignored.
	std::vector<int32_t> buffer(16, 5);
	OPLEmu_Render(1, buffer.data(), 16);
	OPLEmu_Render(0, buffer.data(), 0);
	OPLEmu_Render(0, nullptr, 16);
	EXPECT_EQ(std::vector<int32_t>(16, 5), buffer);
	EXPECT_EQ(0xFF, OPLEmu_ReadStatus(1, 0));
}

TEST_F(OplEmuTest, CreationDerivesIncrementsFromTheRate)
{
	struct FCase
	{
		int Rate;
		uint32_t EnvAddend, AmIncrement, VibIncrement, Fnum512, Fnum1023;
	};
	// Each addend scales with the chip's own rate over the output rate: 65,536 times about 1.1273
	// is 73,881 at 44,100 Hz. At 49,716 Hz the ratio is a hair under one and truncation leaves
	// 65,535. Rate 0 must give zeros and not divide.
	const FCase cases[] = {
	    {NATIVE_RATE, 65535, 262143, 16383, 2097147, 4190199},
	    {PLAIN_RATE, 73881, 295526, 18470, 2364213, 4723808},
	    {0, 0, 0, 0, 0, 0},
	};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.Rate);
		ASSERT_EQ(0, OPLEmu_Init(1, OPL_CLOCK, c.Rate));
		const FOplChip &chip = *OPLEmu_Chip(0);
		EXPECT_EQ(c.EnvAddend, chip.EnvAddend);
		EXPECT_EQ(OPL_ENV_OVERFLOW, chip.EnvOverflow);
		EXPECT_EQ(c.AmIncrement, chip.AmIncrement);
		EXPECT_EQ(c.VibIncrement, chip.VibIncrement);
		EXPECT_EQ(c.Fnum512, chip.FnumIncrements[512]);
		EXPECT_EQ(c.Fnum1023, chip.FnumIncrements[1023]);
		EXPECT_EQ(0u, chip.FnumIncrements[0]);
		OPLEmu_Shutdown();
	}
}

TEST_F(OplEmuTest, ResetLeavesEveryOperatorSilentOnTheSine)
{
	ASSERT_EQ(0, OPLEmu_Init(1, OPL_CLOCK, PLAIN_RATE));
	// Waveform select is switched on and the carrier given waveform 2 so that the reset has
	// something to undo; on a fresh chip the checks below would hold anyway.
	Write(0, {{0x01, 0x20}, {0xE3, 0x02}});
	Write(0, Tone());
	Render(0, 64);
	OPLEmu_Reset(0);
	const FOplChip &chip = *OPLEmu_Chip(0);
	EXPECT_FALSE(chip.WaveSelect);
	EXPECT_EQ(0u, chip.Clock.EnvCounter);
	for (const FOplChannel &ch : chip.Channels)
		for (const FOplOperator &op : ch.Op)
		{
			EXPECT_EQ(EOplEnvelope::Off, op.State);
			EXPECT_EQ(OPL_ENV_SILENT, op.Attenuation);
			EXPECT_EQ(0, op.WaveOffset);
		}
	EXPECT_EQ(0x06, OPLEmu_ReadStatus(0, 0));
	EXPECT_EQ(0xFF, OPLEmu_ReadStatus(0, 1));
	EXPECT_EQ(0, OPLEmu_PortWrite(0, 0, 0x04));
}

// Each script starts from a fresh chip; the block's sum of magnitudes, or
// that it stays silent, shows what the writes did.
TEST_F(OplEmuTest, RegisterScriptsRender)
{
	struct FCase
	{
		const char *Name;
		FScript Script;
		bool Heard;
	};
	FScript keyedOffAtOnce = Tone();
	// 0x12 is the tone's 0x32 without the key bit 0x20. No sample is rendered between the two
	// writes, so the attack never gets to raise the level.
	keyedOffAtOnce.push_back({0xB0, 0x12});
	// Connection 1 sends the modulator straight to the output, so it is heard without the carrier.
	// With connection 0, as in the next script, it only bends the carrier's phase and a silent
	// carrier hides it.
	FScript additiveSilentCarrier = Tone(0x00, 0x01);
	additiveSilentCarrier.push_back({0x63, 0x00});  // attack 0: the carrier never rises
	FScript fmSilentCarrier = Tone(0x00, 0x00);
	fmSilentCarrier.push_back({0x63, 0x00});
	// 0xA9 and 0xB9 would be a tenth channel, and the chip has nine.
	FScript missingChannel = {{0x20, 0x01}, {0x23, 0x01}, {0x43, 0x00}, {0x63, 0xF0}, {0xA9, 0x44}, {0xB9, 0x32}};
	// Offset 6 belongs to no operator. Channel 0 is keyed on, but its own operators were never set
	// up and stay silent.
	FScript missingOperator = {{0x26, 0x01}, {0x46, 0x00}, {0x66, 0xF0}, {0xA0, 0x44}, {0xB0, 0x32}};
	const FCase cases[] = {
	    {"idle", {}, false},
	    {"tone", Tone(), true},
	    {"keyed on and off at once", keyedOffAtOnce, false},
	    {"additive modulator, silent carrier", additiveSilentCarrier, true},
	    {"FM modulator, silent carrier", fmSilentCarrier, false},
	    {"channel past 8", missingChannel, false},
	    {"offset without an operator", missingOperator, false},
	};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.Name);
		ASSERT_EQ(0, OPLEmu_Init(1, OPL_CLOCK, PLAIN_RATE));
		Write(0, c.Script);
		EXPECT_EQ(c.Heard, Energy(Render(0, 512)) > 0);
		OPLEmu_Shutdown();
	}
}

TEST_F(OplEmuTest, CarrierAloneIsASineAtItsPitch)
{
	struct FCase
	{
		int Rate, Multiple;
		int Hertz;
	};
	// F-number 580 at block 4 is 440 Hz; MULT 2 doubles it.
	const FCase cases[] = {{PLAIN_RATE, 1, 440}, {NATIVE_RATE, 1, 440}, {PLAIN_RATE, 2, 880}};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.Rate * 10 + c.Multiple);
		ASSERT_EQ(0, OPLEmu_Init(1, OPL_CLOCK, c.Rate));
		FScript tone = Tone();
		tone.push_back({0x60, 0x00});  // the modulator never rises
		// Replaces the multiple but keeps 0x20, the bit that holds the note at its sustain level.
		tone.push_back({0x23, 0x20 | c.Multiple});
		Write(0, tone);
		// Drops the start of the note, so that the attack is over before anything is measured.
		Render(0, 16);
		// As many samples as the rate make one second, and a sine changes sign twice a cycle: 440
		// Hz gives 880 crossings. The tolerance of 4 covers the ends and the rounding of the
		// increment.
		const std::vector<int32_t> second = Render(0, c.Rate);
		int crossings = 0;
		int32_t peak = 0;
		for (size_t i = 1; i < second.size(); i++)
		{
			crossings += (second[i - 1] < 0) != (second[i] < 0);
			peak = std::max(peak, second[i] < 0 ? -second[i] : second[i]);
		}
		EXPECT_NEAR(2 * c.Hertz, crossings, 4);
		// The loudest table amplitude, 4,084, one and a half times.
		EXPECT_LE(peak, 6126);
		EXPECT_GT(peak, 6000);
		OPLEmu_Shutdown();
	}
}

TEST_F(OplEmuTest, IdleChipAddsNothingAndKeepsItsCounters)
{
	ASSERT_EQ(0, OPLEmu_Init(1, OPL_CLOCK, PLAIN_RATE));
	Write(0, {{0x20, 0x01}, {0x43, 0x00}, {0xA0, 0x44}, {0xB0, 0x12}});  // frequency but no key
	// A chip with no sounding channel is passed over whole, so besides leaving the buffer at 7 it
	// does not advance its envelope and LFO counters.
	EXPECT_EQ(std::vector<int32_t>(100, 7), Render(0, 100, 7));
	const FOplClock &clock = OPLEmu_Chip(0)->Clock;
	EXPECT_EQ(0u, clock.EnvCounter);
	EXPECT_EQ(0u, clock.EnvTimer);
	EXPECT_EQ(0u, clock.AmCounter);
	EXPECT_EQ(0u, clock.VibCounter);
}

TEST_F(OplEmuTest, KeyedOffChannelSoundsUntilItsEnvelopeIsOff)
{
	ASSERT_EQ(0, OPLEmu_Init(1, OPL_CLOCK, PLAIN_RATE));
	// Release rate 4 is slow enough for the fade to last over several blocks.
	Write(0, Tone(0x3F, 0x00, 0x04));
	Render(0, 256);
	Write(0, {{0xB0, 0x12}});
	const FOplOperator &carrier = Channel(0, 0).Op[1];
	ASSERT_EQ(EOplEnvelope::Release, carrier.State);
	// Heard at first, and rendered (its clock moving) until the envelope
	// is off, even through the last inaudible stretch.
	const int64_t first = Energy(Render(0, 64));
	int blocks = 1;
	// The bound keeps a release that never ends from hanging the test; the check after the loop
	// then reports it.
	while (carrier.State != EOplEnvelope::Off && blocks < 10000)
	{
		const uint32_t before = OPLEmu_Chip(0)->Clock.EnvCounter;
		Render(0, 64);
		// If rendering stopped as soon as the channel became inaudible, the clock would stand
		// still and the envelope could never reach Off.
		ASSERT_GT(OPLEmu_Chip(0)->Clock.EnvCounter, before);
		blocks++;
	}
	ASSERT_EQ(EOplEnvelope::Off, carrier.State);
	EXPECT_GT(blocks, 2);
	EXPECT_GT(first, 0);
	const uint32_t counter = OPLEmu_Chip(0)->Clock.EnvCounter;
	EXPECT_EQ(0, Energy(Render(0, 64)));
	// Once the envelope is off the chip counts as idle, so its clock stops too.
	EXPECT_EQ(counter, OPLEmu_Chip(0)->Clock.EnvCounter);
}

TEST_F(OplEmuTest, NativeRateTicksTheEnvelopeAlmostEverySample)
{
	ASSERT_EQ(0, OPLEmu_Init(1, OPL_CLOCK, NATIVE_RATE));
	Write(0, Tone());
	const uint32_t increment = Channel(0, 0).Op[1].Increment;
	ASSERT_GT(increment, 0u);
	Render(0, 1000);
	// 65,535 per sample against an overflow of 65,536: the first sample
	// alone does not reach it.
	EXPECT_EQ(999u, OPLEmu_Chip(0)->Clock.EnvCounter);
	// Keying on starts the phase at 0, and it then grows by the same increment for every sample.
	EXPECT_EQ(1000u * increment, Channel(0, 0).Op[1].Phase);
}

TEST_F(OplEmuTest, WaveformWritesNeedWaveSelect)
{
	struct FCase
	{
		int Select;
		uint16_t Offset;
	};
	// Only bit 0x20 of register 0x01 unlocks the waveforms; 0xDF sets all the others and must not.
	// Of the 7 written to 0xE3 the low two bits count, which gives waveform 3.
	const FCase cases[] = {{0x00, 0}, {0xDF, 0}, {0x20, 3 * OPL_WAVE_STEPS}};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.Select);
		ASSERT_EQ(0, OPLEmu_Init(1, OPL_CLOCK, PLAIN_RATE));
		Write(0, {{0x01, c.Select}, {0xE3, 0x07}});
		EXPECT_EQ(c.Offset, Channel(0, 0).Op[1].WaveOffset);
		EXPECT_EQ(0, Channel(0, 0).Op[0].WaveOffset);
		OPLEmu_Shutdown();
	}
}

TEST_F(OplEmuTest, RhythmBitsOnlyChangeTheLfoDepths)
{
	ASSERT_EQ(0, OPLEmu_Init(2, OPL_CLOCK, PLAIN_RATE));
	// At level 0x10 the modulator is strong enough to shape the carrier, so a change in its
	// tremolo or vibrato reaches the output.
	FScript tone = Tone(0x10);
	tone.push_back({0x20, 0xE1});  // the modulator follows both LFOs
	Write(0, tone);
	Write(1, tone);
	// Sets the rhythm bit and the five drum keys but neither depth bit. Both chips must still
	// sound alike.
	Write(1, {{0xBD, 0x3F}});
	EXPECT_EQ(Render(0, 2000), Render(1, 2000));
	const FOplChip &chip = *OPLEmu_Chip(1);
	EXPECT_FALSE(chip.AmDeep);
	EXPECT_EQ(0, chip.VibDepthOffset);

	// The two depth bits. The vibrato offset of 8 selects the deep half of each table row. Both
	// chips have rendered 2000 samples by now, so a difference can only come from the depths.
	Write(1, {{0xBD, 0xC0}});
	EXPECT_TRUE(chip.AmDeep);
	EXPECT_EQ(8, chip.VibDepthOffset);
	EXPECT_NE(Render(0, 2000), Render(1, 2000));
}

TEST_F(OplEmuTest, FastAttackAtAHighKeyCodeIsInstant)
{
	struct FCase
	{
		const char *Name;
		int Block, FnumHigh, KeyScaleRate;
		bool Instant;
	};
	// Attack rate 15 starts at index 16 + 4 * 15 = 76, and the key code, twice the block plus the
	// top F-number bit, is added. Without key scaling it is first divided by 4: block 7 gives 15,
	// or 3. The cases at 79 and above jump to full level, those at 76 and 77 have to climb.
	const FCase cases[] = {
	    {"block 7, top F-number, KSR", 7, 3, 0x10, true},   // 76 + 15
	    {"block 7, top F-number", 7, 3, 0x00, true},        // 76 + 3
	    {"block 3, KSR", 3, 0, 0x10, true},                 // 76 + 6
	    {"block 0, low F-number", 0, 0, 0x00, false},       // 76
	    {"block 0, top F-number, KSR", 0, 2, 0x10, false},  // 76 + 1
	};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.Name);
		ASSERT_EQ(0, OPLEmu_Init(1, OPL_CLOCK, PLAIN_RATE));
		Write(0, {{0x23, 0x01 | c.KeyScaleRate},
		          {0x43, 0x00},
		          {0x63, 0xF0},
		          {0x83, 0x0F},
		          {0xA0, 0x80},
		          {0xB0, 0x20 | (c.Block << 2) | c.FnumHigh}});
		Render(0, 1);  // at 44,100 Hz the first sample brings one tick
		ASSERT_EQ(1u, OPLEmu_Chip(0)->Clock.EnvCounter);
		const FOplOperator &carrier = Channel(0, 0).Op[1];
		EXPECT_EQ(c.Instant, carrier.Attenuation == 0) << carrier.Attenuation;
		// An instant attack reaches attenuation 0 in one tick and moves on to decay in that same
		// tick.
		EXPECT_EQ(c.Instant ? EOplEnvelope::Decay : EOplEnvelope::Attack, carrier.State);
		OPLEmu_Shutdown();
	}
}

TEST_F(OplEmuTest, TwoChipsAddIntoOneBuffer)
{
	ASSERT_EQ(0, OPLEmu_Init(2, OPL_CLOCK, PLAIN_RATE));
	FScript other = Tone(0x08, 0x0E);
	other.push_back({0xA0, 0x90});
	// The key bit was already set, so this changes the pitch of the held note without starting it
	// again: block 3, F-number 0x190.
	other.push_back({0xB0, 0x2D});
	Write(0, Tone());
	Write(1, other);
	const std::vector<int32_t> first = Render(0, 300);
	const std::vector<int32_t> second = Render(1, 300);
	OPLEmu_Shutdown();

	// The chips are made anew because the first renders moved their phases and counters on; the
	// sum must start from the same state.
	ASSERT_EQ(0, OPLEmu_Init(2, OPL_CLOCK, PLAIN_RATE));
	Write(0, Tone());
	Write(1, other);
	std::vector<int32_t> both(300, 0);
	OPLEmu_Render(0, both.data(), 300);
	OPLEmu_Render(1, both.data(), 300);
	// Both parts must be audible and unlike, or a render that overwrote the buffer or used one
	// chip twice could still match the sum.
	ASSERT_GT(Energy(first), 0);
	ASSERT_GT(Energy(second), 0);
	ASSERT_NE(first, second);
	for (int i = 0; i < 300; i++)
		ASSERT_EQ(first[i] + second[i], both[i]) << i;
}

TEST_F(OplEmuTest, ChannelsOfABlockStartFromTheSameCounters)
{
	// Both channels follow the LFOs; rendered on one chip, each must hear
	// the counters the block started with, as it does alone on a chip.
	FScript first = Tone(0x10);
	first.push_back({0x20, 0xE1});
	// The same kind of tone on channel 4, whose operators are at offsets 9 and 12.
	const FScript second = {{0x29, 0xE1}, {0x2C, 0x21}, {0x49, 0x10}, {0x4C, 0x00},
	                        {0x69, 0xF0}, {0x6C, 0xF0}, {0xA4, 0x10}, {0xB4, 0x2A}};
	FScript both = first;
	both.insert(both.end(), second.begin(), second.end());

	ASSERT_EQ(0, OPLEmu_Init(2, OPL_CLOCK, PLAIN_RATE));
	Write(0, first);
	Write(1, second);
	std::vector<int32_t> apart;
	// Several blocks in a row, so that the counters carried from one to the next are compared as
	// well.
	for (int block = 0; block < 4; block++)
	{
		std::vector<int32_t> sum = Render(0, 500);
		OPLEmu_Render(1, sum.data(), 500);
		apart.insert(apart.end(), sum.begin(), sum.end());
	}
	const FOplClock clockApart = OPLEmu_Chip(0)->Clock;
	OPLEmu_Shutdown();

	ASSERT_EQ(0, OPLEmu_Init(1, OPL_CLOCK, PLAIN_RATE));
	Write(0, both);
	std::vector<int32_t> together;
	for (int block = 0; block < 4; block++)
	{
		const std::vector<int32_t> sum = Render(0, 500);
		together.insert(together.end(), sum.begin(), sum.end());
	}
	EXPECT_EQ(apart, together);
	// Two channels on one chip must move the clock once per block, not once per channel.
	EXPECT_EQ(clockApart.EnvCounter, OPLEmu_Chip(0)->Clock.EnvCounter);
	EXPECT_EQ(clockApart.AmCounter, OPLEmu_Chip(0)->Clock.AmCounter);
	EXPECT_EQ(clockApart.VibCounter, OPLEmu_Chip(0)->Clock.VibCounter);
}

TEST_F(OplEmuTest, StatusTextMarksSoundingChannelsOfChipZero)
{
	// Three characters a channel: an escape, a colour letter and a star. The literal is split
	// because the A would otherwise be read as a further hex digit of the escape. The text is the
	// same with no chip at all.
	std::string none;
	for (int i = 0; i < 9; i++)
		none += "\x1c" "A*";
	EXPECT_EQ(none, OPLEmu_ChipStatusText());
	ASSERT_EQ(0, OPLEmu_Init(2, OPL_CLOCK, PLAIN_RATE));
	EXPECT_EQ(none, OPLEmu_ChipStatusText());
	Write(0, {{0x62, 0xF0}, {0xB2, 0x20}});  // only the modulator of channel 2
	Write(1, Tone());
	std::string expected = none;
	// Channel 2 begins at character 6, so its colour letter is the seventh index. The tone on chip
	// 1 leaves no mark, since only chip 0 is shown.
	expected[2 * 3 + 1] = 'D';
	EXPECT_EQ(expected, OPLEmu_ChipStatusText());
}

TEST(OplEmuTables, ValuesAtTellingIndexes)
{
	const FOplTables &t = OPLEmu_Tables();
	// Negative halves are floored, so they are not mirror images.
	const std::pair<int, int32_t> attenuation[] = {{0, 4084},  {1, -4084}, {2, 4074},  {256, 2888}, {510, 2048},
	                                               {512, 2042}, {513, -2042}, {5632, 1}, {5633, -2}};
	// Even indexes are positive and odd ones negative, and each 512 further halves the value. At
	// 5632, eleven halvings on, 4084 has shrunk to 1 while -4084 floors to -2.
	for (const auto &[index, value] : attenuation)
		EXPECT_EQ(value, t.Attenuation[index]) << index;

	const std::pair<int, uint32_t> waves[] = {
	    {0, 4274},           {1, 3462},           {100, 404},         {255, 0},           {256, 0},
	    {511, 4274},         {512, 4275},         {767, 1},           {1023, 4275},       {1024 + 511, 4274},
	    {1024 + 512, 6144},  {2048 + 512, 4274},  {2048 + 1023, 4274}, {3072 + 255, 0},   {3072 + 256, 6144},
	    {3072 + 513, 3462},
	};
	// The entries are indexes into the attenuation table, so 0 is the loudest and an odd number is
	// a negative sample: 767 holds 1, the negative peak. 6144 fills the parts where waves 1 and 3
	// are silent.
	for (const auto &[index, value] : waves)
		EXPECT_EQ(value, t.Waveforms[index]) << index;

	const std::pair<int, int> operators[] = {{0, 0}, {2, 4}, {3, 1}, {5, 5}, {6, -1}, {8, 6},
	                                         {13, 11}, {16, 12}, {21, 17}, {22, -1}, {31, -1}};
	// Operators count two to a channel, the modulator first: offset 3 is the carrier of channel 0,
	// so 1. The gaps in the register layout give -1.
	for (const auto &[offset, op] : operators)
		EXPECT_EQ(op, t.OperatorMap[offset]) << offset;

	const std::pair<int, int> keyScale[] = {{7 * 16 + 15, 224}, {7 * 16 + 1, 96}, {6 * 16 + 15, 192},
	                                        {5 * 16 + 1, 32},   {4 * 16 + 1, 0},  {0 * 16 + 15, 0}};
	// The index is the block times 16 plus the top four F-number bits. Each block lower takes off
	// 32: 224 at block 7 is 192 at block 6 and reaches 0 at block 0.
	for (const auto &[index, value] : keyScale)
		EXPECT_EQ(value, t.KeyScale[index]) << index;

	struct FRateCase
	{
		int Index, Shift, Row;
	};
	// The first 16 entries share row 14. From index 16 the shift starts at 12 and falls by one
	// every four entries, with the row counting 0 to 3 between: 63 is shift 1, row 3. From 64 on
	// the shift stays 0, and from 76 the row is 12.
	const FRateCase rates[] = {{0, 0, 14}, {15, 0, 14}, {16, 12, 0}, {19, 12, 3}, {20, 11, 0},
	                           {63, 1, 3}, {64, 0, 0},  {76, 0, 12}, {95, 0, 12}};
	for (const FRateCase &r : rates)
	{
		EXPECT_EQ(r.Shift, t.Rates[r.Index].Shift) << r.Index;
		EXPECT_EQ(r.Row, t.Rates[r.Index].Row) << r.Index;
	}

	// The tremolo climbs to 26 and falls again. Seven entries of 0 and then four for each level
	// put the first 26 at 7 + 4 * 25 = 107; it lasts only three entries, so 110 is already 25.
	const std::pair<int, int> am[] = {{0, 0}, {6, 0}, {7, 1}, {106, 25}, {107, 26}, {109, 26}, {110, 25}, {209, 1}};
	for (const auto &[index, value] : am)
		EXPECT_EQ(value, t.AmLfo[index]) << index;

	// A row has the shallow cycle in its first eight columns and the deep one in the next eight.
	// The shallow values are the deep ones halved toward zero, so 7 gives 3 and -3 gives -1; in
	// row 1 nothing is left of them.
	const int8_t deep7[8] = {7, 3, 0, -3, -7, -3, 0, 3};
	const int8_t shallow7[8] = {3, 1, 0, -1, -3, -1, 0, 1};
	for (int s = 0; s < 8; s++)
	{
		EXPECT_EQ(shallow7[s], t.Vibrato[7][s]) << s;
		EXPECT_EQ(deep7[s], t.Vibrato[7][8 + s]) << s;
		EXPECT_EQ(0, t.Vibrato[1][s]) << s;
		EXPECT_EQ(0, t.Vibrato[0][8 + s]) << s;
	}
}

}  // namespace
