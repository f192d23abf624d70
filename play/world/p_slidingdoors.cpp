// Sliding doors: the "animatedDoor" blocks, the starter and the door thinker.
// Every wait counts down and acts on the tic after it reached 0, so a frame
// shows for frameTics + 1 tics: opening shows the base texture and then
// frames 1 to n-1, closing n-1 down to 0, and frame 0 stays once shut.
#include "play/world/p_slidingdoors.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "core/farchive.h"
#include "core/m_error.h"
#include "core/m_print.h"
#include "core/sc_man.h"
#include "maps/p_level.h"
#include "maps/r_defs.h"
#include "play/actors/actor.h"
#include "play/world/p_specials.h"
#include "play/world/p_tagiterate.h"
#include "render/r_interpolate.h"
#include "sound/s_sndseq.h"
#include "video/v_texture.h"

// Reads sliding door definitions and runs the doors. P_ParseAnimatedDoor fills SlidingDoorDefs,
// and this has to happen before EV_SlidingDoor, since a line counts as a door only when its front
// top texture has a record there. EV_SlidingDoor creates a DAnimatedDoor, whose constructor raises
// the ceiling at once; Tick then steps the middle textures through opening, waiting and closing,
// and the ceiling comes down for good only after the last closing frame. The sector's CeilingMover
// ties these together: it keeps a second door off a busy ceiling and lets a later call find the
// waiting one.
DEFINE_OBJECT_CLASS(DAnimatedDoor)

FSlidingDoorList SlidingDoorDefs;

int32_t FSlidingDoorList::Find(int32_t doorTexture) const
{
	for (size_t i = 0; i < Defs.size(); ++i)
	{
		if (Defs[i].doorTexture == doorTexture)
			return int32_t(i);
	}
	return -1;
}

namespace
{
int32_t LookUpDoorTexture(const char *name)
{
	return R_LookupTexture(name, USE_Wall, LOOKUP_AnyUseType | LOOKUP_Overrides);
}

bool IsFrameNumber(const char *text)
{
	// Empty text goes to the name lookup; a texture whose name is all digits is taken as a number
	// instead.
	if (*text == '\0')
		return false;
	for (const char *c = text; *c != '\0'; ++c)
	{
		if ((*c < '0' || *c > '9') && *c != '-')
			return false;
	}
	return true;
}

// A frame given by name, or by number n as the n-th texture from the base
// one; -1 when neither names a texture of the registry.
int32_t FrameTexture(const FScriptScanner &sc, int32_t base)
{
	if (!IsFrameNumber(sc.TokenText))
		return LookUpDoorTexture(sc.TokenText);
	// Numbers count from 1: with base 200, "1" is the base itself and "3" is texture 202.
	const int64_t id = int64_t(base) + int64_t(strtoll(sc.TokenText, nullptr, 10)) - 1;
	if (base < 0 || id < 0 || id >= TextureRegistry.Count())
		return -1;
	return int32_t(id);
}

FSide *FrontSide(const FLine *line)
{
	// The index is checked against the level's sides, so a one-sided or damaged line gives null
	// and callers test only the pointer.
	if (line == nullptr || line->SideFront < 0 || line->SideFront >= Level.Sides.Size())
		return nullptr;
	return &Level.Sides[size_t(line->SideFront)];
}

FSide *BackSide(const FLine *line)
{
	if (line == nullptr || line->SideBack < 0 || line->SideBack >= Level.Sides.Size())
		return nullptr;
	return &Level.Sides[size_t(line->SideBack)];
}

// The record index of the line's front top texture; -1 for none or for a
// line without a front side.
int32_t RecordOfLine(const FLine *line)
{
	const FSide *front = FrontSide(line);
	return front != nullptr ? SlidingDoorDefs.Find(front->TopTexture) : -1;
}

// The door height of the texture in map units, rounded to nearest. A scale
// of 0 or less counts as 1.0.
int64_t DoorHeight(int32_t texture)
{
	const FTexture *picture = texture > 0 ? R_GetTexture(texture) : nullptr;
	if (picture == nullptr)
		return SlidingDoorDefaultHeight;
	const int64_t scale = picture->ScaleY > 0 ? picture->ScaleY : FRACUNIT;
	// The height is doubled before the division so that the lowest bit holds the half for
	// rounding. Height 100 at scale 1.5 (98304) gives 133, then 66 + 1 = 67.
	const int64_t twice = (int64_t(picture->Height) << 17) / scale;
	return (twice >> 1) + (twice & 1);
}

// Keeps the low 32 bits, so a plane distance computed in 64 bits wraps around when it leaves the
// fixed_t range.
fixed_t Wrap(int64_t value)
{
	return fixed_t(uint32_t(value));
}

bool StartDoorOnTaggedSector(FSector &sector, int32_t frameTics, int32_t openWait)
{
	for (uint16_t i = 0; i < sector.LineCount; ++i)
	{
		FLine *line = sector.Lines[i];
		// The first two-sided line with a record becomes the door line; the search ends there, so
		// a sector gets one door per call.
		if (line->BackSector == nullptr || RecordOfLine(line) < 0)
			continue;
		new DAnimatedDoor(&sector, line, frameTics, openWait);
		return true;
	}
	return false;
}

// A line index of the level read back; null only when allowed.
FLine *ReadLine(FArchive &arc, bool allowNull)
{
	const uint32_t count = uint32_t(Level.Lines.Size());
	const uint32_t index = arc.ReadPackedCount();
	// The null marker is tested before the range check, which would otherwise refuse it on a level
	// with fewer lines.
	if (index == NullArrayIndex && allowNull)
		return nullptr;
	if (index >= count)
		I_RaiseError("Savegame: AnimatedDoor with line %u, the level has %u\n", index, count);
	return &Level.Lines[index];
}
}  // namespace

void P_ParseAnimatedDoor(FScriptScanner &sc)
{
	sc.SC_RequireString();
	const int32_t base = LookUpDoorTexture(sc.TokenText);
	FSlidingDoorDef def;
	def.doorTexture = base;
	// Copied now because TokenText changes with each token read, and the error after the loop
	// still needs the name.
	const std::string baseName = sc.TokenText;
	while (sc.SC_NextString())
	{
		if (sc.SC_TokenIs("opensound") || sc.SC_TokenIs("closesound"))
		{
			// The target string is picked before the next token replaces the keyword. A repeated
			// keyword overwrites the earlier sound.
			std::string &sound = sc.SC_TokenIs("opensound") ? def.openSound : def.closeSound;
			sc.SC_RequireString();
			sound = sc.TokenText;
			continue;
		}
		if (!sc.SC_TokenIs("pic"))
		{
			sc.SC_PushBack();
			break;
		}
		sc.SC_RequireString();
		const int32_t frame = FrameTexture(sc, base);
		// With an unknown base the frames are not reported: the block is still read to its end, so
		// that parsing resumes at the right token, and then dropped.
		if (base >= 0 && frame < 0)
			sc.SC_RaiseScriptError("Unknown texture %s", sc.TokenText);
		def.frames.push_back(frame);
	}
	if (base < 0)
		return;
	// A door without frames would show pictures past its list.
	if (def.frames.empty())
		sc.SC_RaiseScriptError("Sliding door %s has no frames", baseName.c_str());
	SlidingDoorDefs.Add(std::move(def));
}

DAnimatedDoor::DAnimatedDoor(FSector *target, FLine *line, int32_t tics, int32_t wait) : DMovingCeiling(target)
{
	// The jumps of a sliding door's ceiling are not smoothed.
	R_RemoveInterpolation(INTERP_CeilingHeight, target);
	animIndex = RecordOfLine(line);
	if (animIndex < 0)
	{
		C_Print("EV_SlidingDoor: Textures are not defined for sliding door!\n");
		// The lines stay null here; the first Tick sees this state and gives the ceiling back
		// through Finish.
		state = SLIDE_Finished;
		return;
	}
	// Without a second line of the same front top texture the partner stays the door line itself,
	// so later loops handle that line twice, with the same result.
	doorLine = partnerLine = line;
	const int32_t texture = FrontSide(line)->TopTexture;
	for (uint16_t i = 0; i < target->LineCount; ++i)
	{
		FLine *other = target->Lines[i];
		const FSide *front = FrontSide(other);
		if (other != line && front != nullptr && front->TopTexture == texture)
		{
			partnerLine = other;
			break;
		}
	}
	FrontSide(doorLine)->MidTexture = texture;
	FrontSide(partnerLine)->MidTexture = texture;

	frameTics = std::max(tics, 0);
	openWait = std::max(wait, 0);
	ticsLeft = frameTics;
	frameIndex = 0;
	state = SLIDE_Opening;
	SetBlocking(true);
	// Saved before the jump, because closing returns the plane to exactly this distance.
	closedDist = target->CeilingPlane.D;
	// With C at -65536 and a door 128 units high, rise is -8388608, so the target lies 8388608
	// above closedDist. The jump speed, 2048 units in fixed point, covers that in one call.
	const int64_t rise = int64_t(target->CeilingPlane.C) * DoorHeight(texture);
	MoveSectorPlane(SlidingDoorJumpSpeed, Wrap(int64_t(closedDist) - rise), -1, MOVE_Ceiling, MOVE_Up);
	StartSequence(Record()->openSound);
}

// Looks the record up anew on each call, since adding to the list can move its storage. Null when
// the index lies outside the list.
const FSlidingDoorDef *DAnimatedDoor::Record() const
{
	if (animIndex < 0 || animIndex >= SlidingDoorDefs.Size())
		return nullptr;
	return &SlidingDoorDefs[animIndex];
}

void DAnimatedDoor::ShowFrame(int32_t index)
{
	// An index outside the record leaves the textures as they are. A valid one goes to both sides
	// of both lines, unlike the base texture, which the constructor puts on the fronts only.
	const FSlidingDoorDef *record = Record();
	if (record == nullptr || index < 0 || index >= record->FrameCount())
		return;
	const int32_t picture = record->frames[size_t(index)];
	for (const FLine *line : {doorLine, partnerLine})
	{
		for (FSide *side : {FrontSide(line), BackSide(line)})
		{
			if (side != nullptr)
				side->MidTexture = picture;
		}
	}
}

void DAnimatedDoor::SetBlocking(bool on)
{
	for (FLine *line : {doorLine, partnerLine})
	{
		if (line == nullptr)
			continue;
		if (on)
			line->Flags |= LF_Blocking;
		else
			line->Flags &= ~LF_Blocking;
	}
}

void DAnimatedDoor::StartSequence(const std::string &name)
{
	if (!name.empty())
		SN_StartSectorSequenceNamed(sector, name.c_str(), SlidingDoorSequenceChoice);
}

void DAnimatedDoor::Tick()
{
	switch (state)
	{
	case SLIDE_Opening: TickOpening(); return;
	case SLIDE_WaitingOpen: TickWaiting(); return;
	case SLIDE_Closing: TickClosing(); return;
	case SLIDE_Finished: Finish(); return;
	}
	// Reached only with a state value outside the enum; the door then ends instead of holding the
	// ceiling.
	Finish();
}

// With 4 frames and frameTics 3, a step comes every 4 tics and the lines stop blocking on the
// 16th. frameIndex is then 4, one past the last frame, which is where closing starts from.
void DAnimatedDoor::TickOpening()
{
	if (ticsLeft-- > 0)
		return;
	const FSlidingDoorDef *record = Record();
	++frameIndex;
	if (record == nullptr || frameIndex >= record->FrameCount())
	{
		SetBlocking(false);
		// No wait means no closing: the door ends with its ceiling up and its last frame showing.
		if (openWait == 0)
		{
			Finish();
			return;
		}
		state = SLIDE_WaitingOpen;
		ticsLeft = openWait;
		return;
	}
	ticsLeft = frameTics;
	ShowFrame(frameIndex);
}

void DAnimatedDoor::TickWaiting()
{
	if (ticsLeft-- > 0)
		return;
	// A blocked door tries again only after another full wait.
	if (!TryStartClosing(0))
		ticsLeft = openWait;
}

void DAnimatedDoor::TickClosing()
{
	if (ticsLeft-- > 0)
		return;
	// Stepping down from the frame count shows the last frame first. With 4 frames and frameTics
	// 3, frame 0 appears on the 16th tic and the ceiling drops on the 20th.
	--frameIndex;
	if (frameIndex < 0)
	{
		MoveSectorPlane(SlidingDoorJumpSpeed, closedDist, -1, MOVE_Ceiling, MOVE_Down);
		Finish();
		return;
	}
	ticsLeft = frameTics;
	ShowFrame(frameIndex);
}

bool DAnimatedDoor::TryStartClosing(int32_t crush)
{
	if (sector == nullptr || sector->TouchingThings != nullptr)
		return false;
	// The test move and the move back leave the plane and its texture
	// height exactly as they were.
	const fixed_t openDist = sector->CeilingPlane.D;
	const fixed_t openTexZ = sector->CeilingTexZ;
	// Tries the whole drop within this call, so that an obstacle is known before the door commits
	// to closing.
	const EMoveResult tried = MoveSectorPlane(SlidingDoorJumpSpeed, closedDist, crush, MOVE_Ceiling, MOVE_Down);
	MoveSectorPlane(SlidingDoorJumpSpeed, openDist, -1, MOVE_Ceiling, MOVE_Up);
	sector->CeilingPlane.D = openDist;
	sector->CeilingTexZ = openTexZ;
	if (tried == MoveCrushed)
		return false;
	// The lines block again from the first closing tic, while the ceiling is still up; nothing
	// clears this when the door has shut.
	SetBlocking(true);
	if (const FSlidingDoorDef *record = Record())
		StartSequence(record->closeSound);
	ticsLeft = frameTics;
	state = SLIDE_Closing;
	return true;
}

void DAnimatedDoor::Finish()
{
	// Cleared only if it still points to this door, so another mover's claim survives, and before
	// Destroy, so the sector keeps no pointer to an ended door.
	if (sector != nullptr && sector->CeilingMover == this)
		sector->CeilingMover = nullptr;
	Destroy();
}

void DAnimatedDoor::Serialize(FArchive &arc)
{
	Super::Serialize(arc);
	const uint32_t lineCount = uint32_t(Level.Lines.Size());
	if (arc.IsStoring())
	{
		arc.SerializeArrayPointer(Level.Lines.data(), doorLine, lineCount);
		arc.SerializeArrayPointer(Level.Lines.data(), partnerLine, lineCount);
	}
	else
	{
		// A door that found no record has no lines.
		doorLine = ReadLine(arc, true);
		partnerLine = ReadLine(arc, true);
	}
	// The state travels as a plain integer, so that a loaded value can be range-checked before it
	// becomes the enum.
	int32_t stateValue = state;
	arc.SerializeInt32(frameIndex).SerializeInt32(ticsLeft).SerializeInt32(closedDist).SerializeInt32(stateValue);
	arc.SerializeInt32(frameTics).SerializeInt32(openWait);
	const FSlidingDoorDef *record = Record();
	if (arc.IsStoring())
	{
		R_SaveTextureRef(arc, state != SLIDE_Finished && record != nullptr ? record->doorTexture : 0);
		return;
	}
	// Read before any state is handled, because saving writes a reference for a finished door too.
	const int32_t texture = R_LoadTextureRef(arc);
	if (stateValue < SLIDE_Opening || stateValue > SLIDE_Finished)
		I_RaiseError("Savegame: AnimatedDoor with state %d\n", stateValue);
	state = ESlidingDoorState(stateValue);
	if (state == SLIDE_Finished)
	{
		animIndex = -1;
		return;
	}
	if (doorLine == nullptr || partnerLine == nullptr)
		I_RaiseError("Savegame: AnimatedDoor without its lines\n");
	if (SlidingDoorDefs.Size() == 0)
		I_RaiseError("Savegame: AnimatedDoor, but no sliding door is defined\n");
	if (ticsLeft < 0 || frameTics < 0 || openWait < 0)
		I_RaiseError("Savegame: AnimatedDoor with tics %d, %d, %d\n", ticsLeft, frameTics, openWait);
	// A texture without a record falls back to record 0, which is why an empty list is refused
	// above.
	animIndex = std::max(SlidingDoorDefs.Find(texture), 0);
	// The frame count itself is allowed: a waiting door with 4 frames is saved with frameIndex 4.
	if (frameIndex < 0 || frameIndex > SlidingDoorDefs[animIndex].FrameCount())
		I_RaiseError("Savegame: AnimatedDoor with frame %d of %d\n", frameIndex,
			SlidingDoorDefs[animIndex].FrameCount());
}

bool EV_SlidingDoor(FLine *line, AActor *activator, int32_t tag, int32_t frameTics, int32_t openWait)
{
	if (tag != 0)
	{
		bool started = false;
		for (int32_t index = P_NextSectorWithTag(tag, -1); index >= 0; index = P_NextSectorWithTag(tag, index))
		{
			FSector &sector = Level.Sectors[size_t(index)];
			if (sector.CeilingMover != nullptr || sector.LineCount == 0)
				continue;
			// The |= evaluates its right side even once started is true, so later sectors still
			// get their doors.
			started |= StartDoorOnTaggedSector(sector, frameTics, openWait);
		}
		return started;
	}
	if (line == nullptr || line->BackSector == nullptr || FrontSide(line) == nullptr)
		return false;
	FSector *sector = line->BackSector;
	if (sector->CeilingMover == nullptr)
	{
		// Tested before the door is made, so the constructor does not claim a ceiling for a line
		// without a record.
		if (RecordOfLine(line) < 0)
			return false;
		new DAnimatedDoor(sector, line, frameTics, openWait);
		return true;
	}
	DSectorEffect *mover = sector->CeilingMover;
	// The exact class match is what makes the cast below valid; other ceiling movers are left
	// alone.
	if (mover->FetchClass() != &DAnimatedDoor::StaticClass)
		return false;
	DAnimatedDoor *door = static_cast<DAnimatedDoor *>(mover);
	// A door that is opening or already closing ignores the call, as does a waiting one used by
	// anything but a player.
	if (door->state != SLIDE_WaitingOpen || activator == nullptr || activator->playerrecord == nullptr)
		return false;
	return door->TryStartClosing(0);
}
