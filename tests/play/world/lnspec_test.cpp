// The line-special table, the checked entry into it and the activation rule:
// who may set off which line how, what the line looks like afterwards, the
// switch flips and the developer line.
#include "play/world/p_lnspec.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "game/g_gamevars.h"
#include "game/g_level.h"
#include "game/g_levelflags.h"
#include "maps/p_level.h"
#include "play/actors/p_player.h"
#include "play/actors/p_trymove.h"
#include "core/dthinker.h"
#include "play/world/p_switches.h"
#include "sound/s_soundtable.h"
#include "tests/play/world/sequence_recorders.h"
#include "tests/support/capture.h"
#include "tests/support/levelfixture.h"
#include "tests/support/scopedstate.h"

namespace
{
// What the swapped-in handler saw and how it answers.
struct FHandlerWatch
{
	// Counts the runs, so a test can tell a handler that was never reached from one that ran and
	// returned 0.
	int Calls = 0;
	FLine *Line = nullptr;
	AActor *Activator = nullptr;
	bool BackSide = false;
	int32_t Args[5] = {};
	int32_t Result = 0;
	// The default of -1 leaves 0 free as a value the handler can really store.
	int32_t SetSpecial = -1;  // the handler changes the line's special to this (not when -1)
};
// The handler table holds plain functions, which can't carry state of their own, so the orders to
// the handler and its findings pass through this one global. Tests keep or hold it in an
// FScopedState and fill in Result before they trigger anything.
FHandlerWatch Watch;

// Takes the place of a table entry and must keep the table's signature. It records the call, then
// changes the line's special if told to, and returns the prepared result; the caller thus sees a
// changed special by the time it looks at the result.
int32_t WatchingHandler(FLine *line, AActor *activator, bool backSide, int32_t arg0, int32_t arg1, int32_t arg2,
                        int32_t arg3, int32_t arg4)
{
	++Watch.Calls;
	Watch.Line = line;
	Watch.Activator = activator;
	Watch.BackSide = backSide;
	const int32_t args[5] = {arg0, arg1, arg2, arg3, arg4};
	std::copy(args, args + 5, Watch.Args);
	// The checked entry may be called without a line, so the pointer is tested before the special
	// is written.
	if (line != nullptr && Watch.SetSpecial >= 0)
		line->Special = uint8_t(Watch.SetSpecial);
	return Watch.Result;
}

// The numbers that share the do-nothing handler.
std::vector<int> DoNothingNumbers()
{
	// Twelve single numbers; the ranges add 10 + 4 + 12 + 4 + 29 + 2 + 3 = 64, which makes the 76
	// the table test expects.
	std::vector<int> numbers = {0, 1, 5, 9, 16, 48, 79, 118, 126, 190, 222, 225};
	const int ranges[][2] = {{50, 59}, {86, 89}, {97, 108}, {121, 124}, {141, 169}, {181, 182}, {209, 211}};
	for (const auto &range : ranges)
	{
		// Both ends of a range belong to it: {181, 182} adds two numbers.
		for (int n = range[0]; n <= range[1]; ++n)
			numbers.push_back(n);
	}
	// The table test looks numbers up with a binary search, which needs them in order.
	std::sort(numbers.begin(), numbers.end());
	return numbers;
}
}  // namespace

TEST(LineSpecialTable, DoNothingNumbersShareOneHandlerAndPointPushersHaveTheirOwn)
{
	const std::vector<int> doNothing = DoNothingNumbers();
	// Checks the list itself before it is used as the measure: a mistyped range or a number
	// entered twice changes the count, and the lookups below would not notice a duplicate.
	ASSERT_EQ(doNothing.size(), 76u);
	EXPECT_NE(LS_DoNothing, LS_PointPusher);
	EXPECT_EQ(LineSpecialHandlers[227], LS_PointPusher);
	// Gathers the numbers that still have LS_Standin. They are printed and fail nothing, but they
	// must not be on the do-nothing list.
	std::string waiting;
	for (int special = 0; special < LineSpecialCount; ++special)
	{
		SCOPED_TRACE(special);
		const LineSpecialFunc handler = LineSpecialHandlers[size_t(special)];
		ASSERT_NE(handler, nullptr);
		const bool listed = std::binary_search(doNothing.begin(), doNothing.end(), special);
		// Compares both ways: a listed number with some other handler fails, and so does an
		// unlisted number that has LS_DoNothing.
		EXPECT_EQ(handler == LS_DoNothing, listed);
		if (handler == LS_Standin)
			waiting += (waiting.empty() ? "" : " ") + std::to_string(special);
	}
	// The numbers whose handlers are still to come.
	printf("Line specials without their own handler yet: %s\n", waiting.c_str());
}

// Scripts and definitions run specials by numbers from their own data: only
// 0..255 reach the table, with the caller's line, activator, side and
// arguments.
TEST(LineSpecialTable, CheckedEntryPassesEverythingOnAndRefusesNumbersOutsideTheTable)
{
	FScopedState state;
	// Entry 80 is swapped for the watcher just for this test; the numbers refused below are chosen
	// around it.
	state.Hold(Watch).Hold(LineSpecialHandlers[80], WatchingHandler);
	// Any value but 0 will do here, since 0 is also what a refused number returns.
	Watch.Result = 7;
	FLine line{};
	// A negative argument and the two extremes of int32_t show that the arguments arrive at full
	// width and with their sign.
	EXPECT_EQ(P_ExecuteLineSpecial(80, &line, nullptr, true, 1, -2, 3, INT_MAX, INT_MIN), 7);
	EXPECT_EQ(Watch.Calls, 1);
	EXPECT_EQ(Watch.Line, &line);
	EXPECT_TRUE(Watch.BackSide);
	EXPECT_EQ(std::vector<int32_t>(Watch.Args, Watch.Args + 5), (std::vector<int32_t>{1, -2, 3, INT_MAX, INT_MIN}));

	// Cut down to a byte, 80 + 256 = 336 and -256 + 80 = -176 would both become 80 and reach the
	// watcher. The call count below would then rise above 1.
	for (int32_t special : {256, 80 + 256, -1, -256 + 80, INT_MIN, INT_MAX})
	{
		SCOPED_TRACE(special);
		EXPECT_EQ(P_ExecuteLineSpecial(special, nullptr, nullptr, false, 0, 0, 0, 0, 0), 0);
	}
	EXPECT_EQ(Watch.Calls, 1);
	// Numbers inside the table may return 0 as well, as these two do, so a result of 0 alone
	// doesn't prove a refusal; the unchanged call count does that for the numbers above.
	EXPECT_EQ(P_ExecuteLineSpecial(0, nullptr, nullptr, false, 0, 0, 0, 0, 0), 0);
	EXPECT_EQ(P_ExecuteLineSpecial(227, nullptr, nullptr, false, 1, 2, 3, 4, 5), 0);
}

namespace
{
// Nobody stands for a null activator. Player and Monster are bodies of the same class, told apart
// by the player record that FActivators attaches.
enum EWho
{
	Nobody,
	Player,
	Monster,
	Missile,
};

constexpr uint32_t Repeat = LF_Repeatable;
constexpr uint32_t Monsters = LF_MonstersActivate;
constexpr uint32_t Secret = LF_Secret;
// These three flags are the ones FActivators::Pick clears and sets again for each case. A case
// that needs another flag needs it added to the mask there.
constexpr uint32_t MCross = AActor::MF2_ACTIVATEMCROSS;
constexpr uint32_t PCross = AActor::MF2_ACTIVATEPCROSS;
constexpr uint32_t NoTeleport = AActor::MF2_NOTELEPORT;

// The sectors of the map carry tags 0 and 5.
constexpr int32_t UsedTag = 5;
// Must differ from the tag of every sector in TwoTaggedRooms, or the cases about a shot switch
// with nothing to move would test the opposite.
constexpr int32_t UnusedTag = 9;

// One row describes a line, who sets it off and how, and what must be left afterwards. Rows are
// filled in by position and the last five members have defaults, so a row that needs a late one
// must spell out those before it: the ending 0, 0, 1, false, true is FlipSpecial 0, Side 0, Id 1,
// Extended false, NoFrontSide true.
struct FActivationCase
{
	const char *Name;
	ELineActivation Type;  // stored on the line
	uint32_t LineFlags;
	int32_t Special;
	int32_t Arg0, Arg1;
	EWho Who;
	uint32_t Flags2;  // added to the activator's second flag word
	// The kind of trigger asked for, which may differ from the stored one: a line stored as
	// ACT_UsePass is set off with ACT_Use.
	ELineActivation Kind;
	// Turns LEVEL2_LaxMonsterActivation on or off for the case.
	bool Lax;
	// What the watching handler returns; 0 means that the special achieved nothing.
	int32_t HandlerResult;
	// Expected:
	bool Runs;
	// 0 when the line is spent, otherwise the special it is left with.
	int32_t SpecialAfter;
	bool Flips;
	// Looked at only when Flips is set: a button must then be waiting to turn the switch back.
	bool FlipUseAgain;
	// The special that picks the click, read only when Flips is set. It can differ from
	// SpecialAfter: a spent one-shot switch ends with 0 but clicks by the 12 it had.
	int32_t FlipSpecial;
	// Variations of the line and the map.
	int Side = 0;
	// The default gives the line an id; with 0, a shot switch with an unused tag is not spent.
	int16_t Id = 1;
	bool Extended = false;
	bool NoFrontSide = false;
	// From 0 up, the handler writes this into the line, to show which special the flip and the
	// developer line go by.
	int32_t HandlerSetsSpecial = -1;
};

// Shorthands for the expected columns.
constexpr bool Runs = true, Refused = false;

// Runs is the answer of the rule, not the success of the special: a handler result of 0 still
// gives Runs, normally with the special kept and no flip. The exception is the shot switch near
// the end, spent despite the 0. The rows after it mostly change one condition each (tag in use,
// extended map, no id, repeatable, generic mover, used instead of shot) and the line then stays.
// Each row sets up its own state, so rows can be added or moved freely.
const FActivationCase ActivationCases[] = {
	// A use switch that acts is spent and flips; pressed again, special 0
	// does nothing, and the press still counts as run.
	{"player uses a one-shot door switch", ACT_Use, 0, 12, 0, 16, Player, 0, ACT_Use, false, 1, Runs, 0, true, false, 12},
	{"the spent switch pressed again", ACT_Use, 0, 0, 0, 16, Player, 0, ACT_Use, false, 0, Runs, 0, false, false, 0},
	{"a repeatable switch keeps its special and returns", ACT_Use, Repeat, 12, 0, 16, Player, 0, ACT_Use, false, 1,
	 Runs, 12, true, true, 12},
	{"a switch whose special fails stays", ACT_Use, 0, 12, 0, 16, Player, 0, ACT_Use, false, 0, Runs, 12, false,
	 false, 0},
	{"the wrong kind of trigger is refused", ACT_Use, 0, 12, 0, 16, Player, 0, ACT_Cross, false, 1, Refused, 12,
	 false, false, 0},
	{"no activator may use a switch", ACT_Use, 0, 12, 5, 16, Nobody, 0, ACT_Use, false, 1, Runs, 0, true, false, 12},
	{"a line without a front side runs but flips nothing", ACT_Use, 0, 12, 0, 16, Player, 0, ACT_Use, false, 1, Runs,
	 0, false, false, 0, 0, 1, false, true},
	{"from the back side", ACT_Cross, 0, 12, 0, 16, Player, 0, ACT_Cross, false, 1, Runs, 0, false, false, 0, 1},
	{"the special the handler left is the one flipped", ACT_Use, Repeat, 12, 0, 16, Player, 0, ACT_Use, false, 1,
	 Runs, 243, true, true, 243, 0, 1, false, false, 243},
	{"a one-shot line still loses a special the handler set", ACT_Use, 0, 12, 0, 16, Player, 0, ACT_Use, false, 1,
	 Runs, 0, true, false, 243, 0, 1, false, false, 243},
	{"use-and-pass lines are used and flip", ACT_UsePass, 0, 12, 0, 16, Player, 0, ACT_Use, false, 1, Runs, 0, true,
	 false, 12},

	// Monsters crossing cross lines.
	{"a monster on a teleport line, strict", ACT_Cross, 0, 70, 0, 0, Monster, 0, ACT_MonsterCross, false, 1, Refused,
	 70, false, false, 0},
	{"a monster on a teleport line, lax", ACT_Cross, 0, 70, 0, 0, Monster, 0, ACT_MonsterCross, true, 1, Runs, 0,
	 false, false, 0},
	{"a monster on a teleport line marked for monsters", ACT_Cross, Monsters, 70, 0, 0, Monster, 0, ACT_MonsterCross,
	 false, 1, Runs, 0, false, false, 0},
	{"a crossing monster kind without an actor needs the mark", ACT_Cross, 0, 70, 0, 0, Nobody, 0, ACT_MonsterCross,
	 true, 1, Refused, 70, false, false, 0},
	{"a crossing missile needs the mark too", ACT_Cross, 0, 70, 0, 0, Missile, 0, ACT_MonsterCross, true, 1, Refused,
	 70, false, false, 0},
	{"a fast door is kept from crossing monsters", ACT_Cross, 0, 12, 5, 64, Monster, MCross, ACT_MonsterCross, true,
	 1, Refused, 12, false, false, 0},
	{"a slow door opens for them, whatever its tag", ACT_Cross, 0, 12, 5, 63, Monster, MCross, ACT_MonsterCross, true,
	 1, Runs, 0, false, false, 0},
	{"a lift line under lax activation", ACT_Cross, 0, 62, 5, 0, Monster, MCross, ACT_MonsterCross, true, 1, Runs, 0,
	 false, false, 0},
	{"a floor line is not theirs", ACT_Cross, 0, 20, 5, 0, Monster, MCross, ACT_MonsterCross, true, 1, Refused, 20,
	 false, false, 0},
	{"a monster-cross line takes monsters without lax activation", ACT_MonsterCross, 0, 20, 5, 0, Monster, 0,
	 ACT_MonsterCross, false, 1, Runs, 0, false, false, 0},
	{"players may cross a cross line", ACT_Cross, 0, 20, 5, 0, Player, 0, ACT_Cross, false, 1, Runs, 0, false, false,
	 0},

	// Any other crossing monster sets off only marked generic movers.
	{"a plain monster on the slow door line", ACT_Cross, 0, 12, 5, 63, Monster, 0, ACT_GenericMonsterCross, true, 1,
	 Refused, 12, false, false, 0},
	{"a plain monster on a marked generic floor", ACT_Cross, Monsters, 201, 5, 0, Monster, 0, ACT_GenericMonsterCross,
	 false, 1, Runs, 0, false, false, 0},
	{"the same monster that may not teleport", ACT_Cross, Monsters, 201, 5, 0, Monster, NoTeleport,
	 ACT_GenericMonsterCross, false, 1, Refused, 201, false, false, 0},
	{"an unmarked generic floor", ACT_Cross, 0, 201, 5, 0, Monster, 0, ACT_GenericMonsterCross, true, 1, Refused, 201,
	 false, false, 0},
	{"a generic crossing without an actor", ACT_Cross, Monsters, 201, 5, 0, Nobody, 0, ACT_GenericMonsterCross, true,
	 1, Refused, 201, false, false, 0},

	// Monsters using and pushing.
	{"a monster uses a tagged door, lax", ACT_Use, 0, 12, 5, 16, Monster, 0, ACT_Use, true, 1, Refused, 12, false,
	 false, 0},
	{"the tagged door marked for monsters", ACT_Use, Monsters, 12, 5, 16, Monster, 0, ACT_Use, false, 1, Runs, 0,
	 true, false, 12},
	{"a monster uses the door of its own sector, lax", ACT_Use, 0, 12, 0, 16, Monster, 0, ACT_Use, true, 1, Runs, 0,
	 true, false, 12},
	{"the same door, strict", ACT_Use, 0, 12, 0, 16, Monster, 0, ACT_Use, false, 1, Refused, 12, false, false, 0},
	{"a secret door is kept from monsters", ACT_Use, Secret, 12, 0, 16, Monster, 0, ACT_Use, true, 1, Refused, 12,
	 false, false, 0},
	{"a monster pushes a teleport line, lax", ACT_Push, 0, 71, 0, 0, Monster, 0, ACT_Push, true, 1, Runs, 0, false,
	 false, 0},
	{"a monster shoots an impact line, lax", ACT_Impact, 0, 24, 5, 0, Monster, 0, ACT_Impact, true, 1, Runs, 0, true,
	 false, 24},
	{"the same, strict", ACT_Impact, 0, 24, 5, 0, Monster, 0, ACT_Impact, false, 1, Refused, 24, false, false, 0},
	{"the stored-only use-and-pass kind matches no line", ACT_UsePass, 0, 20, 0, 0, Player, 0, ACT_UsePass, false, 1,
	 Refused, 20, false, false, 0},

	// Projectiles.
	{"a projectile crosses a cross-type teleport", ACT_Cross, 0, 70, 0, 0, Missile, PCross, ACT_ProjectileCross,
	 false, 1, Runs, 0, false, false, 0},
	{"a projectile crosses a cross-type door", ACT_Cross, 0, 11, 5, 0, Missile, PCross, ACT_ProjectileCross, false, 1,
	 Refused, 11, false, false, 0},
	{"a projectile-hit line hit by a missile flips", ACT_ProjectileHit, 0, 24, 5, 0, Missile, 0, ACT_Impact, false, 1,
	 Runs, 0, true, false, 24},
	{"a projectile-hit line crossed by one does not", ACT_ProjectileHit, 0, 24, 5, 0, Missile, PCross,
	 ACT_ProjectileCross, false, 1, Runs, 0, false, false, 0},
	{"a projectile-hit line is not used", ACT_ProjectileHit, 0, 24, 5, 0, Player, 0, ACT_Use, false, 1, Refused, 24,
	 false, false, 0},

	// A shot switch that found nothing to move, in a classic map.
	{"a shot classic switch with an unused tag is spent", ACT_Impact, 0, 24, UnusedTag, 0, Player, 0, ACT_Impact,
	 false, 0, Runs, 0, true, false, 24},
	{"the tag is in use", ACT_Impact, 0, 24, UsedTag, 0, Player, 0, ACT_Impact, false, 0, Runs, 24, false, false, 0},
	{"in an extended map", ACT_Impact, 0, 24, UnusedTag, 0, Player, 0, ACT_Impact, false, 0, Runs, 24, false, false,
	 0, 0, 1, true},
	{"a line without an id", ACT_Impact, 0, 24, UnusedTag, 0, Player, 0, ACT_Impact, false, 0, Runs, 24, false, false,
	 0, 0, 0},
	{"a repeatable line", ACT_Impact, Repeat, 24, UnusedTag, 0, Player, 0, ACT_Impact, false, 0, Runs, 24, false,
	 false, 0},
	{"a generic mover", ACT_Impact, 0, 203, UnusedTag, 0, Player, 0, ACT_Impact, false, 0, Runs, 203, false, false, 0},
	{"a shot projectile-hit line", ACT_ProjectileHit, 0, 24, UnusedTag, 0, Missile, 0, ACT_Impact, false, 0, Runs, 0,
	 true, false, 24},
	{"without a front side it is spent unflipped", ACT_Impact, 0, 24, UnusedTag, 0, Player, 0, ACT_Impact, false, 0,
	 Runs, 0, false, false, 0, 0, 1, false, true},
	{"a used switch is not a shot one", ACT_Use, 0, 24, UnusedTag, 0, Player, 0, ACT_Use, false, 0, Runs, 24, false,
	 false, 0},
};

// The walker, missile and player body the cases set off lines with; the
// player body lets go of its record before the level goes.
struct FActivators
{
	// Must be declared after the level fixture, so that the destructor runs while the actors still
	// exist.
	explicit FActivators(FLevelFixture &level)
	    : MonsterActor(level.Spawn<ALevelWalker>(200, 64)), MissileActor(level.Spawn<ALevelMissile>(200, 32)),
	      PlayerActor(level.Spawn<ALevelWalker>(200, 96))
	{
		// The record is the one thing set here that tells this walker from the monster.
		PlayerActor->playerrecord = &G_Players[0];
	}
	~FActivators() { PlayerActor->playerrecord = nullptr; }

	// Gives the actor for a case with exactly the case's crossing and teleport flags, or null for
	// Nobody.
	AActor *Pick(EWho who, uint32_t flags2)
	{
		AActor *actor = who == Monster ? MonsterActor : who == Missile ? MissileActor : who == Player ? PlayerActor
		                                                                                              : nullptr;
		if (actor == nullptr)
			return nullptr;
		const uint32_t extra = MCross | PCross | NoTeleport;
		// The actors are shared by all cases, so flags of an earlier one are taken off first.
		// Without this, the MCross of the door rows would still be on the monster in the plain
		// monster rows.
		actor->flagword2 = (actor->flagword2 & ~extra) | flags2;
		return actor;
	}

	AActor *MonsterActor, *MissileActor, *PlayerActor;
};

// Two rooms side by side that meet at x = 128. The first keeps tag 0 and the second gets the used
// tag.
FMapFixture TwoTaggedRooms()
{
	std::vector<FMapPolygon> rooms = {TestRoom(0, 0, 128, 128, 0), TestRoom(128, 0, 256, 128, 0)};
	// The tag has to be set before the map is built from the rooms on the next line.
	rooms[1].Sector.Tag = int16_t(UsedTag);
	return {"two rooms", rooms, MapFromPolygons(rooms, "WALL")};
}

// A switch of one-frame states between two made-up texture ids, put on the
// middle of the sides the cases flip, with the two clicks known by name.
constexpr int SwitchOff = 0x7001, SwitchOn = 0x7002;

// Replaces the switch and sound tables for as long as it lives, so the flips don't depend on real
// texture or sound data.
struct FFixtureSwitch
{
	FFixtureSwitch()
	{
		State.Hold(SwitchTable).Hold(SoundTable);
		S_AddSoundRecord("{ no sound }", -1);
		// The ids are kept because the recorder reports sounds by id, not by name.
		NormalClick = int(S_AddSoundRecord("switches/normbutn", -1));
		ExitClick = int(S_AddSoundRecord("switches/exitbutn", -1));
		// Comes after the last added record, so that both clicks can be found by name.
		S_RebuildSoundHash();
		// Builds an entry that starts from one texture and has a single frame showing the other.
		auto state = [](int from, int shows) {
			auto anim = std::make_unique<FSwitchAnim>();
			anim->fromTexture = int16_t(from);
			anim->frameTimes = {0};
			anim->frameTextures = {int16_t(shows)};
			return anim;
		};
		SwitchTable.Add(state(SwitchOff, SwitchOn));
		SwitchTable.Add(state(SwitchOn, SwitchOff));
		// Links the two looks by index: entry 0 goes from off to on and entry 1 back again. The
		// indexes follow the order of the two Add calls above.
		SwitchTable.SwitchAnims[0]->otherIndex = 1;
		SwitchTable.SwitchAnims[1]->otherIndex = 0;
		SwitchTable.Seal();
		State.OnExit([] { EndButtons(); });
	}
	// Static, as the exit action and Reset call it without a fixture object.
	static void EndButtons()
	{
		FThinkerWalker walker(&DActiveButton::StaticClass, 128);
		while (DThinker *button = walker.Next())
			button->Destroy();
		// Carried out once the walk is over, so that a button of one case is not counted by
		// HasButton in the next.
		DObject::DestroyPendingObjects();
	}
	// The side shows the switch unpressed and no button runs.
	static void Reset(FSide &side)
	{
		EndButtons();
		// With 0 above and below, the middle is the one part of the side that shows a switch
		// texture of this table.
		side.TopTexture = side.BottomTexture = 0;
		side.MidTexture = SwitchOff;
	}
	static bool HasButton()
	{
		FThinkerWalker walker(&DActiveButton::StaticClass, 128);
		return walker.Next() != nullptr;
	}
	int ClickOf(int32_t special) const
	{
		// These four specials click with the exit sound. That is how the case whose handler leaves
		// 243 shows that the flip goes by the new special: the stored 12 would give the normal
		// click.
		const bool exits = special == 74 || special == 75 || special == 243 || special == 244;
		return exits ? ExitClick : NormalClick;
	}

	FScopedState State;
	int NormalClick = 0, ExitClick = 0;
};

// Writes all that a case varies on the line. The front side is passed in because an earlier case
// may have left -1 in the line.
void SetUpLine(FLine &line, const FActivationCase &c, int32_t frontSide)
{
	// The activation kind is a field inside the flag word, so the old kind is masked out before
	// the new one is shifted in. The other flags of the line stay as the map made them.
	line.Flags = (line.Flags & ~(LF_ActivationMask | Repeat | Monsters | Secret)) | c.LineFlags |
	             (uint32_t(c.Type) << LF_ActivationShift);
	line.Special = uint8_t(c.Special);
	// The last three arguments are the same in every case and differ from one another, so a
	// swapped or dropped argument shows; -4 also checks the sign.
	const int32_t args[5] = {c.Arg0, c.Arg1, 30, -4, 5};
	std::copy(args, args + 5, line.Args);
	line.Id = c.Id;
	line.SideFront = c.NoFrontSide ? -1 : frontSide;
}
}  // namespace

TEST(LineSpecialActivation, WhoSetsOffWhichLineAndWhatIsLeft)
{
	FLevelFixture level(TwoTaggedRooms());
	FActivators activators(level);
	FFixtureSwitch fixtureSwitch;
	FLine &line = FLevelFixture::LineBetween(0, 0, 0, 128);
	// Saved before the loop, since cases without a front side overwrite the line's own index.
	const int32_t frontSide = line.SideFront;
	// Points at the side itself, so a case without a front side can still check that its texture
	// was left alone.
	FSide *const front = &Level.Sides[size_t(frontSide)];
	const bool wasDeveloper = developer;
	level.State.Keep(Watch).OnExit([wasDeveloper] { developer = wasDeveloper; });
	// Switched on so that the message of each activation can be checked as well.
	developer = true;

	for (const FActivationCase &c : ActivationCases)
	{
		SCOPED_TRACE(c.Name);
		// Lives for one case: the handler swapped in for its special is put back before the next
		// case swaps another.
		FScopedState state;
		// Special 0 is watched too, which is how the spent switch pressed again is seen to run its
		// handler.
		state.Hold(LineSpecialHandlers[size_t(c.Special)], WatchingHandler);
		Watch = FHandlerWatch{};
		Watch.Result = c.HandlerResult;
		Watch.SetSpecial = c.HandlerSetsSpecial;
		SetUpLine(line, c, frontSide);
		// Set or cleared outright, so that no case inherits the setting of the one before.
		LevelState.Flags2 = c.Lax ? LevelState.Flags2 | LEVEL2_LaxMonsterActivation
		                          : LevelState.Flags2 & ~LEVEL2_LaxMonsterActivation;
		LevelState.Flags = c.Extended ? LevelState.Flags | LEVEL_ExtendedMap : LevelState.Flags & ~LEVEL_ExtendedMap;
		AActor *activator = activators.Pick(c.Who, c.Flags2);

		// The question alone changes nothing and agrees with the run.
		unsigned char before[sizeof(FLine)];
		// A copy of the whole line catches a change to any of its members, including those no case
		// names.
		memcpy(before, &line, sizeof(FLine));
		EXPECT_EQ(P_CanTriggerLine(&line, activator, c.Kind), c.Runs);
		EXPECT_EQ(memcmp(before, &line, sizeof(FLine)), 0);
		EXPECT_EQ(Watch.Calls, 0);

		// Takes the flip of the previous case back, for the line shares one side in all cases.
		FFixtureSwitch::Reset(*front);
		FSequenceRecordingScope clicks;
		FOutputCapture output(1);
		EXPECT_EQ(P_TriggerLineSpecial(&line, activator, c.Side, c.Kind), c.Runs);
		// Ends the capture before the checks below, so that their failure messages don't land in
		// the captured text.
		const std::string text = output.Finish();

		EXPECT_EQ(Watch.Calls, c.Runs ? 1 : 0);
		if (c.Runs)
		{
			EXPECT_EQ(Watch.Line, &line);
			EXPECT_EQ(Watch.Activator, activator);
			EXPECT_EQ(Watch.BackSide, c.Side == 1);
			EXPECT_EQ(std::vector<int32_t>(Watch.Args, Watch.Args + 5),
			          (std::vector<int32_t>{c.Arg0, c.Arg1, 30, -4, 5}));
		}
		EXPECT_EQ(int(line.Special), c.SpecialAfter);
		// A flip shows the pressed look on the front side and clicks by the
		// special; only a repeatable line leaves a button to turn it back.
		EXPECT_EQ(front->MidTexture, c.Flips ? SwitchOn : SwitchOff);
		EXPECT_EQ(FFixtureSwitch::HasButton(), c.Flips && c.FlipUseAgain);
		// An ASSERT, because the first sound is read below and must exist.
		ASSERT_EQ(SequenceRecorder.OriginSounds.size(), c.Flips ? 1u : 0u);
		if (c.Flips)
		{
			EXPECT_EQ(SequenceRecorder.OriginSounds[0].Id, fixtureSwitch.ClickOf(c.FlipSpecial));
		}
		// The message names the special found after the handler ran but before a one-shot line is
		// cleared: the case that sets 243 reports 243 although the line ends with 0.
		const int32_t reported = c.HandlerSetsSpecial >= 0 ? c.HandlerSetsSpecial : c.Special;
		// Silence is expected for a handler result of 0, even where the shot switch is spent and
		// flips.
		const std::string message =
			c.Runs && c.HandlerResult != 0 ? "Line special " + std::to_string(reported) + " activated\n" : "";
		EXPECT_EQ(text, message);
	}
}

// The developer line goes only to developers.
TEST(LineSpecialActivation, QuietWithoutDeveloper)
{
	FLevelFixture level(TwoTaggedRooms());
	FLine &line = FLevelFixture::LineBetween(0, 0, 0, 128);
	const bool wasDeveloper = developer;
	level.State.Keep(Watch).Hold(LineSpecialHandlers[12], WatchingHandler);
	level.State.OnExit([wasDeveloper] { developer = wasDeveloper; });
	developer = false;
	Watch = FHandlerWatch{};
	// A success, which would print the message for a developer. With the call count below, this
	// shows that the silence comes from the setting and not from a line that didn't run.
	Watch.Result = 1;
	line.Flags = (line.Flags & ~LF_ActivationMask) | (uint32_t(ACT_Use) << LF_ActivationShift);
	line.Special = 12;
	FOutputCapture output(1);
	EXPECT_TRUE(P_TriggerLineSpecial(&line, nullptr, 0, ACT_Use));
	EXPECT_EQ(output.Finish(), "");
	EXPECT_EQ(Watch.Calls, 1);
}

// A monster walking over the lines of a real move reaches the rule with the
// kind the movement code chose: the generic-crossing walker stays out of the
// slow door's way, the one with ACTIVATEMCROSS opens it.
TEST(LineSpecialActivation, CrossingMonstersByTheirFlags)
{
	FLevelFixture level(TwoTaggedRooms());
	// The two-sided line where the rooms meet.
	FLine &middle = FLevelFixture::LineBetween(128, 0, 128, 128);
	level.State.Keep(Watch).Hold(LineSpecialHandlers[12], WatchingHandler);
	// Lax in both rounds, so the walker's flag is the one thing that decides.
	LevelState.Flags2 |= LEVEL2_LaxMonsterActivation;
	for (const bool crossFlag : {false, true})
	{
		SCOPED_TRACE(crossFlag ? "ACTIVATEMCROSS" : "no crossing flag");
		Watch = FHandlerWatch{};
		Watch.Result = 1;
		// Set up afresh each round, so the result does not rest on what the round before left on
		// the line.
		middle.Flags = (middle.Flags & ~LF_ActivationMask) | (uint32_t(ACT_Cross) << LF_ActivationShift);
		middle.Special = 12;
		middle.Args[0] = 0;
		// A speed of 16 is below the 64 at which the fast door row is refused.
		middle.Args[1] = 16;
		AActor *walker = level.Spawn<ALevelWalker>(112, 64);
		if (crossFlag)
			walker->flagword2 |= AActor::MF2_ACTIVATEMCROSS;
		// The move takes the walker's centre from x = 112 to 136, over the line at 128. If it
		// failed, nothing would be crossed and the checks below would mean nothing.
		ASSERT_TRUE(P_AttemptMove(walker, Units(136), Units(64), false, false));
		EXPECT_EQ(Watch.Calls, crossFlag ? 1 : 0);
		EXPECT_EQ(Watch.Activator, crossFlag ? walker : nullptr);
		EXPECT_EQ(int(middle.Special), crossFlag ? 0 : 12);
		// The walker now stands at x = 136, just where the one of the next round has to go.
		walker->Destroy();
	}
}

// A classic map's shootable switch (line type 24, a one-shot impact floor)
// whose tag no sector carries is spent and flipped when shot, though its
// special found nothing to move; with its tag in use it stays for the next
// shot. The line's id is its tag there, as map loading reads it.
TEST(LineSpecialActivation, ClassicShotSwitchWithoutTaggedSectorsIsSpent)
{
	FMapFixture map = TwoTaggedRooms();
	// Makes sure there is an entry for each of the four walls before two of them are filled in.
	map.Rooms[0].Edges.resize(4);
	map.Rooms[0].Edges[0].Special = 24;  // west wall
	map.Rooms[0].Edges[0].Tag = int16_t(UnusedTag);
	map.Rooms[0].Edges[1].Special = 24;  // north wall
	map.Rooms[0].Edges[1].Tag = int16_t(UsedTag);
	// TwoTaggedRooms has already built a map from the plain rooms, so it is built again with the
	// two switches in it.
	map.Map = MapFromPolygons(map.Rooms, "WALL");
	FLevelFixture level(map);
	AActor *missile = level.Spawn<ALevelMissile>(64, 64);
	FLine &unused = FLevelFixture::LineBetween(0, 0, 0, 128);
	FLine &used = FLevelFixture::LineBetween(0, 128, 128, 128);
	// Being spent depends on an id other than 0, so the id is checked here first.
	ASSERT_EQ(unused.Id, UnusedTag);
	// The same special on both lines leaves the tag as the difference under test, and one swapped
	// handler serves both.
	ASSERT_EQ(int(unused.Special), int(used.Special));
	const int special = unused.Special;
	ASSERT_NE(special, 24);  // translated
	ASSERT_EQ(unused.Flags & LF_ActivationMask, uint32_t(ACT_Impact) << LF_ActivationShift);
	// The floor moves nothing either way (a mover already on the tagged one).
	level.State.Keep(Watch).Hold(LineSpecialHandlers[size_t(special)], WatchingHandler);
	// The fresh watch returns 0, which tells the caller that nothing moved.
	Watch = FHandlerWatch{};
	FFixtureSwitch fixtureSwitch;
	FSide &unusedFront = Level.Sides[size_t(unused.SideFront)];
	FSide &usedFront = Level.Sides[size_t(used.SideFront)];
	FFixtureSwitch::Reset(unusedFront);
	FFixtureSwitch::Reset(usedFront);

	FSequenceRecordingScope clicks;
	// Both shots count as run; what differs is what they leave behind.
	EXPECT_TRUE(P_TriggerLineSpecial(&unused, missile, 0, ACT_Impact));
	EXPECT_TRUE(P_TriggerLineSpecial(&used, missile, 0, ACT_Impact));
	EXPECT_EQ(int(unused.Special), 0);
	EXPECT_EQ(int(used.Special), special);
	EXPECT_EQ(unusedFront.MidTexture, SwitchOn);
	EXPECT_EQ(usedFront.MidTexture, SwitchOff);
	EXPECT_FALSE(FFixtureSwitch::HasButton());
	// One click for two shots: the line whose tag is in use makes no sound.
	ASSERT_EQ(SequenceRecorder.OriginSounds.size(), 1u);
	EXPECT_EQ(SequenceRecorder.OriginSounds[0].Id, fixtureSwitch.NormalClick);
	// The handler ran for both lines, so the kept switch was not simply refused.
	EXPECT_EQ(Watch.Calls, 2);
}
