// The sound channel calls of the actor-definition tests, recorded while a
// test asks for it; every volume the actions use is full.
#include "tests/actordefs/sound_seam.h"

#include <gtest/gtest.h>

// Puts a switch between the actor code and the sound system: calls to the four sound functions
// arrive in the __wrap_ functions, and the __real_ names lead on to the wrapped ones. The linker
// matches plain symbol names, so the mangled names are spelled out inside extern "C". While
// RecordSoundCalls is set, starts and stops append to SoundCalls, and queries are answered from
// LoopingSounds.
bool RecordSoundCalls = false;
std::vector<FSoundCall> SoundCalls;
std::set<std::tuple<AActor *, int, int>> LoopingSounds;

extern "C" {
void __real__Z8S_PlayIdP6AActoriifi(AActor *, int, int, float, int);
void __real__Z15S_LoopedSoundIDP6AActoriifi(AActor *, int, int, float, int);
void __real__Z16S_HaltActorSoundP6AActori(AActor *, int);
bool __real__Z21S_IsActorPlayingSoundP6AActorii(AActor *, int, int);

void __wrap__Z8S_PlayIdP6AActoriifi(AActor *actor, int flags, int id, float volume, int attenuation)
{
	if (!RecordSoundCalls)
		return __real__Z8S_PlayIdP6AActoriifi(actor, flags, id, volume, attenuation);
	EXPECT_EQ(volume, 1.0f);
	SoundCalls.push_back({"play", actor, flags, id, attenuation});
}

void __wrap__Z15S_LoopedSoundIDP6AActoriifi(AActor *actor, int flags, int id, float volume, int attenuation)
{
	if (!RecordSoundCalls)
		return __real__Z15S_LoopedSoundIDP6AActoriifi(actor, flags, id, volume, attenuation);
	EXPECT_EQ(volume, 1.0f);
	SoundCalls.push_back({"loop", actor, flags, id, attenuation});
	LoopingSounds.insert({actor, flags, id});
}

void __wrap__Z16S_HaltActorSoundP6AActori(AActor *actor, int channel)
{
	if (!RecordSoundCalls)
		return __real__Z16S_HaltActorSoundP6AActori(actor, channel);
	SoundCalls.push_back({"halt", actor, channel, 0, 0});
	// A halt carries no id, so it ends every loop on that actor's channel, whatever its id.
	std::erase_if(LoopingSounds, [&](const auto &sound) {
		return std::get<0>(sound) == actor && std::get<1>(sound) == channel;
	});
}

bool __wrap__Z21S_IsActorPlayingSoundP6AActorii(AActor *actor, int channel, int id)
{
	if (!RecordSoundCalls)
		return __real__Z21S_IsActorPlayingSoundP6AActorii(actor, channel, id);
	// Plain plays never enter the set, so they count as not playing.
	return LoopingSounds.contains({actor, channel, id});
}
}
