// Sound effects: start-up, the per-frame channel update, pausing, and sounds
// played without an origin in the world.
#pragma once

#include "core/basictypes.h"

class AActor;

// Attenuation codes of the by-name and by-id calls: 0 none (full volume, no
// separation), 1 and 2 and any other value normal, 3 steep, 4 surround.
constexpr int ATTN_NONE = 0;
constexpr int ATTN_NORM = 1;
constexpr int ATTN_IDLE = 2;
constexpr int ATTN_STATIC = 3;
constexpr int ATTN_SURROUND = 4;

// The flags word of every play call: the channel number in bits 0-2 (0
// chooses a free one), then these.
enum ESoundPlayFlags : int
{
	SNDF_CHANNEL_MASK = 7,
	SNDF_LISTENER_HEIGHT = 8,  // a positioned voice takes the listener's height
	SNDF_FIXED_POSITION = 16,  // stays at its start point; no same-source or near-limit checks
	SNDF_PICKUP = 32,          // silent for all but the source under compat_silentpickup
	SNDF_UNPAUSABLE = 64,      // plays on while effects are paused
};

// The by-name calls. A null name or an actor in a silent sector plays
// nothing; an unknown name prints a developer line.
void S_PlayNamed(AActor *actor, int flags, const char *name, float volume, int attenuation);
void S_PlayNamedLooping(AActor *actor, int flags, const char *name, float volume, int attenuation);
void S_NamedSoundAtOrigin(const fixed_t *origin, int flags, const char *name, float volume, int attenuation);
void S_NamedSoundAtPoint(fixed_t x, fixed_t y, int flags, const char *name, float volume, int attenuation);
void S_PlayNamedCore(AActor *actor, const fixed_t *origin, int flags, const char *name, float volume,
	float attenuation, bool looping);

// The by-id calls. Ids outside the table play nothing.
void S_PlayId(AActor *actor, int flags, int id, float volume, int attenuation);
void S_LoopedSoundID(AActor *actor, int flags, int id, float volume, int attenuation);
void S_LocalSoundID(int flags, int id, float volume, int attenuation);
// origin: three fixed values (x, y, z) that may move while the sound plays.
void S_SoundAtOrigin(const fixed_t *origin, int flags, int id, float volume, int attenuation);
void S_LoopedSoundAtOrigin(const fixed_t *origin, int flags, int id, float volume, int attenuation);
void S_SoundAtPosition(fixed_t x, fixed_t y, fixed_t z, int flags, int id, float volume, int attenuation);

// The one path that starts sounds. position: three fixed values or null;
// actor: the source or null.
void S_PlaySoundCore(const fixed_t *position, AActor *actor, int flags, int id, float volume, float attenuation,
	bool looping);

// Stops the actor's sounds on that channel (any channel under
// compat_soundslots).
void S_HaltActorSound(AActor *actor, int channel);
// The same for an origin; a null origin stops the sounds that follow
// nothing.
void S_HaltOriginSound(const fixed_t *origin, int channel);
// Stops every sequence, then every channel.
void S_HaltAllChannels();

// Whether the actor's first record on that channel (any for 0) plays the id;
// -1 (or a random sound) matches any sound.
bool S_IsActorPlayingSound(AActor *actor, int channel, int id);
bool S_OriginHasSound(const fixed_t *origin, int requestedId);
bool S_ActorHasSound(AActor *actor, int requestedId);

// Frees the channel records and the curve; the exit function "S_Shutdown".
void S_Shutdown();

// Starts the sound subsystem; its shut-down runs as an exit function.
void S_Init();
// Loads the sound definitions, sequences and environment tables.
void S_InitData();

// Updates every playing channel for the listener; once per frame, with the
// audio lock held by the caller.
void S_RefreshChannels(AActor *listener);

// Pauses sound effects, and music too unless keepMusic is set.
void S_PauseAudio(bool keepMusic);
void S_ResumeAudio();

// The actor goes away: its looping sounds stop and the others carry on from
// its last position, with no actor to follow.
void S_ReleaseActorSounds(AActor *actor);
// The same with a successor that takes the actor's sounds over.
void S_ReleaseActorSounds(AActor *actor, AActor *successor);

// Plays a named sound that has no position in the world.
void S_LocalSound(int flags, const char *name, float volume, int attenuation);

// Stops every sound and starts the current level's music, or none when the
// level names no music.
void S_LevelSoundSetup();
