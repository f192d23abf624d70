// The use search of a player and the puzzle search of an item: what each
// presses, passes or stops at along the way, the "*usefail" of a wall that
// says no, the sector actions, and things with specials and conversations.
#include "play/actors/p_uselines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/d_gameflags.h"
#include "maps/p_level.h"
#include "objects/a_sectoraction.h"
#include "play/actors/p_player.h"
#include "play/world/p_lnspec.h"
#include "tests/play/actors/movement_support.h"

namespace
{
// A corridor 128 wide of four rooms, floors 0 and ceilings 128, joined by
// open two-sided lines at x = 64 and x = 96 (fronts facing west); x = 160
// also joins, the east wall at 256 is one-sided.
FMapFixture UseCorridorMap()
{
	std::vector<FMapPolygon> rooms = {TestRoom(0, 0, 64, 128, 0), TestRoom(64, 0, 96, 128, 0),
	                                  TestRoom(96, 0, 160, 128, 0), TestRoom(160, 0, 256, 128, 0)};
	return {"use corridor", rooms, MapFromPolygons(rooms, "WALL")};
}

constexpr angle_t East = 0;
constexpr angle_t West = 0x80000000u;

FLine &LineAt(int x)
{
	return FLevelFixture::LineBetween(x, 0, x, 128);
}

void SetSpecial(FLine &line, int special, ELineActivation activation)
{
	line.Special = uint8_t(special);
	line.Flags = (line.Flags & ~LF_ActivationMask) | (uint32_t(activation) << LF_ActivationShift);
}

void Close(FSector &sector)
{
	sector.CeilingPlane.D = 0;
}

std::string Triggers()
{
	std::string text;
	for (const FLineTrigger &t : MoveRecorder.Lines)
	{
		if (!text.empty())
			text += ", ";
		text += std::to_string(int(t.Line->StartVertex->X >> FRACBITS)) + " side " + std::to_string(t.Side) +
		        " kind " + std::to_string(int(t.Kind));
	}
	return text;
}

std::string Sounds()
{
	std::string text;
	for (const std::string &s : MoveRecorder.Sounds)
		text += (text.empty() ? "" : ", ") + s;
	return text;
}

std::string Events()
{
	std::string text;
	for (uint32_t e : AMoveSectorAction::Events)
		text += (text.empty() ? "" : ", ") + std::to_string(e);
	return text;
}
}  // namespace

TEST(UseLines, WhatTheSearchPressesPassesAndStopsAt)
{
	enum ESetup
	{
		UseLineAt96,          // 70 away: beyond half the search
		ClosedWallAt96,       // 70 away, closed
		UseLineAt64,
		UsePassThenUse,
		UseThenUse,
		DoorFromBehind,       // the use line at 64 from room B, the room beyond closed
		OpenDoorFromBehind,   // the same with the room beyond open
	};
	struct Case
	{
		const char *Why;
		ESetup Setup;
		double X;
		angle_t Angle;
		const char *Triggers;
		const char *Sounds;
	} const cases[] = {
		{"a switch 70 units away is not pressed", UseLineAt96, 26, East, "", ""},
		{"a closed wall beyond 64 units stops silently", ClosedWallAt96, 26, East, "", ""},
		{"a use line in reach is used from its front", UseLineAt64, 26, East, "64 side 0 kind 1", ""},
		{"a use-pass line lets the use on", UsePassThenUse, 40, East, "64 side 0 kind 1, 96 side 0 kind 1", ""},
		{"a use line ends the use", UseThenUse, 40, East, "64 side 0 kind 1", ""},
		{"a door line from behind says no when closed", DoorFromBehind, 80, West, "", "*usefail"},
		{"an open line from behind is passed", OpenDoorFromBehind, 80, West, "", ""},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.Why);
		FMoveLevel level(UseCorridorMap());
		switch (c.Setup)
		{
		case UseLineAt96: SetSpecial(LineAt(96), 80, ACT_Use); break;
		case ClosedWallAt96:
			Close(FLevelFixture::SectorAt(128, 64));
			break;
		case UseLineAt64: SetSpecial(LineAt(64), 80, ACT_Use); break;
		case UsePassThenUse:
			SetSpecial(LineAt(64), 80, ACT_UsePass);
			SetSpecial(LineAt(96), 80, ACT_Use);
			break;
		case UseThenUse:
			SetSpecial(LineAt(64), 80, ACT_Use);
			SetSpecial(LineAt(96), 80, ACT_Use);
			break;
		case DoorFromBehind:
			SetSpecial(LineAt(64), 12, ACT_Use);
			Close(FLevelFixture::SectorAt(32, 64));
			break;
		case OpenDoorFromBehind: SetSpecial(LineAt(64), 12, ACT_Use); break;
		}
		AMovePawn *body = level.SpawnPlayer(c.X, 64);
		body->Angle = c.Angle;
		FMoveRecording recording;
		P_UseLines(&G_Players[0]);
		EXPECT_EQ(Triggers(), c.Triggers);
		EXPECT_EQ(Sounds(), c.Sounds);
	}
}

// An open line with a special that is not a use line is passed unless
// compat_useblocking says such lines block the use; the use then goes to
// the sector actions (16 use, 32 use of a wall), else the wall says no.
TEST(UseLines, OpenLinesWithSpecialsAndTheSectorActions)
{
	struct Case
	{
		bool UseBlocking;
		bool Action;
		const char *Events;
		const char *Sounds;
	} const cases[] = {
		{false, false, "", ""},
		{false, true, "48", ""},  // through an opening: use and use of a wall
		{true, false, "", "*usefail"},
		{true, true, "16", ""},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(std::string(c.UseBlocking ? "useblocking" : "") + (c.Action ? " action" : ""));
		FMoveLevel level(UseCorridorMap());
		level.State.Hold(EffectiveCompatFlags, c.UseBlocking ? 0x100u : 0u);
		SetSpecial(LineAt(64), 80, ACT_Cross);
		if (c.Action)
			level.AttachAction(FLevelFixture::SectorAt(32, 64));
		AMovePawn *body = level.SpawnPlayer(26, 64);
		body->Angle = East;
		FMoveRecording recording;
		P_UseLines(&G_Players[0]);
		EXPECT_EQ(Events(), c.Events);
		EXPECT_EQ(Sounds(), c.Sounds);
		EXPECT_EQ(Triggers(), "");
	}
}

namespace
{
int32_t SpecialResult = 0;
AActor *DestroyInSpecial = nullptr;
int SpecialRuns = 0;

int32_t ThingSpecial(FLine *, AActor *activator, bool, int32_t, int32_t, int32_t, int32_t, int32_t)
{
	++SpecialRuns;
	if (DestroyInSpecial == activator && activator != nullptr)
		activator->Destroy();
	return SpecialResult;
}
}  // namespace

// Things in the way: a thing's use special that acts ends the use; a thing
// to talk to ends it too; a user destroyed by the special ends it; other
// things are passed, so the use line behind them is used.
TEST(UseLines, ThingsWithSpecialsOrConversationsBeforeAWall)
{
	enum EThing
	{
		Plain,
		SpecialThatActs,
		SpecialThatFails,
		SpecialThatDestroysTheUser,
		Talker,
		DeadTalker,
	};
	struct Case
	{
		EThing Thing;
		int Runs;
		const char *Triggers;
	} const cases[] = {
		{Plain, 0, "64 side 0 kind 1"},
		{SpecialThatActs, 1, ""},
		{SpecialThatFails, 1, "64 side 0 kind 1"},
		{SpecialThatDestroysTheUser, 1, ""},
		{Talker, 0, ""},
		{DeadTalker, 0, "64 side 0 kind 1"},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.Thing);
		FMoveLevel level(UseCorridorMap());
		level.State.Hold(LineSpecialHandlers[80], ThingSpecial).Hold(SpecialResult).Hold(DestroyInSpecial);
		level.State.Hold(SpecialRuns);
		SetSpecial(LineAt(64), 81, ACT_Use);
		AMovePawn *body = level.SpawnPlayer(10, 64);
		body->Angle = East;
		AActor *thing = level.Spawn<ALevelWalker>(40, 64);
		FConversationNode *node = reinterpret_cast<FConversationNode *>(&SpecialRuns);
		// Put back before the level frees the thing.
		FScopedState thingState;
		switch (c.Thing)
		{
		case Plain: break;
		case SpecialThatActs:
		case SpecialThatFails:
		case SpecialThatDestroysTheUser:
			thing->flagword5 |= AActor::MF5_USESPECIAL;
			thing->Special = 80;
			SpecialResult = c.Thing == SpecialThatActs ? 1 : 0;
			DestroyInSpecial = c.Thing == SpecialThatDestroysTheUser ? body : nullptr;
			break;
		case Talker:
		case DeadTalker:
			thingState.Hold(thing->dialoguenode, node);
			thing->health = c.Thing == Talker ? 10 : 0;
			break;
		}
		FMoveRecording recording;
		P_UseLines(&G_Players[0]);
		EXPECT_EQ(SpecialRuns, c.Runs);
		EXPECT_EQ(Triggers(), c.Triggers);
		if (c.Thing == SpecialThatDestroysTheUser)
			G_Players[0].body = nullptr;
	}
}

// The puzzle search reaches 64 units: a puzzle line of the item used from
// its front starts its script and loses its special; from behind, or of
// another item, it stops the search; a puzzle thing of the item does the
// same; other lines stop the search when closed.
TEST(Puzzle, LinesAndThingsOfTheItemInReach)
{
	enum ESetup
	{
		LineInFront,
		LineOfAnotherItem,
		LineFromBehind,
		ThingInFront,
		ThingBeyondReach,
		ThingBehindAClosedLine,
	};
	struct Case
	{
		ESetup Setup;
		bool Found;
		bool LineKept;
		bool ThingKept;
	} const cases[] = {
		{LineInFront, true, false, true},
		{LineOfAnotherItem, false, true, true},
		{LineFromBehind, false, true, true},
		{ThingInFront, true, true, false},
		{ThingBeyondReach, false, true, true},
		{ThingBehindAClosedLine, false, true, true},
	};
	constexpr int Item = 5;
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.Setup);
		FMoveLevel level(UseCorridorMap());
		FLine &line = LineAt(64);
		double userX = 26;
		angle_t angle = East;
		double thingX = 200;
		switch (c.Setup)
		{
		case LineInFront: line.Args[0] = Item; break;
		case LineOfAnotherItem: line.Args[0] = Item + 1; break;
		case LineFromBehind:
			line.Args[0] = Item;
			userX = 90;
			angle = West;
			thingX = 40;
			break;
		case ThingInFront: line.Args[0] = 0; thingX = 80; line.Special = 0; break;
		case ThingBeyondReach: thingX = 130; break;
		case ThingBehindAClosedLine:
			line.Special = 0;
			thingX = 80;
			Close(FLevelFixture::SectorAt(80, 64));
			break;
		}
		if (c.Setup != ThingInFront && c.Setup != ThingBehindAClosedLine)
			line.Special = PuzzleItemSpecial;
		line.Args[1] = 3;
		AMovePawn *body = level.SpawnPlayer(userX, 64);
		body->Angle = angle;
		AActor *thing = level.Spawn<ALevelWalker>(thingX, 64);
		thing->Special = PuzzleItemSpecial;
		thing->args[0] = Item;
		const bool lineHadSpecial = line.Special == PuzzleItemSpecial;
		EXPECT_EQ(P_TracePuzzleUse(body, Item), c.Found);
		if (lineHadSpecial)
		{
			EXPECT_EQ(line.Special == PuzzleItemSpecial, c.LineKept);
		}
		EXPECT_EQ(thing->Special == PuzzleItemSpecial, c.ThingKept);
	}
}
