// Reverb environments: the built-in presets and those SNDEAX defines, which
// sound zones of a map point at.
#pragma once

class FArchive;
struct FReverbEnvironment;

// The built-in record of an environment number 0-25 (0 is "Off"); null
// outside that range.
FReverbEnvironment *S_PresetEnvironment(int environment);
// The record with that id, or null.
FReverbEnvironment *S_FindEnvironment(int id);
// An environment pointer in an archive, by its 16-bit id (0 for none).
void S_SerializeEnvironment(FArchive &arc, FReverbEnvironment *&environment);
// Reads the SNDEAX environments.
void S_ReadSndEax();
