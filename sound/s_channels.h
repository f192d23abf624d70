// The sound core's channel records and module state: one record per playing
// sound, the sound curve and the rotating replacement index. Internal to the
// sound module; tests read the records.
#pragma once

#include <cstdint>
#include <vector>

#include "core/basictypes.h"

class AActor;
struct FSoundInfo;

// Bounds of snd_channels.
constexpr int MinSoundChannels = 1;
constexpr int MaxSoundChannels = 256;
// Alias, random and player-sound links followed before a sound is given up.
constexpr int MaxSoundLinkSteps = 64;
// Length of the curve built when there is no SNDCURVE lump.
constexpr int RuleCurveLength = 1200;
// Sounds closer than this (map units) to a new one count for its near limit.
constexpr int NearLimitRange = 256;

struct FSoundChannel
{
	AActor *SourceActor = nullptr;
	// The position followed: an actor's, a caller's origin (three fixed
	// values) or OwnCopy. Both null when the record is free.
	AActor *FollowActor = nullptr;
	const fixed_t *Origin = nullptr;
	fixed_t OwnCopy[3] = {0, 0, 0};
	FSoundInfo *Sound = nullptr;
	int32_t Handle = 0;
	int32_t SoundId = -1;
	int32_t RequestedId = 0;
	int32_t ChannelNumber = 0;
	int32_t BasePriority = 0;
	float Attenuation = 0;
	float Volume = 0;
	int32_t Pitch = 128;
	int32_t Priority = 0;
	bool Looping = false;
	bool Positioned = false;
	bool ListenerHeight = false;

	bool IsBusy() const { return Sound != nullptr; }
	// The identity of the position: same-source, stop and query calls
	// compare it.
	const void *PositionKey() const
	{
		return FollowActor != nullptr ? static_cast<const void *>(FollowActor) : static_cast<const void *>(Origin);
	}
	void Where(fixed_t &x, fixed_t &y, fixed_t &z) const;
};

struct FSoundChannelState
{
	std::vector<FSoundChannel> Channels;
	std::vector<uint8_t> Curve;
	int RotationIndex = 0;
	bool EffectsPaused = false;
	bool MusicPaused = false;
	// The "dsempty" lump of the sounds namespace, -1 when there is none; kept
	// by every load of the sound definitions.
	int EmptyLump = -1;

	int CurveLength() const { return int(Curve.size()); }
};

extern FSoundChannelState SoundChannels;
