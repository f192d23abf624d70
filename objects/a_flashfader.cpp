// Flash faders. The play-time counter is the hub's tic counter, which a
// savegame restores, so a fade in progress carries on after a load where it
// left off. Counts are compared in 64 bits: a start tic and length from a
// savegame may sum past the 32-bit range.
#include "objects/a_flashfader.h"

#include <algorithm>
#include <cmath>

#include "core/farchive.h"
#include "core/m_misc.h"
#include "game/g_level.h"
#include "play/actors/actor.h"
#include "play/actors/p_player.h"

DEFINE_OBJECT_CLASS(DFlashFader, target)

namespace
{
float Component(float value)
{
	if (std::isnan(value))
		return 0.0f;
	return std::clamp(value, 0.0f, 1.0f);
}

FFadeBlend Limited(const FFadeBlend &blend)
{
	return {Component(blend.Red), Component(blend.Green), Component(blend.Blue), Component(blend.Alpha)};
}

int32_t TicsOfSeconds(float seconds)
{
	return std::max(SaturateToInt32(double(seconds) * FadeTicsPerSecond), 0);
}

float Mix(float from, float to, float t)
{
	return (1.0f - t) * from + t * to;
}

void WriteBlend(FPlayer &player, const FFadeBlend &blend)
{
	player.blendRed = blend.Red;
	player.blendGreen = blend.Green;
	player.blendBlue = blend.Blue;
	player.blendAlpha = blend.Alpha;
}
}  // namespace

DFlashFader::DFlashFader(float r1, float g1, float b1, float a1, float r2, float g2, float b2, float a2,
                         float seconds, AActor *who)
    : DFlashFader(FFadeBlend{r1, g1, b1, a1}, FFadeBlend{r2, g2, b2, a2}, TicsOfSeconds(seconds), who)
{
}

DFlashFader::DFlashFader(const FFadeBlend &start, const FFadeBlend &end, int32_t tics, AActor *who)
    : DThinker(STAT_FLASHFADER), Start(Limited(start)), End(Limited(end)), TotalTics(std::max(tics, 0)),
      StartTic(LevelState.HubTime), target(who)
{
}

void DFlashFader::Cancel()
{
	End.Alpha = 0.0f;
	TotalTics = ClampToInt32(int64_t(LevelState.HubTime) - StartTic);
}

void DFlashFader::SetBlend(float t) const
{
	if (target == nullptr || target->playerrecord == nullptr)
		return;
	const float f = Component(t);
	WriteBlend(*target->playerrecord, {Mix(Start.Red, End.Red, f), Mix(Start.Green, End.Green, f),
	                                   Mix(Start.Blue, End.Blue, f), Mix(Start.Alpha, End.Alpha, f)});
}

void DFlashFader::Tick()
{
	if (target == nullptr || target->playerrecord == nullptr)
	{
		Destroy();
		return;
	}
	const int64_t elapsed = int64_t(LevelState.HubTime) - StartTic;
	// A start after now (only a savegame gives one) counts as the start.
	if (TotalTics > 0 && elapsed < TotalTics)
	{
		SetBlend(float(std::max<int64_t>(elapsed, 0)) / float(TotalTics));
		return;
	}
	Destroy();
}

void DFlashFader::Destroy()
{
	if (target != nullptr && target->playerrecord != nullptr)
		WriteBlend(*target->playerrecord, End);
	Super::Destroy();
}

void DFlashFader::Serialize(FArchive &arc)
{
	Super::Serialize(arc);
	arc.SerializeInt32(TotalTics).SerializeInt32(StartTic).ArchiveObjectRef(target);
	arc.SerializeFloat(End.Alpha).SerializeFloat(End.Blue).SerializeFloat(End.Green).SerializeFloat(End.Red);
	arc.SerializeFloat(Start.Alpha).SerializeFloat(Start.Blue).SerializeFloat(Start.Green).SerializeFloat(Start.Red);
	if (arc.IsStoring())
		return;
	Start = Limited(Start);
	End = Limited(End);
	TotalTics = std::max(TotalTics, 0);
}
