// Reverb environments: the 27 built-in presets and those SNDEAX lumps define,
// each a named set of reverb properties with a 16-bit id. Sound zones of a map
// point at one each; the SDL renderer applies no reverb, so the records are
// data for zones, savegames and scripts.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class FArchive;

// The reverb property set, in the order of the SNDEAX keys.
struct FReverbProperties
{
	uint32_t Environment = 0;
	float EnvironmentSize = 0;
	float EnvironmentDiffusion = 0;
	int32_t Room = 0;
	int32_t RoomHF = 0;
	int32_t RoomLF = 0;
	float DecayTime = 0;
	float DecayHFRatio = 0;
	float DecayLFRatio = 0;
	int32_t Reflections = 0;
	float ReflectionsDelay = 0;
	float ReflectionsPan[3] = {};
	int32_t Reverb = 0;
	float ReverbDelay = 0;
	float ReverbPan[3] = {};
	float EchoTime = 0;
	float EchoDepth = 0;
	float ModulationTime = 0;
	float ModulationDepth = 0;
	float AirAbsorptionHF = 0;
	float HFReference = 0;
	float LFReference = 0;
	float RoomRolloffFactor = 0;
	float Diffusion = 0;
	float Density = 0;
	uint32_t Flags = 0;  // EReverbFlag bits
};

enum EReverbFlag : uint32_t
{
	REVERBF_DecayTimeScale = 1u << 0,
	REVERBF_ReflectionsScale = 1u << 1,
	REVERBF_ReflectionsDelayScale = 1u << 2,
	REVERBF_ReverbScale = 1u << 3,
	REVERBF_ReverbDelayScale = 1u << 4,
	REVERBF_DecayHFLimit = 1u << 5,
	REVERBF_EchoTimeScale = 1u << 6,
	REVERBF_ModulationTimeScale = 1u << 7,
};

struct FReverbEnvironment
{
	std::string Name;
	uint16_t Id = 0;
	uint8_t Builtin = 0;  // 1 for the records that exist from program start
	FReverbProperties Properties;
};

// The environments in ascending id order. The built-in records are never
// freed; the loaded ones belong to Loaded until the next reset.
struct FReverbEnvironments
{
	FReverbEnvironments();
	// Back to the built-in records only.
	void Reset();

	std::vector<FReverbEnvironment *> List;
	std::vector<std::unique_ptr<FReverbEnvironment>> Loaded;
};

extern FReverbEnvironments ReverbEnvironments;

// Environment numbers 0 to ReverbPresetCount - 1 have a preset.
constexpr int ReverbPresetCount = 26;

// The built-in record of an environment number 0-25 (0 is "Off"); null
// outside that range.
FReverbEnvironment *S_PresetEnvironment(int environment);
// The record with that id, or null.
FReverbEnvironment *S_FindEnvironment(int id);
// The first record whose name equals this one case-insensitively, or null.
FReverbEnvironment *S_FindEnvironmentByName(const char *name);
// Inserts by id; a built-in record of the same id stays and the new one is
// discarded, a loaded one is replaced. Returns the record that has the id.
FReverbEnvironment *S_AddEnvironment(std::unique_ptr<FReverbEnvironment> environment);
// An environment pointer in an archive, by its 16-bit id (0 for none).
void S_SerializeEnvironment(FArchive &arc, FReverbEnvironment *&environment);
// Reads every SNDEAX lump; a script error ends the reading and leaves the
// records already added.
void S_ReadSndEax();
// Frees every loaded record.
void S_UnloadSndEax();
