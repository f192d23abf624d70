// Doors: the motion of each kind from start to end with its sequences, the
// second use of a moving door by each kind of user, blocking, the open and
// closed positions (and a floor moving under the door), the light of the
// tagged sectors, and the fourth game's choice of door sound.
#include "play/world/p_doors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "game/d_gameflags.h"
#include "game/d_gameprofile.h"
#include "maps/p_level.h"
#include "play/actors/p_player.h"
#include "play/world/p_lights.h"
#include "play/world/p_lnspec.h"
#include "play/world/p_plats.h"
#include "tests/play/world/mover_recorders.h"
#include "tests/play/world/mover_rooms.h"
#include "tests/play/world/sequence_recorders.h"
#include "tests/support/testtexture.h"
#include "video/v_picture.h"
#include "video/v_texture.h"

namespace
{
const char *MotionName(EDoorMotion motion)
{
	switch (motion)
	{
	case DOORMOTION_Closing: return "closing";
	case DOORMOTION_WaitingOpen: return "waiting open";
	case DOORMOTION_Opening: return "opening";
	case DOORMOTION_WaitingClosed: return "waiting closed";
	}
	return "?";
}

std::string DescribeDoor(DSectorEffect *mover)
{
	return MotionName(static_cast<DDoor *>(mover)->motion);
}

std::string Describe(const std::vector<FSequenceCall> &calls)
{
	std::string text;
	for (const FSequenceCall &call : calls)
	{
		if (!text.empty())
			text += ", ";
		if (call.What == FSequenceCall::Stopped)
			text += "stop";
		else
			text += call.Name + " " + std::to_string(call.Mode);
	}
	return text;
}

DDoor *DoorOf(FSector &sector)
{
	return static_cast<DDoor *>(sector.CeilingMover);
}

// The door faces: the west room's line into the door sector.
FLine &WestFace()
{
	return FLevelFixture::LineBetween(256, 96, 256, 160);
}
}  // namespace

// Each kind from its start to its end: what it does tic by tic, its
// sequences (fast from 8 units per tic), and where the ceiling ends.
TEST(DoorMotion, EachKindRunsItsCourseWithItsSequences)
{
	struct Case
	{
		EDoorKind Kind;
		double Speed;
		int Wait;
		double StartCeiling;
		const char *Motion;
		const char *Sequences;
		double EndCeiling;
	} const cases[] = {
		{DOOR_Raise, 2, 10, 0, "opening x62, waiting open x10, closing x62, done", "DoorNormal 0, stop, DoorNormal 1, stop", 0},
		{DOOR_Raise, 8, 3, 0, "opening x16, waiting open x3, closing x16, done", "DoorNormal 2, stop, DoorNormal 3, stop", 0},
		{DOOR_Open, 4, 0, 0, "opening x31, done", "DoorNormal 0, stop", 124},
		// Already open: no opening sound, and it arrives on its first tic.
		{DOOR_Open, 4, 0, 124, "opening x1, done", "stop", 124},
		{DOOR_Close, 4, 0, 100, "closing x25, done", "DoorNormal 1, stop", 0},
		// Back to the height it started from, not to the open position.
		{DOOR_CloseWaitOpen, 10, 5, 60, "closing x6, waiting open x5, opening x6, done",
			"DoorNormal 3, stop, DoorNormal 2, stop", 60},
		// A raise door waiting 0 tics stays open for good.
		{DOOR_Raise, 64, 0, 0, "opening x2, waiting open x300", "DoorNormal 2, stop", 124},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(std::string(MotionName(DOORMOTION_Opening)) + " kind " + std::to_string(c.Kind) + " speed " +
		             std::to_string(c.Speed) + " from " + std::to_string(c.StartCeiling));
		FMoverLevel level(DoorRoomsMap());
		FSector &door = level.Sector(DoorSector);
		door.CeilingPlane.D = Units(c.StartCeiling);
		FSequenceRecordingScope recording;
		ASSERT_TRUE(EV_StartDoor(c.Kind, nullptr, nullptr, DoorTag, Units(c.Speed), c.Wait, 0, 0));
		EXPECT_EQ(RunAndDescribe(door, true, 302, DescribeDoor), c.Motion);
		EXPECT_EQ(Describe(SequenceRecorder.Calls), c.Sequences);
		EXPECT_DOUBLE_EQ(CeilingAt(door), c.EndCeiling);
	}
}

// A second use of a raise door by line: sent back up while closing (false),
// sent down while opening or waiting open by a player only (true).
TEST(DoorMotion, ASecondUseTurnsARaiseDoorOnlyForPlayersThatAreNotBots)
{
	enum EUser
	{
		Human,
		Bot,
		Monster,
		HumanThroughPushLine,
	};
	struct Case
	{
		EDoorMotion When;
		EUser User;
		bool Result;
		EDoorMotion After;
		const char *Sequence;  // the sequence started by the second use, "" none
	} const cases[] = {
		{DOORMOTION_Closing, Monster, false, DOORMOTION_Opening, "DoorNormal 0"},
		{DOORMOTION_Closing, Human, false, DOORMOTION_Opening, "DoorNormal 0"},
		{DOORMOTION_Opening, Human, true, DOORMOTION_Closing, "DoorNormal 1"},
		{DOORMOTION_WaitingOpen, Human, true, DOORMOTION_Closing, "DoorNormal 1"},
		{DOORMOTION_Opening, Bot, false, DOORMOTION_Opening, ""},
		{DOORMOTION_WaitingOpen, Monster, false, DOORMOTION_WaitingOpen, ""},
		{DOORMOTION_Opening, HumanThroughPushLine, false, DOORMOTION_Opening, ""},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(std::string(MotionName(c.When)) + " user " + std::to_string(c.User));
		FMoverLevel level(DoorRoomsMap());
		FSector &door = level.Sector(DoorSector);
		AActor *user = level.Spawn<ALevelWalker>(128, 128);
		FPlayer player{};
		player.botDriven = c.User == Bot ? 1 : 0;
		// Put back before the level frees the user.
		FScopedState userState;
		if (c.User != Monster)
			userState.Hold(user->playerrecord, &player);
		FLine &face = WestFace();
		if (c.User == HumanThroughPushLine)
			face.Flags = (face.Flags & ~LF_ActivationMask) | (uint32_t(ACT_Push) << LF_ActivationShift);
		ASSERT_TRUE(EV_StartDoor(DOOR_Raise, &face, user, 0, Units(2), 150, 0, 0));
		DDoor *started = DoorOf(door);
		ASSERT_NE(started, nullptr);
		started->motion = c.When;
		FSequenceRecordingScope recording;
		EXPECT_EQ(EV_StartDoor(DOOR_Raise, &face, user, 0, Units(2), 150, 0, 0), c.Result);
		EXPECT_EQ(DoorOf(door), started);
		EXPECT_EQ(started->motion, c.After);
		EXPECT_EQ(Describe(SequenceRecorder.Calls), c.Sequence);
		// Other kinds never turn a moving door.
		EXPECT_FALSE(EV_StartDoor(DOOR_Open, &face, user, 0, Units(2), 150, 0, 0));
		EXPECT_EQ(started->motion, c.After);
	}
}

// The line's own answers: no back side ("*usefail" for a user, nothing
// without one), a ceiling moved by something else, a lock that does not
// open, and a kind that does not exist.
TEST(DoorMotion, LinesAndLocksThatStartNothing)
{
	FMoverLevel level(DoorRoomsMap());
	FSector &door = level.Sector(DoorSector);
	AActor *user = level.Spawn<ALevelWalker>(128, 128);
	FLine &wall = FLevelFixture::LineBetween(0, 0, 0, 256);
	{
		FSequenceRecordingScope recording;
		EXPECT_FALSE(EV_StartDoor(DOOR_Raise, &wall, user, 0, Units(2), 150, 0, 0));
		EXPECT_FALSE(EV_StartDoor(DOOR_Raise, &wall, nullptr, 0, Units(2), 150, 0, 0));
		EXPECT_EQ(SequenceRecorder.ActorSounds, (std::vector<std::string>{"*usefail@2/1"}));
		EXPECT_FALSE(EV_StartDoor(DOOR_Raise, nullptr, user, 0, Units(2), 150, 0, 0));

		SequenceRecorder.LockOpens = false;
		EXPECT_FALSE(EV_StartDoor(DOOR_Raise, &WestFace(), user, 0, Units(2), 150, 3, 0));
		EXPECT_FALSE(EV_StartDoor(DOOR_Raise, nullptr, user, DoorTag, Units(2), 150, 4, 0));
		EXPECT_EQ(SequenceRecorder.LocksTried, (std::vector<int>{3, 4}));
		EXPECT_EQ(door.CeilingMover, nullptr);
		SequenceRecorder.LockOpens = true;
		EXPECT_TRUE(EV_StartDoor(DOOR_Raise, nullptr, user, DoorTag, Units(2), 150, 4, 0));
		DoorOf(door)->Destroy();
		DObject::DestroyPendingObjects();
	}
	for (int kind : {5, -1, 255})
		EXPECT_FALSE(EV_StartDoor(EDoorKind(kind), &WestFace(), user, 0, Units(2), 150, 0, 0)) << kind;
	EXPECT_EQ(door.CeilingMover, nullptr);

	new DMovingCeiling(&door);
	EXPECT_FALSE(EV_StartDoor(DOOR_Raise, &WestFace(), user, 0, Units(2), 150, 0, 0));
	EXPECT_FALSE(EV_StartDoor(DOOR_Raise, nullptr, user, DoorTag, Units(2), 150, 0, 0));
}

// Something under a closing door: every kind but close backs off with its
// opening sequence; a close door keeps pushing.
TEST(DoorMotion, ABlockedClosingDoorBacksOffUnlessItOnlyCloses)
{
	struct Case
	{
		EDoorKind Kind;
		EDoorMotion After;
		const char *Sequence;
	} const cases[] = {
		{DOOR_Raise, DOORMOTION_Opening, "DoorNormal 0"},
		{DOOR_CloseWaitOpen, DOORMOTION_Opening, "DoorNormal 0"},
		{DOOR_Close, DOORMOTION_Closing, ""},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.Kind);
		FMoverLevel level(DoorRoomsMap());
		FSector &door = level.Sector(DoorSector);
		door.CeilingPlane.D = Units(100);
		ASSERT_TRUE(EV_StartDoor(c.Kind, nullptr, nullptr, DoorTag, Units(4), 20, 0, 0));
		DoorOf(door)->motion = DOORMOTION_Closing;
		FMoverRecordingScope blocked;
		MoverRecorder.Blocked = {true, true, true, true};
		FSequenceRecordingScope recording;
		RunTic();
		ASSERT_NE(DoorOf(door), nullptr);
		EXPECT_EQ(DoorOf(door)->motion, c.After);
		EXPECT_EQ(Describe(SequenceRecorder.Calls), c.Sequence);
		EXPECT_DOUBLE_EQ(CeilingAt(door), 100);
	}
}

// The closed position follows a floor that something moves under the door,
// but not a lift's floor, whose door closes onto its own ceiling's low point.
TEST(DoorMotion, TheClosedPositionFollowsAMovingFloorExceptALift)
{
	for (bool lift : {false, true})
	{
		SCOPED_TRACE(lift ? "lift" : "other mover");
		FMoverLevel level(DoorRoomsMap());
		FSector &door = level.Sector(DoorSector);
		door.CeilingPlane.D = Units(100);
		if (lift)
		{
			DPlat *plat = new DPlat(&door);
			plat->type = PLAT_DownWaitUpStay;
			plat->state = PLAT_Stopped;
		}
		else
		{
			new DMovingFloor(&door);
		}
		// A door waiting closed still follows the floor.
		ASSERT_TRUE(EV_StartDoor(DOOR_DelayedRaise, nullptr, nullptr, DoorTag, Units(10), 0, 0, 0));
		DDoor *closing = DoorOf(door);
		EXPECT_EQ(closing->closedDist, lift ? Units(100) : 0);
		door.FloorPlane.D = -Units(20);  // the floor now at 20
		RunTic();
		EXPECT_EQ(closing->closedDist, lift ? Units(100) : Units(20));
	}
}

// With a light tag the tagged sectors' light goes from the dimmest of them
// and their neighbours (closed) to the brightest neighbour (open); not with
// compat_nodoorlight.
TEST(DoorMotion, ALightTaggedDoorSetsTheLightByHowFarItIsOpen)
{
	for (bool noDoorLight : {false, true})
	{
		SCOPED_TRACE(noDoorLight);
		FMoverLevel level(DoorRoomsMap());
		level.State.Hold(EffectiveCompatFlags, noDoorLight ? 0x200u : 0u);
		FSector &door = level.Sector(DoorSector);
		ASSERT_TRUE(EV_StartDoor(DOOR_Open, nullptr, nullptr, DoorTag, Units(31), 0, 0, DoorTag));
		RunTic();
		EXPECT_EQ(door.LightLevel, noDoorLight ? 100 : 100 + (200 - 100) * 31 / 124);
		RunTic();
		RunTic();
		RunTic();
		EXPECT_EQ(door.CeilingMover, nullptr);
		EXPECT_EQ(door.LightLevel, noDoorLight ? 100 : 200);

		ASSERT_TRUE(EV_StartDoor(DOOR_Close, nullptr, nullptr, DoorTag, Units(124), 0, 0, DoorTag));
		RunTic();
		// Now the dimmest of the sector (200) and its neighbours (200, 160).
		EXPECT_EQ(door.LightLevel, noDoorLight ? 100 : 160);
	}
}

// The light fraction clamps to 0..1 and takes 0 as the brightest light of a
// sector without neighbours.
TEST(DoorMotion, TheLightFractionClampsAndMixesInUnsignedArithmetic)
{
	FMoverLevel level(DoorRoomsMap());
	FSector &door = level.Sector(DoorSector);
	struct Case
	{
		fixed_t Fraction;
		int Light;
	} const cases[] = {{-5, 100}, {0, 100}, {FRACUNIT / 2, 150}, {FRACUNIT, 200}, {INT32_MAX, 200}, {INT32_MIN, 100}};
	for (const Case &c : cases)
	{
		door.LightLevel = 100;
		P_LightFractionByTag(DoorTag, c.Fraction);
		EXPECT_EQ(door.LightLevel, c.Light) << c.Fraction;
	}
}

// The delayed door waits five minutes closed, then is a raise door; the
// auto-closing door waits thirty seconds open, silent, then closes.
TEST(DoorMotion, TheSectorTypeDoorsWaitTheirTimeFirst)
{
	FMoverLevel level(DoorRoomsMap());
	FSector &door = level.Sector(DoorSector);
	door.Special = 0x3FF;
	FSequenceRecordingScope recording;
	P_StartDoorDelayedRaise(&door);
	EXPECT_EQ(door.Special, 0);
	EXPECT_EQ(RunAndDescribe(door, true, 10500 + 62 + 150 + 62 + 2, DescribeDoor),
	          "waiting closed x10500, opening x62, waiting open x150, closing x62, done");
	SequenceRecorder.Calls.clear();

	door.CeilingPlane.D = Units(124);
	door.Special = 0x3FF;
	P_StartDoorAutoClose(&door);
	EXPECT_EQ(door.Special, 0);
	EXPECT_EQ(RunAndDescribe(door, true, 2000, DescribeDoor), "waiting open x1050, closing x62, done");
	EXPECT_EQ(Describe(SequenceRecorder.Calls), "DoorNormal 1, stop");
}

// Sent back up by something in its way, the auto-closing door waits 150
// tics at the top and closes again (the countdown has passed 0 already).
TEST(DoorMotion, AnAutoClosingDoorSentBackUpClosesAgain)
{
	FMoverLevel level(DoorRoomsMap());
	FSector &door = level.Sector(DoorSector);
	door.CeilingPlane.D = Units(124);
	P_StartDoorAutoClose(&door);
	DoorOf(door)->countdown = 1;
	RunTic();
	ASSERT_EQ(DoorOf(door)->motion, DOORMOTION_Closing);
	{
		FMoverRecordingScope blocked;
		MoverRecorder.Blocked = {true, true};
		RunTic();
	}
	EXPECT_EQ(RunAndDescribe(door, true, 1000, DescribeDoor), "opening x1, waiting open x150, closing x62, done");
}

// The sequence by game, and a sector's own sequence number.
TEST(DoorSound, EachGameNamesItsDoorSequenceAndASectorsOwnNumberWins)
{
	struct Case
	{
		EGameType Game;
		int16_t Sequence;
		const char *Want;
	} const cases[] = {
		{GAME_Tesk, -1, "DoorNormal 0"},
		{GAME_Morvane, -1, "MorvaneDoor 0"},
		{GAME_Talvo, -1, "DoorNormal 0"},
		{GAME_Vendil, -1, "DoorSmallMetal 0"},
		{GAME_Tesk, 6, "6 door 0"},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.Want);
		FMoverLevel level(DoorRoomsMap());
		GameProfile.GameType = c.Game;
		level.Sector(DoorSector).SoundSequence = c.Sequence;
		FSequenceRecordingScope recording;
		ASSERT_TRUE(EV_StartDoor(DOOR_Open, nullptr, nullptr, DoorTag, Units(2), 0, 0, 0));
		EXPECT_EQ(Describe(SequenceRecorder.Calls), c.Want);
	}
}

// In the fourth game the top texture of a door face picks the sound: the
// name's first three letters "DOR" (as stored) and the next one or two;
// names fill their 8 bytes without an end; an id with no texture is passed
// over and leaves the other face's choice.
TEST(DoorSound, TheFourthGamePicksTheSoundByTheFacesTopTexture)
{
	struct Case
	{
		const char *Name;  // null: an id with no texture
		const char *Want;
	} const cases[] = {
		{"DORS", "DoorStone"},
		{"DORSTONE", "DoorStone"},
		{"DORWL", "DoorLargeWood"},
		{"DORW", "DoorSmallWood"},
		{"DORWOOD2", "DoorSmallWood"},
		{"DORML", "DoorLargeMetal"},
		{"DORM", "DoorSmallMetal"},
		{"DOR", "DoorSmallMetal"},
		{"DO", "DoorSmallMetal"},
		{"dors", "DoorSmallMetal"},
		{nullptr, "DoorSmallMetal"},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.Name != nullptr ? c.Name : "(no texture)");
		FMoverLevel level(DoorRoomsMap());
		level.State.OnExit([] { V_ClearTextureRegistry(); });
		GameProfile.GameType = GAME_Vendil;
		V_ClearTextureRegistry();
		TextureRegistry.Add(new FTestTexture(8, 8));  // the null texture, named "-"
		std::memcpy(TextureRegistry[0]->Name, "-\0\0\0\0\0\0\0", 9);
		int id = 9999;
		if (c.Name != nullptr)
		{
			FTestTexture *texture = new FTestTexture(8, 8);
			std::memset(texture->Name, 'X', sizeof(texture->Name));  // no end within the 8 bytes
			std::memcpy(texture->Name, c.Name, std::min<size_t>(std::strlen(c.Name) + 1, 8));
			id = TextureRegistry.Add(texture);
		}
		for (FLine *line : {&FLevelFixture::LineBetween(256, 96, 256, 160), &FLevelFixture::LineBetween(288, 96, 288, 160)})
			Level.Sides[size_t(line->SideFront)].TopTexture = 0;
		Level.Sides[size_t(WestFace().SideFront)].TopTexture = id;
		FSequenceRecordingScope recording;
		ASSERT_TRUE(EV_StartDoor(DOOR_Open, nullptr, nullptr, DoorTag, Units(2), 0, 0, 0));
		EXPECT_EQ(Describe(SequenceRecorder.Calls), std::string(c.Want) + " 0");
	}
}

// The last face that decides wins, in the sector's line order.
TEST(DoorSound, TheLastDecidingFaceWins)
{
	FMoverLevel level(DoorRoomsMap());
	level.State.OnExit([] { V_ClearTextureRegistry(); });
	GameProfile.GameType = GAME_Vendil;
	V_ClearTextureRegistry();
	TextureRegistry.Add(new FTestTexture(8, 8));
	const char *names[] = {"DORS", "DORWL"};
	FSector &door = level.Sector(DoorSector);
	std::vector<const FLine *> faces;
	for (uint16_t i = 0; i < door.LineCount; ++i)
	{
		if (door.Lines[i]->BackSector != nullptr)
			faces.push_back(door.Lines[i]);
	}
	ASSERT_EQ(faces.size(), 2u);
	for (int i = 0; i < 2; ++i)
	{
		FTestTexture *texture = new FTestTexture(8, 8);
		std::memset(texture->Name, 0, sizeof(texture->Name));
		std::memcpy(texture->Name, names[i], std::strlen(names[i]));
		Level.Sides[size_t(faces[size_t(i)]->SideFront)].TopTexture = TextureRegistry.Add(texture);
	}
	FSequenceRecordingScope recording;
	ASSERT_TRUE(EV_StartDoor(DOOR_Open, nullptr, nullptr, DoorTag, Units(2), 0, 0, 0));
	EXPECT_EQ(Describe(SequenceRecorder.Calls), "DoorLargeWood 0");
}

// A sloped door ceiling keeps its tilt: open, it passes 4 below the lowest
// neighbouring ceiling at the vertex where that is lowest; closed, it meets
// the floor at the closed spot.
TEST(DoorMotion, ASlopedCeilingOpensAndClosesAtItsVertices)
{
	FMoverLevel level(DoorRoomsMap());
	FSector &door = level.Sector(DoorSector);
	// Rising a quarter unit per unit eastwards, 0 at x = 256.
	door.CeilingPlane = {FRACUNIT / 4, 0, -FRACUNIT, -Units(64), -FRACUNIT};
	const FSectorPlane tilt = door.CeilingPlane;
	ASSERT_TRUE(EV_StartDoor(DOOR_Open, nullptr, nullptr, DoorTag, Units(8), 0, 0, 0));
	RunAndDescribe(door, true, 100, DescribeDoor);
	ASSERT_EQ(door.CeilingMover, nullptr);
	EXPECT_EQ(door.CeilingPlane.A, tilt.A);
	EXPECT_EQ(door.CeilingPlane.C, tilt.C);
	EXPECT_EQ(door.CeilingPlane.HeightAt(Units(256), Units(128)), Units(124));
	EXPECT_EQ(door.CeilingPlane.HeightAt(Units(288), Units(128)), Units(132));

	ASSERT_TRUE(EV_StartDoor(DOOR_Close, nullptr, nullptr, DoorTag, Units(8), 0, 0, 0));
	const FVertex *spot = DoorOf(door)->closedSpot;
	ASSERT_NE(spot, nullptr);
	RunAndDescribe(door, true, 100, DescribeDoor);
	ASSERT_EQ(door.CeilingMover, nullptr);
	EXPECT_EQ(door.CeilingPlane.HeightAt(spot->X, spot->Y), 0);
	EXPECT_EQ(door.CeilingPlane.A, tilt.A);
}
