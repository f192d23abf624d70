// Sound effects: start-up, the per-frame channel update, pausing, and sounds
// played without an origin in the world.
#pragma once

class AActor;

// Attenuation codes for sounds played without an origin.
constexpr int ATTN_NONE = 0;
constexpr int ATTN_NORM = 1;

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

// The actor goes away: its playing sounds carry on from its last position,
// with no actor to follow.
void S_ReleaseActorSounds(AActor *actor);

// Plays a named sound that has no position in the world.
void S_LocalSound(int channel, const char *name, float volume, int attenuation);

// Stops every sound and starts the current level's music, or none when the
// level names no music.
void S_LevelSoundSetup();
