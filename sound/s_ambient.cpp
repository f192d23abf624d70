// The ambient-sound table and its SNDINFO command. A number outside the
// table still has its whole command read (into a record that is dropped), so
// that the tokens after it are not taken for definitions.
#include "sound/s_ambient.h"

#include <algorithm>

#include "core/m_print.h"
#include "core/sc_man.h"
#include "sound/s_sndinfo.h"

FAmbientSoundTable AmbientSounds;

namespace
{
constexpr double TicsPerSecond = 35.0;
constexpr double MaxPeriodTics = 2147483647.0;

// Seconds from the text as tics; out-of-range values clamp rather than
// overflow the conversion.
int32_t SecondsToTics(double seconds)
{
	const double tics = seconds * TicsPerSecond;
	if (!(tics > 0))
		return 0;
	if (tics >= MaxPeriodTics)
		return int32_t(MaxPeriodTics);
	return int32_t(tics);
}

int32_t RequireSeconds(FScriptScanner &sc)
{
	sc.SC_RequireFloat();
	return SecondsToTics(sc.FloatValue);
}

// The placement words; the timing word is current afterwards.
void ReadPlacement(FScriptScanner &sc, FAmbientSound &record)
{
	sc.SC_RequireString();
	if (sc.SC_TokenIs("point"))
	{
		record.Type = AMB_Point;
		record.Attenuation = 1.0f;
		if (sc.SC_TryFloat())
		{
			const float attenuation = float(sc.FloatValue);
			record.Attenuation = attenuation > 0 ? attenuation : 1.0f;
		}
		sc.SC_RequireString();
		return;
	}
	if (sc.SC_TokenIs("surround"))
	{
		record.Type = AMB_Surround;
		record.Attenuation = -1.0f;
		sc.SC_RequireString();
		return;
	}
	if (sc.SC_TokenIs("world"))
		sc.SC_RequireString();
}

void ReadTiming(FScriptScanner &sc, FAmbientSound &record)
{
	if (sc.SC_TokenIs("continuous"))
	{
		record.Type |= AMB_Continuous;
		return;
	}
	if (sc.SC_TokenIs("random"))
	{
		record.Type |= AMB_Random;
		record.PeriodMin = RequireSeconds(sc);
		record.PeriodMax = RequireSeconds(sc);
		return;
	}
	if (sc.SC_TokenIs("periodic"))
	{
		record.Type |= AMB_Periodic;
		record.PeriodMin = RequireSeconds(sc);
		return;
	}
	C_Print("Unknown ambient type (%s)\n", sc.TokenText);
}
}  // namespace

FAmbientSound *FAmbientSoundTable::Find(int number) const
{
	if (number < 0 || number >= AmbientSoundSlots)
		return nullptr;
	return Slots[size_t(number)].get();
}

void FAmbientSoundTable::Clear()
{
	for (std::unique_ptr<FAmbientSound> &slot : Slots)
		slot.reset();
}

void S_ClearAmbientSounds()
{
	AmbientSounds.Clear();
}

void S_ParseAmbientSound(FScriptScanner &sc)
{
	sc.SC_RequireNumber();
	const int number = sc.IntValue;
	FAmbientSound scratch;
	FAmbientSound *record = &scratch;
	if (number < 0 || number >= AmbientSoundSlots)
	{
		C_Print("Bad ambient index (%d)\n", number);
	}
	else
	{
		std::unique_ptr<FAmbientSound> &slot = AmbientSounds.Slots[size_t(number)];
		if (!slot)
			slot = std::make_unique<FAmbientSound>();
		record = slot.get();
	}
	*record = FAmbientSound{};
	sc.SC_RequireString();
	record->Sound = sc.TokenText;
	ReadPlacement(sc, *record);
	ReadTiming(sc, *record);
	sc.SC_RequireFloat();
	const float volume = float(sc.FloatValue);
	record->Volume = volume > 0 ? std::min(volume, 1.0f) : 0.0f;
}
