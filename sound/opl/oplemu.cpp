// The OPL2 emulator: register writes, envelopes and block rendering.
//
// Everything after table building is integer arithmetic: a sample is a few
// table lookups, shifts and additions per operator. Idle channels cost
// nothing, and each sounding channel is rendered through the whole block at
// once so that its fields stay at hand; every channel starts from the time
// counters the block started with, so the order of channels never matters.
#include "sound/opl/oplemu.h"

#include <cmath>
#include <memory>
#include <new>
#include <numbers>

#include "sound/opl/oplemu_chip.h"

namespace
{

// The text-colour escape of the statistics page.
constexpr char OPL_COLOUR_ESCAPE = '\x1c';
// Status flags of the two timers and the interrupt bit.
constexpr uint8_t OPL_STATUS_IRQ = 0x80;
constexpr uint8_t OPL_STATUS_TIMERS = 0x78;
// A waveform entry meaning silence (past every attenuation index).
constexpr uint32_t OPL_WAVE_SILENT = OPL_ATTENUATION_SIZE;

void BuildTables(FOplTables &t)
{
	// The table holds 12 octaves of 256 steps, each pair being a positive entry and its negative.
	// Entry 0 is 4084 and entry 512, one octave down, is 2042. The low index bit is the sign,
	// which is why the waveform entries below keep theirs there.
	for (int x = 0; x < 256; x++)
	{
		const int m = static_cast<int>(std::floor(65536.0 / std::pow(2.0, (x + 1) / 256.0)));
		const int n = ((m >> 4) + 1) & ~1;
		for (int k = 0; k < 12; k++)
		{
			t.Attenuation[2 * x + 512 * k] = n >> k;
			t.Attenuation[2 * x + 1 + 512 * k] = (-n) >> k;
		}
	}
	uint32_t *sine = t.Waveforms;
	for (int i = 0; i < OPL_WAVE_STEPS; i++)
	{
		// The odd numerator samples between the zero crossings, so the sine is never 0 and its
		// logarithm stays finite.
		const double s = std::sin((2 * i + 1) * std::numbers::pi / OPL_WAVE_STEPS);
		const int a = static_cast<int>(512.0 * std::log2(1.0 / std::fabs(s)));
		sine[i] = 2 * ((a + 1) >> 1) + (s < 0 ? 1 : 0);
	}
	// The other three waves reuse the sine: its positive half followed by silence, that half
	// twice, and its rising quarter in every other quarter.
	for (int i = 0; i < OPL_WAVE_STEPS; i++)
	{
		t.Waveforms[1 * OPL_WAVE_STEPS + i] = (i & 0x200) ? OPL_WAVE_SILENT : sine[i];
		t.Waveforms[2 * OPL_WAVE_STEPS + i] = sine[i & 511];
		t.Waveforms[3 * OPL_WAVE_STEPS + i] = (i & 0x100) ? OPL_WAVE_SILENT : sine[i & 255];
	}

	for (int8_t &op : t.OperatorMap)
		op = -1;
	// Offsets 0-2 of a group are modulators and 3-5 their carriers. The stored number is channel ×
	// 2 + operator: offset 11 is group 1, i = 3, giving 7, the carrier of channel 3. Offsets 6, 7,
	// 14, 15 and 22-31 stay at -1.
	static constexpr int8_t ROW[6] = {0, 2, 4, 1, 3, 5};
	for (int group = 0; group < 3; group++)
		for (int i = 0; i < 6; i++)
			t.OperatorMap[group * 8 + i] = static_cast<int8_t>(group * 6 + ROW[i]);

	for (int block = 0; block < 8; block++)
		for (int f = 0; f < 16; f++)
		{
			const int v = OPL_KEYSCALE_BLOCK7[f] - 32 * (7 - block);
			t.KeyScale[block * 16 + f] = static_cast<uint8_t>(v < 0 ? 0 : v);
		}

	for (int i = 0; i < OPL_RATES; i++)
	{
		// Below 16 nothing moves. From there, four rates share a shift: rate 50 gets shift 4 and
		// row 2. From 64 on the envelope moves at every tick and only the row grows, stopping at
		// 12 so that row 13 stays reserved for instant attacks.
		if (i < 16)
			t.Rates[i] = {0, OPL_ENV_ROW_STILL};
		else if (i < 64)
			t.Rates[i] = {static_cast<uint8_t>(12 - (i - 16) / 4), static_cast<uint8_t>(i % 4)};
		else
			t.Rates[i] = {0, static_cast<uint8_t>(i - 64 < 12 ? i - 64 : 12)};
	}

	// A triangle from 0 up to 26 and back: 7 + 100 + 3 + 100 entries fill exactly OPL_AMLFO_STEPS.
	int at = 0;
	for (int i = 0; i < 7; i++)
		t.AmLfo[at++] = 0;
	for (int v = 1; v <= 25; v++)
		for (int i = 0; i < 4; i++)
			t.AmLfo[at++] = static_cast<uint8_t>(v);
	for (int i = 0; i < 3; i++)
		t.AmLfo[at++] = 26;
	for (int v = 25; v >= 1; v--)
		for (int i = 0; i < 4; i++)
			t.AmLfo[at++] = static_cast<uint8_t>(v);

	for (int row = 0; row < 8; row++)
		for (int deep = 0; deep < 2; deep++)
		{
			// The row is the top three F-number bits, so higher notes swing further. Row 7 deep
			// gives 7, 3, 0, -3, -7, -3, 0, 3; shallow starts from 3 instead.
			const int m = deep ? row : row / 2;
			const int steps[8] = {m, m / 2, 0, -(m / 2), -m, -(m / 2), 0, m / 2};
			for (int s = 0; s < 8; s++)
				t.Vibrato[row][deep * 8 + s] = static_cast<int8_t>(steps[s]);
		}
}

const FOplTables &Tables()
{
	static const std::unique_ptr<FOplTables> tables = [] {
		auto built = std::make_unique<FOplTables>();
		BuildTables(*built);
		return built;
	}();
	return *tables;
}

// Field 0 must stay 0: the key-scale rate adds at most 15, which keeps the sum below 16, where the
// envelope stands still. Fields 1-15 become 20-76.
uint8_t RateField(int field)
{
	return field == 0 ? 0 : static_cast<uint8_t>(16 + 4 * field);
}

FOplRate RateAt(int effective)
{
	return Tables().Rates[effective < OPL_RATES ? effective : OPL_RATES - 1];
}

FOplRate AttackRateAt(int effective)
{
	// Row 13 steps by 8, which makes the attack formula in StepEnvelope add the full complement of
	// the attenuation, so it lands on 0 in one tick. Field 15 gets here with a key-scale rate of 2
	// or more (76 + 2).
	if (effective >= OPL_INSTANT_ATTACK)
		return {0, OPL_ENV_ROW_INSTANT};
	return RateAt(effective);
}

// The rates follow the key code only through the key-scale rate, so they
// are looked up again only when that changes.
void DeriveRates(FOplOperator &op, const FOplChannel &ch)
{
	const uint8_t ksr = static_cast<uint8_t>(ch.KeyCode >> op.KeyScaleRateShift);
	// Because of this early return, a register write that changes a rate field must look up its
	// rate itself, as the 0x60 and 0x80 cases of WriteOperator do.
	if (ksr == op.KeyScaleRate)
		return;
	op.KeyScaleRate = ksr;
	op.Attack = AttackRateAt(op.AttackRate + ksr);
	op.Decay = RateAt(op.DecayRate + ksr);
	op.Release = RateAt(op.ReleaseRate + ksr);
}

void ScaleTotalLevel(FOplOperator &op, const FOplChannel &ch)
{
	// A shift of 31 turns key scaling off, since the level is at most 224.
	op.ScaledTotalLevel = op.TotalLevel + (ch.KeyScaleLevel >> op.KeyScaleShift);
}

void KeyOn(FOplOperator &op, uint8_t bit)
{
	// Only the first key bit restarts the note, so rewriting 0xB0 with the key still down bends
	// the pitch without a new attack. The attenuation is left alone: the attack climbs from
	// wherever the last note had got to.
	if (op.KeyBits == 0)
	{
		op.Phase = 0;
		op.State = EOplEnvelope::Attack;
	}
	op.KeyBits |= bit;
}

void KeyOff(FOplOperator &op, uint8_t bit)
{
	if (op.KeyBits == 0)
		return;
	op.KeyBits &= static_cast<uint8_t>(~bit);
	// Relies on the order of EOplEnvelope: Sustain, Decay and Attack lie above Release, while an
	// operator already Off stays Off.
	if (op.KeyBits == 0 && op.State > EOplEnvelope::Release)
		op.State = EOplEnvelope::Release;
}

void SetBlockFnum(FOplChip &chip, FOplChannel &ch, uint32_t blockFnum)
{
	if (blockFnum == ch.BlockFnum)
		return;
	ch.BlockFnum = blockFnum;
	ch.KeyScaleLevel = Tables().KeyScale[blockFnum >> 6];
	// The increments are stored for block 7, and each lower block halves them. At the native rate,
	// F-number 580 in block 4 with a multiplier of 2 gives about 593,920 per sample; a cycle is
	// 2^26, so it takes 113 samples, or 440 Hz.
	ch.BaseIncrement = chip.FnumIncrements[blockFnum & 0x3FF] >> (7 - (blockFnum >> 10));
	ch.KeyCode = static_cast<uint8_t>(blockFnum >> 9);
	for (FOplOperator &op : ch.Op)
	{
		ScaleTotalLevel(op, ch);
		op.Increment = ch.BaseIncrement * op.Multiplier;
		DeriveRates(op, ch);
	}
}

void ClearStatus(FOplChip &chip, uint8_t flags)
{
	chip.Status &= static_cast<uint8_t>(~flags);
	// The interrupt bit falls only once no unmasked timer flag is left.
	if ((chip.Status & OPL_STATUS_IRQ) && !(chip.Status & chip.StatusMask & OPL_STATUS_TIMERS))
		chip.Status &= static_cast<uint8_t>(~OPL_STATUS_IRQ);
}

void WriteControl(FOplChip &chip, uint8_t reg, uint8_t v)
{
	switch (reg)
	{
	case 0x01: chip.WaveSelect = (v & 0x20) != 0; return;
	case 0x02: chip.TimerPeriods[0] = (256 - v) * 4; return;
	case 0x03: chip.TimerPeriods[1] = (256 - v) * 16; return;
	case 0x04:
		if (v & 0x80)
		{
			ClearStatus(chip, OPL_STATUS_IRQ | OPL_STATUS_TIMERS);
			return;
		}
		ClearStatus(chip, v & OPL_STATUS_TIMERS);
		// A set bit in the write masks its flag, so the complement is kept: 0x60 leaves 0x19.
		chip.StatusMask = static_cast<uint8_t>((~v & OPL_STATUS_TIMERS) | 1);
		// Nothing here counts time for the timers: they only record whether
		// they were started.
		chip.TimerRunning[0] = (v & 1) != 0;
		chip.TimerRunning[1] = (v & 2) != 0;
		return;
	default: return;  // the note-select register 0x08 included
	}
}

void WriteOperator(FOplChip &chip, uint8_t reg, uint8_t v)
{
	const int index = Tables().OperatorMap[reg & 0x1F];
	if (index < 0)
		return;
	FOplChannel &ch = chip.Channels[index / 2];
	FOplOperator &op = ch.Op[index % 2];
	switch (reg & 0xE0)
	{
	case 0x20:
		// All ones or all zeros, so rendering applies the tremolo with an AND instead of a branch.
		op.AmMask = (v & 0x80) ? ~0u : 0;
		op.Vibrato = (v & 0x40) != 0;
		op.Sustained = (v & 0x20) != 0;
		op.KeyScaleRateShift = (v & 0x10) ? 0 : 2;
		op.Multiplier = OPL_MULTIPLIERS[v & 0x0F];
		// SetBlockFnum returns early on an unchanged pitch, so a new multiplier has to take effect
		// here.
		op.Increment = ch.BaseIncrement * op.Multiplier;
		DeriveRates(op, ch);
		return;
	case 0x40:
		// The two top bits pick the shift: 0x40 gives 2, 0x80 gives 1 and 0xC0 gives 0, the full
		// key-scale level.
		op.KeyScaleShift = v < 0x40 ? 31 : static_cast<uint8_t>(3 - (v >> 6));
		op.TotalLevel = (v & 0x3Fu) * 4;
		ScaleTotalLevel(op, ch);
		return;
	case 0x60:
		op.AttackRate = RateField(v >> 4);
		op.DecayRate = RateField(v & 0x0F);
		op.Attack = AttackRateAt(op.AttackRate + op.KeyScaleRate);
		op.Decay = RateAt(op.DecayRate + op.KeyScaleRate);
		return;
	case 0x80:
		op.SustainLevel = OPL_SUSTAIN_LEVELS[v >> 4];
		op.ReleaseRate = RateField(v & 0x0F);
		op.Release = RateAt(op.ReleaseRate + op.KeyScaleRate);
		return;
	case 0xE0:
		// Without wave select the write is dropped and the earlier waveform stays, so register
		// 0x01 has to be set first.
		if (chip.WaveSelect)
			op.WaveOffset = static_cast<uint16_t>((v & 3) * OPL_WAVE_STEPS);
		return;
	default: return;
	}
}

void WriteChannel(FOplChip &chip, uint8_t reg, uint8_t v)
{
	const int c = reg & 0x0F;
	if (c >= OPL_CHANNELS)
		return;
	FOplChannel &ch = chip.Channels[c];
	switch (reg & 0xF0)
	{
	case 0xA0: SetBlockFnum(chip, ch, (ch.BlockFnum & 0x1F00) | v); return;
	case 0xB0:
		for (FOplOperator &op : ch.Op)
		{
			if (v & 0x20)
				KeyOn(op, OPL_KEY_REGISTER);
			else
				KeyOff(op, OPL_KEY_REGISTER);
		}
		// This register holds the key bit, the block and the top two F-number bits. With 0x44
		// already in 0xA0, writing 0x32 keys on block 4 with F-number 0x244.
		SetBlockFnum(chip, ch, ((v & 0x1Fu) << 8) | (ch.BlockFnum & 0xFF));
		return;
	case 0xC0:
	{
		FOplOperator &mod = ch.Op[0];
		const int feedback = (v >> 1) & 7;
		// Each feedback step doubles the effect. At 7 the shift is 14, so two full outputs of 4084
		// move the phase by 2042 steps, almost two cycles.
		mod.FeedbackShift = feedback ? static_cast<uint8_t>(feedback + 7) : 0;
		mod.Connection = (v & 1) ? EOplConnection::Output : EOplConnection::PhaseModulation;
		return;
	}
	default: return;
	}
}

void WriteRegister(FOplChip &chip, uint8_t reg, uint8_t v)
{
	if (reg < 0x20)
		return WriteControl(chip, reg, v);
	// Has to be tested before the channel range, which contains 0xBD and would drop it as channel
	// 13.
	if (reg == 0xBD)
	{
		// No percussion mode: the rhythm bits change nothing.
		chip.AmDeep = (v & 0x80) != 0;
		chip.VibDepthOffset = (v & 0x40) ? 8 : 0;
		return;
	}
	if (reg < 0xA0 || reg >= 0xE0)
		return WriteOperator(chip, reg, v);
	return WriteChannel(chip, reg, v);
}

void ResetChip(FOplChip &chip)
{
	ClearStatus(chip, OPL_STATUS_IRQ | OPL_STATUS_TIMERS);
	chip.NoteSelect = 0;
	chip.Clock.EnvTimer = 0;
	chip.Clock.EnvCounter = 0;
	for (uint8_t reg = 0x01; reg <= 0x04; reg++)
		WriteRegister(chip, reg, 0);
	for (int reg = 0xFF; reg >= 0x20; reg--)
		WriteRegister(chip, static_cast<uint8_t>(reg), 0);
	// The zero writes above only release the notes, and with wave select already off they leave
	// the waveforms unchanged, so these fields are set directly.
	for (FOplChannel &ch : chip.Channels)
		for (FOplOperator &op : ch.Op)
		{
			op.WaveOffset = 0;
			op.State = EOplEnvelope::Off;
			op.Attenuation = OPL_ENV_SILENT;
		}
}

std::unique_ptr<FOplChip> CreateChip(int clock, int rate)
{
	// A failed allocation comes back as null, which OPLEmu_Init turns into -1.
	std::unique_ptr<FOplChip> chip(new (std::nothrow) FOplChip{});
	if (!chip)
		return nullptr;
	chip->ClockRate = clock;
	chip->OutputRate = rate;
	// Native samples per output sample: about 1.13 at 44,100 Hz. A rate of 0 or less gives 0, and
	// then no phase or counter advances.
	chip->FrequencyBase = rate > 0 ? (clock / 72.0) / rate : 0;
	chip->TimerBase = clock > 0 ? 72.0 / clock : 0;
	const double base = chip->FrequencyBase;
	for (int k = 0; k < 1024; k++)
		chip->FnumIncrements[k] = static_cast<uint32_t>(k * (4096 * base));
	// At the native rate a tremolo step lasts 64 samples and a vibrato step 1,024, giving cycles
	// of about 3.7 and 6.1 Hz. The envelope gets one tick per native sample.
	chip->AmIncrement = static_cast<uint32_t>(262144 * base);
	chip->VibIncrement = static_cast<uint32_t>(16384 * base);
	chip->EnvAddend = static_cast<uint32_t>(65536 * base);
	chip->EnvOverflow = OPL_ENV_OVERFLOW;
	// Also needed on a new chip: a default FOplRate selects row 0, which moves, and the zero
	// writes replace it with the still row.
	ResetChip(*chip);
	return chip;
}

bool Fires(const FOplRate &rate, uint32_t counter)
{
	// With shift 4, every 16th tick passes; Step then uses the next three counter bits as the
	// column of the row.
	return (counter & ((1u << rate.Shift) - 1)) == 0;
}

int32_t Step(const FOplRate &rate, uint32_t counter)
{
	return OPL_ENV_INCREMENTS[rate.Row][(counter >> rate.Shift) & 7];
}

void StepEnvelope(FOplOperator &op, uint32_t c)
{
	switch (op.State)
	{
	case EOplEnvelope::Attack:
		if (!Fires(op.Attack, c))
			return;
		// The complement is -(attenuation + 1), so the attack is fast when quiet and slows as it
		// gets louder: 511 with step 1 goes to 447. The shift rounds down, so a nonzero step
		// always gains at least 1.
		op.Attenuation += (~op.Attenuation * Step(op.Attack, c)) >> 3;
		if (op.Attenuation <= 0)
		{
			op.Attenuation = 0;
			op.State = EOplEnvelope::Decay;
		}
		return;
	case EOplEnvelope::Decay:
		if (!Fires(op.Decay, c))
			return;
		op.Attenuation += Step(op.Decay, c);
		if (op.Attenuation >= op.SustainLevel)
			op.State = EOplEnvelope::Sustain;
		return;
	case EOplEnvelope::Sustain:
		// An operator that is not sustained keeps fading at its release rate while the key is
		// down. It stays in this state even when silent; only a key-off lets it reach Off.
		if (op.Sustained || !Fires(op.Release, c))
			return;
		op.Attenuation += Step(op.Release, c);
		if (op.Attenuation > OPL_ENV_SILENT)
			op.Attenuation = OPL_ENV_SILENT;
		return;
	case EOplEnvelope::Release:
		if (!Fires(op.Release, c))
			return;
		op.Attenuation += Step(op.Release, c);
		if (op.Attenuation > OPL_ENV_SILENT - 1)
		{
			op.Attenuation = OPL_ENV_SILENT;
			op.State = EOplEnvelope::Off;
		}
		return;
	case EOplEnvelope::Off: return;
	}
}

// The amplitude of an operator at attenuation `e` and waveform position
// `index`, or 0 past the table's end.
int32_t Amplitude(const FOplTables &t, const FOplOperator &op, uint32_t e, uint32_t index)
{
	// 32 attenuation units span 512 entries and halve the amplitude: at the sine's peak, e = 0
	// gives 4084 and e = 32 gives 2042.
	const uint32_t p = e * 16 + t.Waveforms[op.WaveOffset + index];
	return p < static_cast<uint32_t>(OPL_ATTENUATION_SIZE) ? t.Attenuation[p] : 0;
}

void AdvancePhase(const FOplTables &t, const FOplChip &chip, const FOplChannel &ch, FOplOperator &op, int vibIndex)
{
	if (op.Vibrato)
	{
		const int d = t.Vibrato[(ch.BlockFnum >> 7) & 7][vibIndex];
		if (d != 0)
		{
			// A nonzero offset needs an F-number of at least 128 and is at most 7, so the sum
			// cannot go negative.
			const uint32_t bf = static_cast<uint32_t>(static_cast<int>(ch.BlockFnum) + d);
			op.Phase += (chip.FnumIncrements[bf & 0x3FF] >> (7 - ((bf >> 10) & 7))) * op.Multiplier;
			return;
		}
	}
	op.Phase += op.Increment;
}

void RenderChannel(const FOplChip &chip, FOplChannel &ch, FOplClock &clock, int32_t *buffer, int count)
{
	const FOplTables &t = Tables();
	FOplOperator &mod = ch.Op[0];
	FOplOperator &car = ch.Op[1];
	constexpr uint32_t AM_WRAP = static_cast<uint32_t>(OPL_AMLFO_STEPS) << 24;
	for (int i = 0; i < count; i++)
	{
		clock.AmCounter += chip.AmIncrement;
		// 210 steps do not divide the 32-bit range, so this counter wraps by hand; the vibrato
		// counter uses three bits and may overflow freely.
		if (clock.AmCounter >= AM_WRAP)
			clock.AmCounter -= AM_WRAP;
		uint32_t am = t.AmLfo[clock.AmCounter >> 24];
		if (!chip.AmDeep)
			am >>= 2;
		clock.VibCounter += chip.VibIncrement;
		const int vibIndex = chip.VibDepthOffset + ((clock.VibCounter >> 24) & 7);

		int32_t output = 0;
		int32_t modulation = 0;

		const uint32_t me = mod.ScaledTotalLevel + static_cast<uint32_t>(mod.Attenuation) + (am & mod.AmMask);
		const int32_t feedback = mod.Outputs[0] + mod.Outputs[1];
		// What is passed on is the modulator's output from the previous sample, so the carrier and
		// the feedback both run one sample behind.
		mod.Outputs[0] = mod.Outputs[1];
		(mod.Connection == EOplConnection::Output ? output : modulation) += mod.Outputs[0];
		mod.Outputs[1] = 0;
		// Skipping loses nothing: 384 × 16 is already the end of the attenuation table.
		if (me < OPL_ENV_AUDIBLE)
		{
			const uint32_t offset = mod.FeedbackShift ? static_cast<uint32_t>(feedback) << mod.FeedbackShift : 0;
			const uint32_t index = (((mod.Phase & ~0xFFFFu) + offset) >> 16) & (OPL_WAVE_STEPS - 1);
			mod.Outputs[1] = Amplitude(t, mod, me, index);
		}

		const uint32_t ce = car.ScaledTotalLevel + static_cast<uint32_t>(car.Attenuation) + (am & car.AmMask);
		if (ce < OPL_ENV_AUDIBLE)
		{
			// Negative modulation wraps correctly through the unsigned sum and the mask: -1 at
			// phase 0 reads step 1023.
			const uint32_t index = ((car.Phase >> 16) + static_cast<uint32_t>(modulation)) & (OPL_WAVE_STEPS - 1);
			output += Amplitude(t, car, ce, index);
		}

		buffer[i] += output + (output >> 1);

		clock.EnvTimer += chip.EnvAddend;
		// A loop, because at low output rates one sample covers several envelope ticks, about 12
		// at 4,000 Hz.
		while (clock.EnvTimer >= chip.EnvOverflow)
		{
			clock.EnvTimer -= chip.EnvOverflow;
			clock.EnvCounter++;
			StepEnvelope(mod, clock.EnvCounter);
			StepEnvelope(car, clock.EnvCounter);
		}

		AdvancePhase(t, chip, ch, mod, vibIndex);
		AdvancePhase(t, chip, ch, car, vibIndex);
	}
}

bool Sounding(const FOplChannel &ch)
{
	return ch.Op[0].State != EOplEnvelope::Off || ch.Op[1].State != EOplEnvelope::Off;
}

}  // namespace

const FOplTables &OPLEmu_Tables()
{
	return Tables();
}

const FOplChip *OPLEmu_Chip(int chip)
{
	return OPLEmu_ChipTable().Get(chip);
}

FOplChips &OPLEmu_ChipTable()
{
	static FOplChips chips;
	return chips;
}

FOplChip *FOplChips::Get(int chip) const
{
	// Count stays 0 until OPLEmu_Init has built every chip, so a partly built set cannot be
	// reached here.
	if (chip < 0 || chip >= Count)
		return nullptr;
	return Chips[chip].get();
}

void FOplChips::Reset()
{
	for (auto &chip : Chips)
		chip.reset();
	Count = 0;
}

int OPLEmu_Init(int count, int clock, int rate)
{
	FOplChips &chips = OPLEmu_ChipTable();
	if (chips.Count != 0 || count < 1 || count > OPL_MAXCHIPS)
		return -1;
	// Builds the tables now, so that the first rendered block does not have to.
	Tables();
	for (int i = 0; i < count; i++)
	{
		chips.Chips[i] = CreateChip(clock, rate);
		if (!chips.Chips[i])
		{
			chips.Reset();
			return -1;
		}
	}
	chips.Count = count;
	return 0;
}

void OPLEmu_Shutdown()
{
	OPLEmu_ChipTable().Reset();
}

int OPLEmu_ChipCount()
{
	return OPLEmu_ChipTable().Count;
}

int OPLEmu_PortWrite(int chip, int port, int value)
{
	FOplChip *c = OPLEmu_ChipTable().Get(chip);
	if (!c)
		return 0;
	const uint8_t v = static_cast<uint8_t>(value);
	// The latched address persists, so repeated data writes go to the same register.
	if ((port & 1) == 0)
		c->Address = v;
	else
		WriteRegister(*c, c->Address, v);
	return c->Status >> 7;
}

void OPLEmu_Render(int chip, int32_t *buffer, int count)
{
	FOplChip *c = OPLEmu_ChipTable().Get(chip);
	if (!c || !buffer || count <= 0)
		return;
	const FOplClock start = c->Clock;
	FOplClock reached = start;
	bool ran = false;
	for (FOplChannel &ch : c->Channels)
	{
		if (!Sounding(ch))
			continue;
		reached = start;
		RenderChannel(*c, ch, reached, buffer, count);
		ran = true;
	}
	// Every channel advances its copy of the clock equally, so the last copy serves for the chip.
	// When no channel sounds, the envelope and LFO counters stand still.
	if (ran)
		c->Clock = reached;
}

std::string OPLEmu_ChipStatusText()
{
	const FOplChip *c = OPLEmu_ChipTable().Get(0);
	std::string text;
	text.reserve(OPL_CHANNELS * 3);
	for (int i = 0; i < OPL_CHANNELS; i++)
	{
		text += OPL_COLOUR_ESCAPE;
		// Without a chip 0, every channel shows as 'A'.
		text += (c && Sounding(c->Channels[i])) ? 'D' : 'A';
		text += '*';
	}
	return text;
}

void OPLEmu_Reset(int chip)
{
	if (FOplChip *c = OPLEmu_ChipTable().Get(chip))
		ResetChip(*c);
}

int OPLEmu_ReadStatus(int chip, int port)
{
	const FOplChip *c = OPLEmu_ChipTable().Get(chip);
	if (!c)
		return 0xFF;
	if (port & 1)
		return 0xFF;
	return (c->Status & (c->StatusMask | OPL_STATUS_IRQ)) | 0x06;
}
