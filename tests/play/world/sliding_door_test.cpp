// Sliding doors: the "animatedDoor" blocks and their refusals; doors started
// by tag and by line, their frames and timing, the wait while something
// stands in the door, the door height from its texture, a door without a
// record, and doors in savegames.
#include "play/world/p_slidingdoors.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/dthinker.h"
#include "core/sc_man.h"
#include "maps/p_level.h"
#include "play/actors/p_player.h"
#include "play/world/p_doors.h"
#include "play/world/p_specials.h"
#include "render/r_interpolate.h"
#include "tests/core/error_support.h"
#include "tests/play/world/mover_rooms.h"
#include "tests/play/world/sequence_recorders.h"
#include "tests/support/capture.h"
#include "tests/support/testtexture.h"
#include "video/v_picture.h"
#include "video/v_texture.h"

// A door class made from the sliding door: the second use by line is for
// the sliding door itself only, not for its kin.
class DKinOfSlidingDoor : public DAnimatedDoor
{
	DECLARE_OBJECT_CLASS(DKinOfSlidingDoor, DAnimatedDoor)
public:
	DKinOfSlidingDoor() = default;
	DKinOfSlidingDoor(FSector *sector, FLine *line) : DAnimatedDoor(sector, line, 1, 100) {}
};
DEFINE_OBJECT_CLASS(DKinOfSlidingDoor)

namespace
{
constexpr int DoorPictureHeight = 72;

int AddWallTexture(const char *name, int height = DoorPictureHeight, fixed_t scaleY = FRACUNIT)
{
	FTestTexture *texture = new FTestTexture(8, height);
	std::memset(texture->Name, 0, sizeof(texture->Name));
	std::memcpy(texture->Name, name, std::min<size_t>(std::strlen(name), 8));
	texture->UseType = USE_Wall;
	texture->ScaleY = scaleY;
	return TextureRegistry.Add(texture);
}

std::string NameOf(int id)
{
	const FTexture *texture = R_GetTexture(id);
	return texture != nullptr ? std::string(texture->Name) : "#" + std::to_string(id);
}

// Reads the blocks of the text as ANIMDEFS hands them over; what is left
// after the last block is returned ("" at the end of the text).
std::string ReadBlocks(const std::string &text)
{
	FScriptScanner sc;
	sc.SC_OpenFromMemory("ANIMDEFS", text.data(), text.size());
	while (sc.SC_NextString())
	{
		if (!sc.SC_TokenIs("animatedDoor"))
			return sc.TokenText;
		P_ParseAnimatedDoor(sc);
	}
	return "";
}

// Every record: base, frames, sounds.
std::string DescribeDefs()
{
	std::string text;
	for (int32_t i = 0; i < SlidingDoorDefs.Size(); ++i)
	{
		const FSlidingDoorDef &def = SlidingDoorDefs[i];
		text += (text.empty() ? "" : "; ") + NameOf(def.doorTexture) + ":";
		for (int32_t frame : def.frames)
			text += " " + NameOf(frame);
		if (!def.openSound.empty())
			text += " open " + def.openSound;
		if (!def.closeSound.empty())
			text += " close " + def.closeSound;
	}
	return text;
}

// The textures of the tests, in this order: the door's base SLDOOR and its
// four frames SLDF0..SLDF3, then OTHER (a second kind of door).
struct FDoorTextures
{
	explicit FDoorTextures(FScopedState &state)
	{
		state.Hold(SlidingDoorDefs);
		state.OnExit([] { V_ClearTextureRegistry(); });
		V_ClearTextureRegistry();
		Base = AddWallTexture("SLDOOR");
		for (const char *name : {"SLDF0", "SLDF1", "SLDF2", "SLDF3"})
			AddWallTexture(name);
		Other = AddWallTexture("OTHER");
	}
	int Base, Other;
};

const char *const DoorBlock = "animatedDoor SLDOOR opensound DoorOpen closesound DoorClose "
                              "pic SLDF0 pic SLDF1 pic SLDF2 pic SLDF3";

const char *StateName(ESlidingDoorState state)
{
	switch (state)
	{
	case SLIDE_Opening: return "opening";
	case SLIDE_WaitingOpen: return "waiting";
	case SLIDE_Closing: return "closing";
	case SLIDE_Finished: return "finished";
	}
	return "?";
}

// The two faces of the door sector: the west room's and the east room's.
FLine &WestFace()
{
	return FLevelFixture::LineBetween(256, 96, 256, 160);
}
FLine &EastFace()
{
	return FLevelFixture::LineBetween(288, 96, 288, 160);
}

FSide &Front(const FLine &line)
{
	return Level.Sides[size_t(line.SideFront)];
}

// The door rooms with both faces carrying the door's base texture, the
// door's block read.
struct FSlidingDoorLevel
{
	FSlidingDoorLevel() : Rooms(DoorRoomsMap()), Textures(Rooms.State)
	{
		ReadBlocks(DoorBlock);
		for (FLine *face : {&WestFace(), &EastFace()})
			Front(*face).TopTexture = Textures.Base;
	}
	FSector &Door() { return Rooms.Sector(DoorSector); }
	DAnimatedDoor *Running() { return static_cast<DAnimatedDoor *>(Door().CeilingMover); }

	FMoverLevel Rooms;
	FDoorTextures Textures;
};

// State, the west face's middle texture, and "B" while the faces block.
std::string DescribeSlide(DSectorEffect *mover)
{
	const DAnimatedDoor *door = static_cast<DAnimatedDoor *>(mover);
	std::string text = std::string(StateName(door->state)) + " " + NameOf(Front(WestFace()).MidTexture);
	if ((WestFace().Flags & LF_Blocking) != 0 && (EastFace().Flags & LF_Blocking) != 0)
		text += " B";
	return text;
}

std::string Describe(const std::vector<FSequenceCall> &calls)
{
	std::string text;
	for (const FSequenceCall &call : calls)
		text += (text.empty() ? "" : ", ") + call.Name + " " + std::to_string(call.Mode);
	return text;
}
}  // namespace

TEST(SlidingDoorBlocks, RecordsAndRefusals)
{
	struct Case
	{
		const char *Name;
		std::string Text;
		const char *Want;  // the records, or a part of the error raised
	} const cases[] = {
		{"four frames and sounds", DoorBlock, "SLDOOR: SLDF0 SLDF1 SLDF2 SLDF3 open DoorOpen close DoorClose"},
		{"keywords in any case, the later sound wins",
			"animatedDoor SLDOOR OpenSound a PIC SLDF1 opensound b CLOSESOUND c", "SLDOOR: SLDF1 open b close c"},
		{"numbered frames count from the base", "animatedDoor SLDOOR pic 2 pic 5 pic 1", "SLDOOR: SLDF0 SLDF3 SLDOOR"},
		{"a number past the registry", "animatedDoor SLDOOR pic 99", "Unknown texture 99"},
		{"a number before the registry", "animatedDoor SLDOOR pic -9", "Unknown texture -9"},
		{"an unknown frame", "animatedDoor SLDOOR pic SLDF1 pic NOSUCH", "Unknown texture NOSUCH"},
		{"a frame name is never a format", "animatedDoor SLDOOR pic %s%n", "Unknown texture %s%n"},
		{"an unknown base drops its block, frames and all", "animatedDoor NOSUCH pic NOSUCH2 pic 3 opensound x", ""},
		{"no frame", "animatedDoor SLDOOR\nopensound a", "Sliding door SLDOOR has no frames"},
		{"a missing operand", "animatedDoor SLDOOR pic", "Missing string"},
		{"a second block of a base", std::string(DoorBlock) + " animatedDoor SLDOOR pic SLDF2",
			"SLDOOR: SLDF0 SLDF1 SLDF2 SLDF3 open DoorOpen close DoorClose; SLDOOR: SLDF2"},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.Name);
		FScopedState state;
		FDoorTextures textures(state);
		const std::string raised = RaisedMessage([&c] { ReadBlocks(c.Text); });
		if (raised == "(nothing raised)")
			EXPECT_EQ(DescribeDefs(), c.Want);
		else
			EXPECT_NE(raised.find(c.Want), std::string::npos) << raised;
	}
}

// The block has no braces: it ends at the first word that is not its own,
// which is left for the caller; the search finds the first record only.
TEST(SlidingDoorBlocks, EndAtAForeignWordAndFindTheFirstRecord)
{
	FScopedState state;
	FDoorTextures textures(state);
	EXPECT_EQ(ReadBlocks("animatedDoor OTHER pic SLDF1 animatedDoor SLDOOR pic SLDF2 texture SLDF0"), "texture");
	ReadBlocks("animatedDoor OTHER pic SLDF3");
	EXPECT_EQ(SlidingDoorDefs.Size(), 3);
	EXPECT_EQ(SlidingDoorDefs.Find(textures.Other), 0);
	EXPECT_EQ(SlidingDoorDefs.Find(textures.Base), 1);
	EXPECT_EQ(SlidingDoorDefs.Find(textures.Base + 1), -1);
}

// Each frame shows frameTics + 1 tics: the base texture, frames 1 to 3 while
// opening, 3 down to 0 while closing (the last frame of the opening shows on
// into the closing); frame 0 stays. The ceiling jumps open
// at the start and shut at the end.
TEST(SlidingDoorMotion, FramesAndWaitsRunTheirCourse)
{
	struct Case
	{
		int32_t FrameTics, OpenWait;
		const char *Motion;
		double EndCeiling;
		const char *Sequences;
	} const cases[] = {
		{3, 10,
			"opening SLDOOR B x4, opening SLDF1 B x4, opening SLDF2 B x4, opening SLDF3 B x4, waiting SLDF3 x11, "
			"closing SLDF3 B x8, closing SLDF2 B x4, closing SLDF1 B x4, closing SLDF0 B x4, done",
			0, "DoorOpen 1, DoorClose 1"},
		// Open for good: the ceiling stays up and the lines let things pass.
		{3, 0, "opening SLDOOR B x4, opening SLDF1 B x4, opening SLDF2 B x4, opening SLDF3 B x4, done",
			DoorPictureHeight, "DoorOpen 1"},
		// Negative waits count as 0.
		{-5, -1, "opening SLDOOR B x1, opening SLDF1 B x1, opening SLDF2 B x1, opening SLDF3 B x1, done",
			DoorPictureHeight, "DoorOpen 1"},
		{0, 2,
			"opening SLDOOR B x1, opening SLDF1 B x1, opening SLDF2 B x1, opening SLDF3 B x1, waiting SLDF3 x3, "
			"closing SLDF3 B x2, closing SLDF2 B x1, closing SLDF1 B x1, closing SLDF0 B x1, done",
			0, "DoorOpen 1, DoorClose 1"},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE("frameTics " + std::to_string(c.FrameTics) + " openWait " + std::to_string(c.OpenWait));
		FSlidingDoorLevel level;
		FSequenceRecordingScope recording;
		const int before = R_InterpolationCount();
		ASSERT_TRUE(EV_SlidingDoor(nullptr, nullptr, DoorTag, c.FrameTics, c.OpenWait));
		EXPECT_EQ(R_InterpolationCount(), before) << "the jumps are never smoothed";
		EXPECT_DOUBLE_EQ(CeilingAt(level.Door()), DoorPictureHeight);
		EXPECT_EQ(NameOf(Front(EastFace()).MidTexture), "SLDOOR");
		EXPECT_EQ(RunAndDescribe(level.Door(), true, 200, DescribeSlide), c.Motion);
		EXPECT_DOUBLE_EQ(CeilingAt(level.Door()), c.EndCeiling);
		EXPECT_EQ(Describe(SequenceRecorder.Calls), c.Sequences);
		// Both sides of both faces show the last frame.
		const int last = Front(WestFace()).MidTexture;
		for (const FLine *face : {&WestFace(), &EastFace()})
		{
			EXPECT_EQ(Front(*face).MidTexture, last);
			EXPECT_EQ(Level.Sides[size_t(face->SideBack)].MidTexture, last);
		}
	}
}

// By tag, the first door line of the sector in line order starts the one
// door and the other face becomes its partner; a sector whose ceiling moves
// already, or without a door line, starts nothing.
TEST(SlidingDoorStart, ByTagOneDoorPerSectorAndTakenCeilingsSkipped)
{
	{
		FSlidingDoorLevel level;
		FSector &door = level.Door();
		std::vector<FLine *> faces;
		for (uint16_t i = 0; i < door.LineCount; ++i)
		{
			if (door.Lines[i]->BackSector != nullptr)
				faces.push_back(door.Lines[i]);
		}
		ASSERT_EQ(faces.size(), 2u);
		ASSERT_TRUE(EV_SlidingDoor(nullptr, nullptr, DoorTag, 3, 10));
		DAnimatedDoor *started = level.Running();
		ASSERT_NE(started, nullptr);
		EXPECT_EQ(started->doorLine, faces[0]);
		EXPECT_EQ(started->partnerLine, faces[1]);
		// Its ceiling is taken now: a second start skips it.
		EXPECT_FALSE(EV_SlidingDoor(nullptr, nullptr, DoorTag, 3, 10));
		EXPECT_EQ(level.Running(), started);
	}
	{
		FSlidingDoorLevel level;
		ASSERT_TRUE(EV_StartDoor(DOOR_Raise, nullptr, nullptr, DoorTag, Units(2), 10, 0, 0));
		DSectorEffect *other = level.Door().CeilingMover;
		EXPECT_FALSE(EV_SlidingDoor(nullptr, nullptr, DoorTag, 3, 10));
		EXPECT_EQ(level.Door().CeilingMover, other);
	}
	{
		FSlidingDoorLevel level;
		for (FLine *face : {&WestFace(), &EastFace()})
			Front(*face).TopTexture = level.Textures.Other;
		EXPECT_FALSE(EV_SlidingDoor(nullptr, nullptr, DoorTag, 3, 10));
		EXPECT_EQ(level.Door().CeilingMover, nullptr);
		EXPECT_FALSE(EV_SlidingDoor(nullptr, nullptr, DoorTag + 1, 3, 10));
	}
}

// By line: the sector behind the line. A waiting door closes at once for a
// player, never for a monster or without an activator; other lines, other
// ceiling movers and classes made from the sliding door give false.
TEST(SlidingDoorStart, ByLineAPlayerClosesAWaitingDoor)
{
	FSlidingDoorLevel level;
	AActor *monster = level.Rooms.Spawn<ALevelWalker>(64, 64);
	AActor *human = level.Rooms.Spawn<ALevelWalker>(64, 192);
	FPlayer player{};
	FScopedState userState;
	userState.Hold(human->playerrecord, &player);

	EXPECT_FALSE(EV_SlidingDoor(nullptr, human, 0, 3, 10)) << "tag 0 without a line";
	EXPECT_FALSE(EV_SlidingDoor(&FLevelFixture::LineBetween(0, 0, 0, 256), human, 0, 3, 10)) << "no back sector";
	ASSERT_TRUE(EV_SlidingDoor(&WestFace(), monster, 0, 1, 100));
	DAnimatedDoor *door = level.Running();
	ASSERT_NE(door, nullptr);
	EXPECT_FALSE(EV_SlidingDoor(&WestFace(), human, 0, 1, 100)) << "opening";
	for (int tic = 0; tic < 8; ++tic)
		RunTic();
	ASSERT_EQ(door->state, SLIDE_WaitingOpen);
	EXPECT_FALSE(EV_SlidingDoor(&WestFace(), monster, 0, 1, 100));
	EXPECT_FALSE(EV_SlidingDoor(&WestFace(), nullptr, 0, 1, 100));
	EXPECT_EQ(door->state, SLIDE_WaitingOpen);
	EXPECT_TRUE(EV_SlidingDoor(&EastFace(), human, 0, 1, 100));
	EXPECT_EQ(door->state, SLIDE_Closing);
	EXPECT_NE(WestFace().Flags & LF_Blocking, 0u);
	EXPECT_FALSE(EV_SlidingDoor(&WestFace(), human, 0, 1, 100)) << "closing";
	EXPECT_DOUBLE_EQ(CeilingAt(level.Door()), DoorPictureHeight) << "the ceiling waits for the last frame";

	door->Destroy();
	DObject::DestroyPendingObjects();
	ASSERT_TRUE(EV_StartDoor(DOOR_Raise, nullptr, nullptr, DoorTag, Units(2), 10, 0, 0));
	EXPECT_FALSE(EV_SlidingDoor(&WestFace(), human, 0, 1, 100)) << "another ceiling mover";
	level.Door().CeilingMover->Destroy();
	DObject::DestroyPendingObjects();

	DKinOfSlidingDoor *kin = new DKinOfSlidingDoor(&level.Door(), &WestFace());
	kin->state = SLIDE_WaitingOpen;
	EXPECT_FALSE(EV_SlidingDoor(&WestFace(), human, 0, 1, 100)) << "a class made from the sliding door";
	EXPECT_EQ(kin->state, SLIDE_WaitingOpen);
}

// A door waits again and again while a thing stands in it, and closes once
// the thing has gone.
TEST(SlidingDoorMotion, AThingInTheDoorKeepsItOpen)
{
	FSlidingDoorLevel level;
	ASSERT_TRUE(EV_SlidingDoor(nullptr, nullptr, DoorTag, 0, 5));
	for (int tic = 0; tic < 4; ++tic)
		RunTic();
	ASSERT_EQ(level.Running()->state, SLIDE_WaitingOpen);
	AActor *thing = level.Rooms.Spawn<ALevelWalker>(272, 128);
	ASSERT_NE(level.Door().TouchingThings, nullptr);
	for (int tic = 0; tic < 40; ++tic)
		RunTic();
	EXPECT_EQ(level.Running()->state, SLIDE_WaitingOpen);
	EXPECT_DOUBLE_EQ(CeilingAt(level.Door()), DoorPictureHeight);
	thing->Destroy();
	DObject::DestroyPendingObjects();
	ASSERT_EQ(level.Door().TouchingThings, nullptr);
	for (int tic = 0; tic < 6 && level.Running()->state == SLIDE_WaitingOpen; ++tic)
		RunTic();
	EXPECT_EQ(level.Running()->state, SLIDE_Closing);
}

// The door opens by its texture's height in map units, rounded to nearest;
// a scale of 0 or less counts as 1.0 and heights past 16383 pixels do not
// overflow. (The jump is at most 2048 units.)
TEST(SlidingDoorMotion, TheDoorHeightComesFromItsTexture)
{
	struct Case
	{
		int Height;
		fixed_t Scale;
		double Ceiling;
	} const cases[] = {
		{64, FRACUNIT, 64},
		{64, 2 * FRACUNIT, 32},
		{65, 2 * FRACUNIT, 33},
		{63, 2 * FRACUNIT, 32},
		{64, 0, 64},
		{64, -FRACUNIT, 64},
		{16384, 16 * FRACUNIT, 1024},
		{40000, 32 * FRACUNIT, 1250},
		{100, 3 * FRACUNIT, 33},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(std::to_string(c.Height) + " at scale " + std::to_string(c.Scale));
		FSlidingDoorLevel level;
		FTexture *base = R_GetTexture(level.Textures.Base);
		base->Height = uint16_t(c.Height);
		base->ScaleY = c.Scale;
		ASSERT_TRUE(EV_SlidingDoor(nullptr, nullptr, DoorTag, 3, 0));
		EXPECT_DOUBLE_EQ(CeilingAt(level.Door()), c.Ceiling);
	}
}

// Given a line without a record the door says so, changes nothing and ends
// on its first tic.
TEST(SlidingDoorMotion, ADoorWithoutARecordEndsAtOnce)
{
	for (bool emptyList : {false, true})
	{
		SCOPED_TRACE(emptyList ? "empty list" : "other records");
		FSlidingDoorLevel level;
		if (emptyList)
			SlidingDoorDefs.Reset();
		Front(WestFace()).TopTexture = level.Textures.Other;
		const int mid = Front(WestFace()).MidTexture;
		FOutputCapture output(1);
		DAnimatedDoor *door = new DAnimatedDoor(&level.Door(), &WestFace(), 3, 10);
		EXPECT_NE(output.Finish().find("EV_SlidingDoor: Textures are not defined for sliding door!"),
			std::string::npos);
		EXPECT_EQ(door->state, SLIDE_Finished);
		EXPECT_EQ(door->animIndex, -1);
		EXPECT_DOUBLE_EQ(CeilingAt(level.Door()), 0);
		EXPECT_EQ(Front(WestFace()).MidTexture, mid);
		EXPECT_EQ(WestFace().Flags & LF_Blocking, 0u);
		RunTic();
		EXPECT_EQ(level.Door().CeilingMover, nullptr);
		EXPECT_DOUBLE_EQ(CeilingAt(level.Door()), 0);
	}
}

// A door read back goes on as the one written, its record found by the base
// texture even in a list read in another order.
TEST(SlidingDoorArchive, ARunningDoorGoesOnWithItsRecordInAnotherOrder)
{
	for (int tics : {2, 9, 20, 30})
	{
		SCOPED_TRACE("after " + std::to_string(tics) + " tics");
		FSlidingDoorLevel level;
		ASSERT_TRUE(EV_SlidingDoor(nullptr, nullptr, DoorTag, 2, 6));
		for (int tic = 0; tic < tics; ++tic)
			RunTic();
		FSector &door = level.Door();
		const FBytes bytes = WriteSectorEffect(level.Running());
		const fixed_t ceiling = door.CeilingPlane.D;
		const uint32_t flags = WestFace().Flags;
		const int mid = Front(WestFace()).MidTexture;
		const std::string first = RunAndDescribe(door, true, 100, DescribeSlide);

		DThinker::ClearAllThinkers();
		door.CeilingPlane.D = ceiling;
		WestFace().Flags = EastFace().Flags = flags;
		Front(WestFace()).MidTexture = mid;
		SlidingDoorDefs.Reset();
		ReadBlocks("animatedDoor OTHER pic SLDF2 pic SLDF1");
		ReadBlocks(DoorBlock);
		DObject *copy = ReadSectorEffect(bytes);
		ASSERT_NE(copy, nullptr);
		door.CeilingMover = static_cast<DSectorEffect *>(copy);
		EXPECT_EQ(static_cast<DAnimatedDoor *>(copy)->animIndex, 1);
		EXPECT_EQ(RunAndDescribe(door, true, 100, DescribeSlide), first);
	}
}

// A door that found no record reads back as one; values outside their
// ranges, and a list without records, refuse the savegame.
TEST(SlidingDoorArchive, BadValuesAreRefused)
{
	{
		FSlidingDoorLevel level;
		Front(WestFace()).TopTexture = level.Textures.Other;
		FOutputCapture quiet(1);
		DAnimatedDoor *none = new DAnimatedDoor(&level.Door(), &WestFace(), 3, 10);
		quiet.Finish();
		const FBytes bytes = WriteSectorEffect(none);
		SlidingDoorDefs.Reset();
		EXPECT_EQ(SectorEffectRefusal(bytes), "(nothing raised)");
		DAnimatedDoor *copy = static_cast<DAnimatedDoor *>(ReadSectorEffect(bytes));
		ASSERT_NE(copy, nullptr);
		EXPECT_EQ(copy->state, SLIDE_Finished);
		EXPECT_EQ(copy->animIndex, -1);
	}
	struct Case
	{
		const char *Name;
		void (*Spoil)(DAnimatedDoor &door);
		bool EmptyList;
		const char *Want;
	} const cases[] = {
		{"state 4", [](DAnimatedDoor &door) { door.state = ESlidingDoorState(4); }, false, "state 4"},
		{"state -1", [](DAnimatedDoor &door) { door.state = ESlidingDoorState(-1); }, false, "state -1"},
		{"negative wait", [](DAnimatedDoor &door) { door.ticsLeft = -1; }, false, "tics -1"},
		{"frame past the record", [](DAnimatedDoor &door) { door.frameIndex = 5; }, false, "frame 5 of 4"},
		{"negative frame", [](DAnimatedDoor &door) { door.frameIndex = -1; }, false, "frame -1 of 4"},
		{"line past the level", [](DAnimatedDoor &door) { door.partnerLine = Level.Lines.data() + Level.Lines.Size(); },
			false, "line"},
		{"no line", [](DAnimatedDoor &door) { door.doorLine = nullptr; }, false, "without its lines"},
		{"no records", [](DAnimatedDoor &) {}, true, "no sliding door is defined"},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.Name);
		FSlidingDoorLevel level;
		ASSERT_TRUE(EV_SlidingDoor(nullptr, nullptr, DoorTag, 3, 10));
		c.Spoil(*level.Running());
		const FBytes bytes = WriteSectorEffect(level.Running());
		if (c.EmptyList)
			SlidingDoorDefs.Reset();
		const std::string refusal = SectorEffectRefusal(bytes);
		EXPECT_NE(refusal.find("AnimatedDoor"), std::string::npos) << refusal;
		EXPECT_NE(refusal.find(c.Want), std::string::npos) << refusal;
		level.Running()->state = SLIDE_Finished;
	}
}
