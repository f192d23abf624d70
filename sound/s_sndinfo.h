// The sound definitions' own data that the sound table's clearing empties,
// and the loading of one sound's sample.
#pragma once

class AActor;

#include <cstdint>

// Follows aliases from the id and has the sound renderer load the sample.
void S_LoadSoundData(uint32_t id);
// Frees the list of music volumes.
void S_ClearMusicVolumes();
// Empties the player sounds, the player classes and their sound lists.
void S_ClearPlayerSounds();
// Frees the ambient-sound records.
void S_ClearAmbientSounds();
// The sound a player-sound record plays for the actor's class and gender; 0
// when there is none.
uint32_t S_ResolveActorPlayerSound(AActor *actor, uint32_t id);
// Rebuilds the sound table from every SNDINFO lump.
void S_LoadSoundDefs();
// Reads one more SNDINFO lump (a level's own) into the table.
void S_AddLevelSndInfo(int lump);
