// An OPL register interface that records every write instead of driving
// chips, and renders a constant level so a test can count rendered samples
// in the output.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "sound/opl/oplio.h"

struct FRegisterWrite
{
	int Chip;
	int Reg;
	int Value;
	bool operator==(const FRegisterWrite &) const = default;
};

inline std::string ToString(const FRegisterWrite &w)
{
	char text[32];
	snprintf(text, sizeof(text), "%d:%02X=%02X", w.Chip, w.Reg, w.Value);
	return text;
}

class FRecordingIO : public OPLio
{
public:
	int OpenDevice(int chips, int rate) override
	{
		Opens.push_back(chips);
		if (FailOpen)
			return -1;
		NumVoices = chips * OPL_VOICESPERCHIP;
		OpenRate = rate;
		SilenceVoices();
		return 0;
	}
	void CloseDevice() override
	{
		++Closes;
		NumVoices = 0;
	}
	void WriteRegister(int chip, int reg, uint8_t value) override { Writes.push_back({ chip, reg, value }); }
	void RenderChips(int32_t *buffer, int count) override
	{
		for (int i = 0; i < count; ++i)
			buffer[i] += Level;
		Rendered += count;
	}

	// The writes to one kind of register: operator registers span 0x16 from
	// their base, channel registers 9.
	std::vector<FRegisterWrite> WritesTo(int base, int span = 0x16) const
	{
		std::vector<FRegisterWrite> found;
		for (const FRegisterWrite &w : Writes)
			if (w.Reg >= base && w.Reg < base + span)
				found.push_back(w);
		return found;
	}

	std::vector<FRegisterWrite> Writes;
	std::vector<int> Opens;
	int Closes = 0;
	int OpenRate = 0;
	int Rendered = 0;
	int32_t Level = 0;
	bool FailOpen = false;
};
