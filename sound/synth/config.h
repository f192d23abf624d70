// The synthesizer's set-up: the directories files are searched in, the
// configuration file that maps each tone bank's programs and each drum set's
// notes to patch files, and the master banks that keep those mappings until
// the synthesizer ends. Nothing here prints: every failure is a return code,
// and the callers print their own lines.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

constexpr int SynthBankCount = 128;
constexpr int SynthSlotCount = 128;

// Deeper "source" nesting than this fails, so a file that sources itself ends.
constexpr int SynthMaxSourceDepth = 50;
// Longer configuration lines go on as the next line.
constexpr size_t SynthMaxConfigLine = 1024;
// Words past these on a line are ignored.
constexpr int SynthMaxConfigWords = 10;
// Combined search names longer than this are not tried.
constexpr size_t SynthMaxPathName = 1023;
constexpr size_t SynthMaxDefaultName = 255;
constexpr const char *SynthConfigFileName = "timidity.cfg";

enum ESynthConfigResult : int
{
	SYNTHCFG_Ok = 0,
	SYNTHCFG_CannotOpen = -1,
	SYNTHCFG_Syntax = -2,
};

// A program's or drum note's configuration; -1 in a number means unset, and
// the strip fields are 0 (keep) or 1 (strip) when set.
struct FSynthTone
{
	std::string Name;
	int32_t Note = -1;
	int32_t Amp = -1;
	int32_t Pan = -1;
	int32_t StripLoop = -1;
	int32_t StripEnvelope = -1;
	int32_t StripTail = -1;

	void ClearOptions() { Note = Amp = Pan = StripLoop = StripEnvelope = StripTail = -1; }
};

using FSynthToneList = std::array<FSynthTone, SynthSlotCount>;

enum ESynthBankKind : uint8_t
{
	SYNTHBANK_Tone,
	SYNTHBANK_Drum,
};

// Everything the configuration sets up. The master banks are tone lists only:
// instruments are loaded per song, into banks of the song's own that share
// these lists.
class FSynthConfig
{
public:
	// In search order: the directory added last comes first.
	std::vector<std::string> Paths;
	std::unique_ptr<FSynthToneList> ToneBanks[SynthBankCount];
	std::unique_ptr<FSynthToneList> DrumSets[SynthBankCount];
	std::string DefaultPatch;
	int SourceDepth = 0;

	void Reset();
	FSynthToneList *Bank(ESynthBankKind kind, int number) const
	{
		return (kind == SYNTHBANK_Drum ? DrumSets : ToneBanks)[number].get();
	}
};

FSynthConfig &Synth_Config();

// Adds the directory at the front of the search path; one already there moves
// to the front instead, so starting again does not grow the path.
void Synth_AddPath(const std::string &directory);
void Synth_ClearPaths();
// The name as given, else (for a relative name) below each search directory.
FILE *Synth_OpenFile(const char *name);

ESynthConfigResult Synth_ReadConfig(const char *name);
// Tone bank 0 and drum set 0, made empty afresh.
void Synth_CreateDefaultBanks();
