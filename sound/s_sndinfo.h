// The sound definitions: loading the whole sound table from the resource
// files (RFF sound descriptors, voice lumps and every SNDINFO lump), a level's
// own SNDINFO, and what SNDINFO defines besides sounds: music volumes, MIDI
// devices and the music of numbered maps.
#pragma once

class AActor;

#include <cstdint>
#include <vector>

#include "core/refstring.h"
#include "sound/namemap.h"

// MIDI device codes of "$mididevice".
enum EMidiDevice : int32_t
{
	MDEV_Default = -1,
	MDEV_Standard = 0,
	MDEV_Timidity = 1,
	MDEV_OPL = 2,
};

struct FMusicVolume
{
	FRefString MusicName;
	float Volume = 1.0f;
};

// What SNDINFO keeps for the music front end. The music volumes go with the
// sound table; the MIDI devices survive every load.
struct FSoundDefinitionData
{
	// In definition order: the latest definition of a name wins.
	std::vector<FMusicVolume> MusicVolumes;
	// Name index of a music name to its EMidiDevice (as 32 bits).
	FNameMap MidiDevices;
};

extern FSoundDefinitionData SoundDefinitions;

// Rebuilds the whole sound table from the loaded resource files.
void S_LoadSoundDefs();
// Reads one SNDINFO lump into the tables without rebuilding the hash.
void S_ReadSndInfoLump(int lump);
// A level's own SNDINFO on top of the loaded table, then the hash and the
// player classes as a load ends.
void S_AddLevelSndInfo(int lump);
// The volume factor of a music; 1.0 when SNDINFO gives none.
float S_MusicVolumeFor(const char *musicName);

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
