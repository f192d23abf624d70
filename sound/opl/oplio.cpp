// The OPL register interface over the emulated chips, and the voice writers
// that every interface shares: frequency, volume, pan, instrument loading and
// silencing, each a handful of register writes.
#include "sound/opl/oplio.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "sound/opl/oplemu.h"

namespace
{

// Modulator-register offsets of the nine channels of a chip; the carrier's
// register is 3 above.
constexpr uint8_t ModulatorOffsets[OPL_VOICESPERCHIP] = { 0, 1, 2, 8, 9, 10, 16, 17, 18 };
constexpr int CarrierOffset = 3;
// Voices of the second chip carry its number above bit 7.
constexpr int SecondChipRegisters = 0x100;

constexpr int ChipRegisterMask = 0xFF;
constexpr int ChipShift = 8;

constexpr uint8_t WaveformSelectOn = 0x20;
constexpr uint8_t ControlSetup = 0x40;

constexpr uint8_t FastestRates = 0xFF;
constexpr int KeyOnBit = 0x20;

// Both OPL3 output bits; the OPL2 ignores them.
constexpr uint8_t PanCentre = 0x30;
constexpr uint8_t PanLeft = 0x10;
constexpr uint8_t PanRight = 0x20;
constexpr int PanLeftBelow = -36;
constexpr int PanRightFrom = 37;

constexpr int MaxLevel = 63;
constexpr int MaxVolume = 127;

constexpr uint8_t VolumeCurve[MaxVolume + 1] = {
	0, 1, 3, 5, 6, 8, 10, 11, 13, 14, 16, 17, 19, 20, 22, 23,
	25, 26, 27, 29, 30, 32, 33, 34, 36, 37, 39, 41, 43, 45, 47, 49,
	50, 52, 54, 55, 57, 59, 60, 61, 63, 64, 66, 67, 68, 69, 71, 72,
	73, 74, 75, 76, 77, 79, 80, 81, 82, 83, 84, 84, 85, 86, 87, 88,
	89, 90, 91, 92, 92, 93, 94, 95, 96, 96, 97, 98, 99, 99, 100, 101,
	101, 102, 103, 103, 104, 105, 105, 106, 107, 107, 108, 109, 109, 110, 110, 111,
	112, 112, 113, 113, 114, 114, 115, 115, 116, 117, 117, 118, 118, 119, 119, 120,
	120, 121, 121, 122, 122, 123, 123, 123, 124, 124, 125, 125, 126, 126, 127, 127,
};

// F-numbers from 307 (the lowest note's) up by 2^(1/384) per step. The
// rounding bias of 0.6 keeps the last step of the octave (667) just below
// twice the octave's first F-number and inside the 10-bit field.
constexpr double LowestFrequency = 307.0;
constexpr double FrequencyRounding = 0.6;

std::array<uint16_t, OPL_FREQUENCIES> BuildFrequencies()
{
	std::array<uint16_t, OPL_FREQUENCIES> table{};
	for (int i = 0; i < OPL_FREQUENCIES; ++i)
		table[i] = uint16_t(std::floor(LowestFrequency * std::exp2(double(i) / OPL_OCTAVESTEPS) + FrequencyRounding));
	return table;
}

int ChannelOffset(int voice)
{
	return voice < OPL_VOICESPERCHIP ? voice : SecondChipRegisters + (voice - OPL_VOICESPERCHIP);
}

int ModulatorOffset(int voice)
{
	const int chipRegisters = voice < OPL_VOICESPERCHIP ? 0 : SecondChipRegisters;
	return chipRegisters + ModulatorOffsets[voice % OPL_VOICESPERCHIP];
}

// An output level scaled by the loudness factor: 63 is silent, so the
// scaling runs on the distance from it.
uint8_t ScaledLevel(uint8_t level, int factor)
{
	return uint8_t(MaxLevel - ((factor * (MaxLevel - (level & MaxLevel))) >> 7));
}

} // namespace

uint16_t OPL_FrequencyAt(int position)
{
	static const std::array<uint16_t, OPL_FREQUENCIES> Frequencies = BuildFrequencies();
	return Frequencies[std::clamp(position, 0, OPL_FREQUENCIES - 1)];
}

uint8_t OPL_VolumeCurve(int volume)
{
	return VolumeCurve[std::clamp(volume, 0, MaxVolume)];
}

OPLio::~OPLio() = default;

int OPLio::OpenDevice(int chips, int rate)
{
	if (OPLEmu_Init(chips, OPL_CLOCK, rate) < 0)
		return -1;
	NumVoices = chips * OPL_VOICESPERCHIP;
	for (int chip = 0; chip < chips; ++chip)
		WriteChipSetup(chip);
	SilenceVoices();
	return 0;
}

void OPLio::CloseDevice()
{
	OPLEmu_Shutdown();
	NumVoices = 0;
}

void OPLio::WriteRegister(int chip, int reg, uint8_t value)
{
	OPLEmu_PortWrite(chip, 0, reg);
	OPLEmu_PortWrite(chip, 1, value);
}

void OPLio::RenderChips(int32_t *buffer, int count)
{
	for (int chip = 0; chip * OPL_VOICESPERCHIP < NumVoices; ++chip)
		OPLEmu_Render(chip, buffer, count);
}

void OPLio::WriteChipSetup(int chip)
{
	WriteRegister(chip, OPLREG_Test, WaveformSelectOn);
	WriteRegister(chip, OPLREG_Control, ControlSetup);
	WriteRegister(chip, OPLREG_Rhythm, 0);
}

void OPLio::WriteVoiceRegister(int reg, uint8_t value)
{
	WriteRegister(reg >> ChipShift, reg & ChipRegisterMask, value);
}

void OPLio::WriteOperatorPair(int base, int voice, uint8_t modulator, uint8_t carrier)
{
	const int reg = base + ModulatorOffset(voice);
	WriteVoiceRegister(reg, modulator);
	WriteVoiceRegister(reg + CarrierOffset, carrier);
}

void OPLio::SetChannelRegister(int base, int voice, uint8_t value)
{
	WriteVoiceRegister(base + ChannelOffset(voice), value);
}

void OPLio::SetVoiceFrequency(int voice, int note, int pitch, bool keyOn)
{
	int position = std::max(note * OPL_PITCHSTEPS + pitch, 0);
	int octave = 0;
	if (position >= OPL_OCTAVESTART)
	{
		octave = std::min((position - OPL_OCTAVESTART) / OPL_OCTAVESTEPS, OPL_MAXBLOCK);
		position = (position - OPL_OCTAVESTART) % OPL_OCTAVESTEPS + OPL_OCTAVESTART;
	}
	const uint16_t frequency = OPL_FrequencyAt(position);
	SetChannelRegister(OPLREG_FrequencyLow, voice, uint8_t(frequency & 0xFF));
	SetChannelRegister(OPLREG_FrequencyHigh, voice, uint8_t((octave << 2) | (frequency >> 8) | (keyOn ? KeyOnBit : 0)));
}

void OPLio::SetVoiceVolume(int voice, const FGenMidiVoice *data, int volume)
{
	if (data == nullptr)
		return;
	const int factor = OPL_VolumeCurve(std::min(volume, MaxVolume));
	const uint8_t modulator = data->IsAdditive() ? ScaledLevel(data->ModLevel, factor) : data->ModLevel;
	const uint8_t carrier = ScaledLevel(data->CarLevel, factor);
	WriteOperatorPair(OPLREG_Level, voice, uint8_t(modulator | data->ModKeyScale), uint8_t(carrier | data->CarKeyScale));
}

void OPLio::SetVoicePan(int voice, const FGenMidiVoice *data, int pan)
{
	if (data == nullptr)
		return;
	uint8_t outputs = PanCentre;
	if (pan < PanLeftBelow)
		outputs = PanLeft;
	else if (pan >= PanRightFrom)
		outputs = PanRight;
	SetChannelRegister(OPLREG_Feedback, voice, uint8_t(data->Feedback | outputs));
}

void OPLio::LoadVoiceInstrument(int voice, const FGenMidiVoice *data)
{
	if (data == nullptr)
		return;
	// Silent first, so the new settings never sound at the old level.
	WriteOperatorPair(OPLREG_Level, voice, OPL_SILENTLEVEL, OPL_SILENTLEVEL);
	WriteOperatorPair(OPLREG_Character, voice, data->ModCharacter, data->CarCharacter);
	WriteOperatorPair(OPLREG_Attack, voice, data->ModAttack, data->CarAttack);
	WriteOperatorPair(OPLREG_Sustain, voice, data->ModSustain, data->CarSustain);
	WriteOperatorPair(OPLREG_Waveform, voice, data->ModWaveform, data->CarWaveform);
	SetChannelRegister(OPLREG_Feedback, voice, uint8_t(data->Feedback | PanCentre));
}

void OPLio::SilenceVoices()
{
	for (int voice = 0; voice < NumVoices; ++voice)
	{
		WriteOperatorPair(OPLREG_Level, voice, OPL_SILENTLEVEL, OPL_SILENTLEVEL);
		WriteOperatorPair(OPLREG_Attack, voice, FastestRates, FastestRates);
		WriteOperatorPair(OPLREG_Sustain, voice, OPL_FASTRELEASE, OPL_FASTRELEASE);
		SetChannelRegister(OPLREG_FrequencyHigh, voice, 0);
	}
}
