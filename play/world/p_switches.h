// Switches: wall textures that change when their line is used or shot. The
// switch table lists, for every texture that acts as a switch, the states a
// press starts: the frames shown, their durations, the click, and the
// paired state that turns the switch back. It is built once at start-up from
// the switch blocks of ANIMDEFS and then from the SWITCHES lump, whose
// records replace the blocks' states for the same texture. A switch that
// animates or returns runs as a DActiveButton.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/basictypes.h"
#include "core/dthinker.h"

struct FSide;

// What a state's frame duration means: the low 16 bits are tics when the
// high 16 bits are 0; otherwise the low 16 bits are a minimum and the high
// ones the count of values a random duration may add.
constexpr uint32_t SwitchRandomShift = 16;
// A state without a pair.
constexpr uint16_t SwitchNoPair = 0xFFFF;
// The frames one state may have.
constexpr size_t SwitchMaxFrames = 128;
// How long a returning switch shows its last frame before it turns back.
constexpr int16_t SwitchReturnTics = 35;
// Button countdowns live in 16 signed bits.
constexpr int32_t SwitchMaxTics = 32767;
// The filter of a switch block that passes in every game.
constexpr uint8_t SwitchAnyGame = 0xF0;
// The flags word of the switch sounds: channel 2, heard at the listener's
// height, at a point that does not move.
constexpr int SwitchSoundChannel = 2;

// Where on the side a button shows its frames.
enum ESwitchWallPart : int32_t
{
	SWITCH_Top = 0,
	SWITCH_Middle = 1,
	SWITCH_Bottom = 2,
	SWITCH_None = 3,
};

// One state of a switch: the look one press starts.
struct FSwitchAnim
{
	int16_t fromTexture = 0;            // the texture that starts it; the sort key
	uint16_t otherIndex = SwitchNoPair; // the paired state
	uint16_t soundId = 0;               // 0: the default click
	uint8_t questFlag = 0;
	std::vector<uint32_t> frameTimes;
	std::vector<int16_t> frameTextures;  // the last one is the state's end look

	uint16_t FrameCount() const { return uint16_t(frameTextures.size()); }
};

// The switch table. Adding a state for a texture that has one already
// replaces it in place; Seal sorts by texture and renumbers the pairs, after
// which Find answers.
class FSwitchTable
{
public:
	std::vector<std::unique_ptr<FSwitchAnim>> SwitchAnims;

	// The index the state takes.
	uint16_t Add(std::unique_ptr<FSwitchAnim> state);
	void Seal();
	// The index of the state whose fromTexture is the low 16 bits of the
	// texture id, or -1 (also before the seal).
	int32_t Find(int textureId) const;
	void Reset();

	// Set by Seal: the next switch block starts a new table.
	bool Sealed = false;
};

extern FSwitchTable SwitchTable;

// The duration of frame k of the state; random ones draw twice from
// "AnimSwitch".
int32_t P_SwitchFrameDuration(const FSwitchAnim &state, size_t frame);
// Whether a game filter byte passes in the running game: the high nibbles
// name the game, the low ones the edition level the profile must reach.
bool P_SwitchFilterPasses(uint8_t filter);
// One "on" or "off" state of a switch block; null when a frame's texture is
// unknown and ignoreBadTextures is false.
class FScriptScanner;
std::unique_ptr<FSwitchAnim> P_ParseSwitchState(FScriptScanner &sc, bool ignoreBadTextures);

class DActiveButton : public DThinker
{
	DECLARE_OBJECT_CLASS(DActiveButton, DThinker)
public:
	DActiveButton() = default;

	// Values read back that do not fit the level or the switch table refuse
	// the savegame.
	void Serialize(FArchive &arc) override;
	void Tick() override;

	FSide *side = nullptr;
	ESwitchWallPart wallPart = SWITCH_None;
	uint16_t animIndex = 0;
	uint16_t frameIndex = 0;
	int16_t ticsLeft = 0;
	bool returning = false;
	// The middle of the side's line, where the clicks play; z stays 0.
	fixed_t origin[3] = {0, 0, 0};
};
