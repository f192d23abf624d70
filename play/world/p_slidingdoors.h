// Sliding doors: a door whose ceiling jumps open or shut at once while the
// middle textures of its two faces step through a list of frames, the lines
// blocking until the last frame is shown. Each kind is an "animatedDoor"
// block of ANIMDEFS, kept in SlidingDoorDefs for the whole program; each
// running door is a DAnimatedDoor holding its sector's ceiling.
//
// Outside input: the blocks come from ANIMDEFS text, the doors from
// savegames. A block without a frame is refused; a restored door must name
// lines of the level, a state, a frame of its record and a wait that counts
// down, since its ticks index all of them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "play/world/dsectoreffect.h"

class AActor;
class FScriptScanner;
struct FLine;

// One "animatedDoor" block.
struct FSlidingDoorDef
{
	int32_t doorTexture = 0;  // the front top texture of a door line
	std::vector<int32_t> frames;
	std::string openSound;   // empty for none
	std::string closeSound;  // empty for none

	int32_t FrameCount() const { return int32_t(frames.size()); }
};

// The records in the order their blocks were read. A second block for the
// same base texture adds a record that the search never reaches.
class FSlidingDoorList
{
public:
	void Add(FSlidingDoorDef def) { Defs.push_back(std::move(def)); }
	// Index of the first record of the texture, or -1.
	int32_t Find(int32_t doorTexture) const;
	int32_t Size() const { return int32_t(Defs.size()); }
	const FSlidingDoorDef &operator[](int32_t index) const { return Defs[size_t(index)]; }
	void Reset() { Defs.clear(); }

private:
	std::vector<FSlidingDoorDef> Defs;
};

extern FSlidingDoorList SlidingDoorDefs;

// The ceiling jumps a whole door height in one step.
constexpr fixed_t SlidingDoorJumpSpeed = 0x8000000;
// The height of a door whose texture is not a picture.
constexpr int32_t SlidingDoorDefaultHeight = 64;
// The variant of the door's sequences that the doors start.
constexpr int SlidingDoorSequenceChoice = 1;

enum ESlidingDoorState : int32_t
{
	SLIDE_Opening = 0,
	SLIDE_WaitingOpen = 1,
	SLIDE_Closing = 2,
	SLIDE_Finished = 3,  // found no record: ends on its first tic
};

class DAnimatedDoor : public DMovingCeiling
{
	DECLARE_OBJECT_CLASS(DAnimatedDoor, DMovingCeiling)
public:
	// The form a savegame reads into.
	DAnimatedDoor() = default;
	// Claims the sector's ceiling, shows the base texture on both faces and
	// opens the ceiling at once. Negative tics count as 0; openWait 0 keeps
	// the door open for good.
	DAnimatedDoor(FSector *sector, FLine *line, int32_t frameTics, int32_t openWait);

	// The door's record goes by its base texture, so that a list read in
	// another order still finds it; values read back outside their ranges
	// refuse the savegame.
	void Serialize(FArchive &arc) override;
	void Tick() override;

	// Starts closing unless something stands in the sector or would be
	// crushed; the ceiling stays where it is until the last frame.
	bool TryStartClosing(int32_t crush);

	FLine *doorLine = nullptr;
	FLine *partnerLine = nullptr;
	int32_t frameIndex = 0;
	int32_t animIndex = -1;
	int32_t ticsLeft = 0;
	fixed_t closedDist = 0;
	ESlidingDoorState state = SLIDE_Finished;
	int32_t frameTics = 0;
	int32_t openWait = 0;

private:
	const FSlidingDoorDef *Record() const;
	void ShowFrame(int32_t index);
	void SetBlocking(bool on);
	void StartSequence(const std::string &name);
	void TickOpening();
	void TickWaiting();
	void TickClosing();
	// Frees the ceiling and ends the door.
	void Finish();
};

// Starts the sliding doors of the tagged sectors whose ceilings are free, or
// with tag 0 the door behind the line, or has a player close the waiting
// door behind it. True when a door started or began to close.
bool EV_SlidingDoor(FLine *line, AActor *activator, int32_t tag, int32_t frameTics, int32_t openWait);
