// The numbered ambient sounds SNDINFO's "$ambient" defines: 256 slots, each
// empty or holding one record that the ambient-sound things of a map name by
// their first argument. The table is emptied with the sound table.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "core/refstring.h"

class FScriptScanner;

constexpr int AmbientSoundSlots = 256;

// Bits of FAmbientSound::Type.
enum EAmbientType : uint32_t
{
	AMB_TimingMask = 3,
	AMB_Random = 1,
	AMB_Periodic = 2,
	AMB_Continuous = 3,
	AMB_Point = 4,
	AMB_Surround = 16,
};

struct FAmbientSound
{
	uint32_t Type = 0;
	int32_t PeriodMin = 0;  // tics
	int32_t PeriodMax = 0;  // tics
	float Volume = 0;       // 0.0 to 1.0
	float Attenuation = 0;  // 0 world, -1 surround, above 0 point
	FRefString Sound;
};

struct FAmbientSoundTable
{
	std::array<std::unique_ptr<FAmbientSound>, AmbientSoundSlots> Slots;

	// Null for an empty slot or a number outside the table.
	FAmbientSound *Find(int number) const;
	void Clear();
};

extern FAmbientSoundTable AmbientSounds;

// Reads one "$ambient" command, the scanner just past its keyword.
void S_ParseAmbientSound(FScriptScanner &sc);
