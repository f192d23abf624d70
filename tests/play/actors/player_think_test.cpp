// The player think: commands from rest through whole play tics, with the
// values worked out by hand from a walking thrust of 51200 (6400 x 0x800 x 35
// / 8960), the fine table's sine and cosine (0 and 65536 at the right angles)
// and floor friction 0xE800; the view height and bob; the death think;
// falling damage by mode; and the timed effects of a living player.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "console/c_console.h"
#include "game/d_gameflags.h"
#include "game/d_main.h"
#include "game/d_net.h"
#include "game/d_netgame.h"
#include "game/g_demo.h"
#include "game/g_game.h"
#include "game/g_gamestate.h"
#include "game/g_gamevars.h"
#include "game/g_level.h"
#include "maps/r_defs.h"
#include "play/actors/b_bot.h"
#include "play/actors/p_player.h"
#include "play/actors/p_playerthink.h"
#include "play/actors/p_tick.h"
#include "tests/play/actors/movement_support.h"
#include "tests/play/actors/recorders.h"
#include "ui/menus/m_menu.h"
#include "ui/statusbar/sbar.h"

namespace
{
constexpr fixed_t Walk = 51200;  // forward 6400 on a normal floor
// A 360th of the full circle of 2 to the 32nd, rounded down to 11930464.
constexpr angle_t Degree = 0xB60B60;

// Server settings change at once only while the game starts up; at other
// times they travel as net commands.
void StoreSettings(const std::function<void()> &change)
{
	// The real state is put back as soon as the change has run, so the game counts as starting up
	// only for that one call.
	const int gameState = Game.GameState;
	Game.GameState = GS_Startup;
	change();
	Game.GameState = gameState;
}

// A room (0,0)-(256,256); east of it a nook (256,0)-(320,256) whose ceiling
// is 40 units up; north a step (0,256)-(256,384) 24 up; west a sector
// (-256,0)-(0,256) under water.
FMapFixture ThinkRoomMap()
{
	// The ceiling is lowered before the polygon is copied into the list. A change made to it
	// afterwards would not reach the map.
	FMapPolygon nook = TestRoom(256, 0, 320, 256, 0);
	nook.Sector.CeilingHeight = 40;
	std::vector<FMapPolygon> rooms = {TestRoom(0, 0, 256, 256, 0), nook, TestRoom(0, 256, 256, 384, 24),
	                                  TestRoom(-256, 0, 0, 256, 0)};
	return FMapFixture{"thinkroom", rooms, MapFromPolygons(rooms, "WALL")};
}

// The level that the tests below share as a type, though each case builds its own. It puts the
// settings at zero and can place player 0 and run tics; a case changes only what it is about.
class FThinkRoom : public FMoveLevel
{
public:
	FThinkRoom() : FMoveLevel(ThinkRoomMap())
	{
		State.Hold(Game.Paused).Hold(Game.NetworkGame).Hold(Game.MultiplayerGame).Hold(Game.GameState, GS_Level);
		State.Hold(Game.DemoPlayback).Hold(M_MenuOpen).Hold(ConsoleState, CST_Hidden).Hold(StatusBar, nullptr);
		State.Hold(BotController.freezeFlags).Keep(NoViewInterpolation).Keep(PlayerThink);
		// The settings are copied as plain numbers while they still have their old values, and so
		// before the zeroing below. They have to go back the way they were set, through
		// StoreSettings.
		State.OnExit([flags = int(dmflags), flags2 = int(dmflags2), mode = int(deathmatch)] {
			StoreSettings([&] {
				dmflags = flags;
				dmflags2 = flags2;
				deathmatch = mode;
			});
		});
		StoreSettings([] {
			dmflags = 0;
			dmflags2 = 0;
			deathmatch = 0;
		});
		LevelState.AirControl = 256;  // the default 1/256
		// With a supply of 0 nobody drowns, so only the cases that set a supply deal with air.
		LevelState.AirSupply = 0;
		// The timed effects and the view bob go by the hub time. Starting from 0 makes their phase
		// depend on what a case sets.
		LevelState.HubTime = LevelState.LevelTime = 0;
		LevelState.Flags = LevelState.Flags2 = 0;
		// The middle of the west sector. The flag is set on the built sector, since the polygon
		// describes only its shape and heights.
		SectorAt(-128, 128).MoreFlags |= SECF_UnderWater;
	}

	// Player 0's body at rest on the floor at map units, facing east.
	APlayerPawn *Place(double x, double y)
	{
		AMovePawn *body = SpawnPlayer(x, y);
		GiveRestingState(body);
		body->Angle = 0;
		body->viewheight = 41 * FRACUNIT;
		body->jumpz = 8 * FRACUNIT;
		// Factors of 1.0 for walking and running, so a command's speed reaches the thrust unscaled
		// and the hand-worked numbers hold.
		body->forwardmove[0] = body->forwardmove[1] = FRACUNIT;
		body->sidemove[0] = body->sidemove[1] = FRACUNIT;
		body->runhealth = 0;
		body->speed = FRACUNIT;
		FPlayer &player = G_Players[0];
		// Player and body each have a health of their own, and the two have to start out equal.
		player.health = body->health = 100;
		player.crouchScale = FRACUNIT;
		player.eyeHeight = 41 * FRACUNIT;
		// A quarter for the moving bob and none for the still one. The view cases count on both.
		player.playerInfo.MoveBob = FRACUNIT / 4;
		player.playerInfo.StillBob = 0;
		player.viewTarget = body;
		return body;
	}

	// Whole play tics with the command given again before each.
	static void Run(const FUserCmd &cmd, int tics)
	{
		// The command is written again for every tic because the think alters it in place, for
		// example when it clamps an up move. A whole world tic also moves the body, which
		// P_RunPlayerTic alone does not.
		for (int tic = 0; tic < tics; ++tic)
		{
			G_Players[0].ticCmd.UserCmd = cmd;
			P_AdvanceWorldTic();
		}
	}
};

// Covers the common parts of a command. Pitch and up speed stay 0, and a caller sets them on the
// result.
FUserCmd Command(int16_t forward, int16_t side = 0, int16_t yaw = 0, uint8_t buttons = 0)
{
	FUserCmd cmd{};
	cmd.ForwardSpeed = forward;
	cmd.SideSpeed = side;
	cmd.YawDelta = yaw;
	cmd.ButtonBits = buttons;
	return cmd;
}

// One row of the command table: what is pressed, for how many whole tics, and what to expect after
// the last one.
struct FFromRest
{
	const char *Name;
	FUserCmd Cmd;
	int Tics;
	// Before the first tic, after the body is placed.
	std::function<void(FPlayer &, APlayerPawn *)> Prepare;
	std::function<void(const FPlayer &, const APlayerPawn *)> Check;
};

const auto Nothing = [](FPlayer &, APlayerPawn *) {};
}  // namespace

TEST(PlayerThink, CommandsFromRest)
{
	const fixed_t startX = 128 * FRACUNIT, startY = 128 * FRACUNIT;
	FUserCmd lookUp = Command(0);
	// A positive delta looks up, and looking up makes the body's pitch negative.
	lookUp.PitchDelta = 1000;
	FUserCmd lookAndWalk = lookUp;
	lookAndWalk.ForwardSpeed = 6400;
	FUserCmd lookDown = Command(0);
	lookDown.PitchDelta = -1000;
	FUserCmd centre = Command(0);
	// A special value and not an angle: it brings the view back to level at once.
	centre.PitchDelta = CenterViewPitch;
	FUserCmd rise = Command(0);
	rise.UpSpeed = 2000;  // clamped to 768: 6 units a tic
	FUserCmd land = Command(0);
	// Likewise special: it ends the flight and is not clamped like an ordinary up move.
	land.UpSpeed = StopFlyingUpMove;

	const FFromRest cases[] = {
		// Each tic: momentum += thrust, X += momentum, momentum x= 0xE800.
		{"walk", Command(6400), 4, Nothing,
		 [&](const FPlayer &player, const APlayerPawn *body) {
			 // The momentum before friction is 51200, 97600, 139650 and 177757, which adds up to
			 // 466207. Friction makes 46400, 88450, 126557 and 161092 of it, each rounded down.
			 EXPECT_EQ(body->X, startX + 466207);
			 EXPECT_EQ(body->MomX, 161092);
			 EXPECT_EQ(body->Y, startY);
			 EXPECT_EQ(player.bobVelX, 161092);  // 2048 x 6400 >> 8 pushes the bob as much
		 }},
		{"run", Command(12800), 4, Nothing,
		 [&](const FPlayer &, const APlayerPawn *body) {
			 // Twice the thrust, 102400 a tic. The distance is one more than twice the walk's
			 // 466207 because the rounding falls differently.
			 EXPECT_EQ(body->X, startX + 932415);
			 EXPECT_EQ(body->MomX, 322185);
		 }},
		// Side 10240 runs: 81920 a tic to the right, at 270 degrees; the
		// friction's products round down, away from zero here.
		{"strafe", Command(0, 10240), 4, Nothing,
		 [&](const FPlayer &, const APlayerPawn *body) {
			 // The steps are 81920, 156160, 223440 and 284413, together 745933. After the third
			 // one friction gives -202492.5, which becomes -202493.
			 EXPECT_EQ(body->Y, startY - 745933);
			 EXPECT_EQ(body->MomY, -257750);
			 EXPECT_EQ(body->X, startX);
		 }},
		{"yaw", Command(0, 0, 300), 4, Nothing,
		 [&](const FPlayer &, const APlayerPawn *body) {
			 // 4 tics of 300, where one unit of the command is 65536 units of the angle.
			 EXPECT_EQ(body->Angle, angle_t(1200) << 16);
			 EXPECT_EQ(body->X, startX);
		 }},
		{"quick turn ignores yaw", Command(0, 0, 300, BT_QuickTurn), 9, Nothing,
		 [&](const FPlayer &player, const APlayerPawn *body) {
			 // All the turning comes from the nine steps. The 300 of each command is dropped while
			 // the turn lasts.
			 EXPECT_EQ(body->Angle, 9 * QuickTurnStep);
			 EXPECT_EQ(player.quickTurnTics, 0);
		 }},
		{"yaw again after the quick turn", Command(0, 0, 300, BT_QuickTurn), 10, Nothing,
		 [&](const FPlayer &, const APlayerPawn *body) {
			 // The button is still down on the tenth tic but does not start another turn, so the
			 // yaw counts again.
			 EXPECT_EQ(body->Angle, 9 * QuickTurnStep + (angle_t(300) << 16));
		 }},
		{"jump", Command(0, 0, 0, BT_Jump), 1, Nothing,
		 [&](const FPlayer &player, const APlayerPawn *body) {
			 EXPECT_GT(body->Z, body->FloorZ);
			 EXPECT_EQ(player.jumpDelayTics, JumpDelay);
		 }},
		{"a crouched jump stands up", Command(0, 0, 0, BT_Jump), 1,
		 [](FPlayer &player, APlayerPawn *) {
			 // Starts fully crouched, with the eyes lowered to match.
			 player.crouchScale = CrouchedScale;
			 player.crouchEyeOffset = -20 * FRACUNIT;
		 },
		 [&](const FPlayer &player, const APlayerPawn *body) {
			 // The press is spent on standing up. The body stays on the floor, and one tic raises
			 // the scale only part of the way.
			 EXPECT_EQ(body->Z, body->FloorZ);
			 EXPECT_EQ(player.crouchToggle, 1);
			 EXPECT_GT(player.crouchScale, CrouchedScale);
		 }},
		// 1.0 - 6 x 5461 is still 2 above half; the seventh step reaches it.
		{"crouch, six steps", Command(0, 0, 0, BT_Crouch), 6, Nothing,
		 [&](const FPlayer &player, const APlayerPawn *) { EXPECT_EQ(player.crouchScale, 32770); }},
		{"crouch, seven steps", Command(0, 0, 0, BT_Crouch), 7, Nothing,
		 [&](const FPlayer &player, const APlayerPawn *) {
			 // A full seventh step would give 27309, so the scale is stopped at half. The eyes
			 // follow it: half of 41 units left, and an offset of as much below the standing
			 // height.
			 EXPECT_EQ(player.crouchScale, CrouchedScale);
			 EXPECT_EQ(player.eyeHeight, 41 * FRACUNIT / 2);
			 EXPECT_EQ(player.crouchEyeOffset, -41 * FRACUNIT / 2);
			 EXPECT_EQ(player.crouchEyeDelta, -41 * FRACUNIT / 2);
		 }},
		{"look up stops at 32 degrees", lookUp, 100, Nothing,
		 [&](const FPlayer &, const APlayerPawn *body) { EXPECT_EQ(body->Pitch, LookUpLimit); }},
		{"look down stops at 56 degrees", lookDown, 100, Nothing,
		 [&](const FPlayer &, const APlayerPawn *body) { EXPECT_EQ(body->Pitch, LookDownLimit); }},
		// Taken in 64 bits, a pitch at either end of its range cannot wrap
		// round to the other side.
		{"looking up from the top of the range", lookUp, 1,
		 [](FPlayer &, APlayerPawn *body) { body->Pitch = INT32_MIN + 5; },
		 [&](const FPlayer &, const APlayerPawn *body) { EXPECT_EQ(body->Pitch, LookUpLimit); }},
		{"looking down from the bottom of the range", lookDown, 1,
		 [](FPlayer &, APlayerPawn *body) { body->Pitch = INT32_MAX - 5; },
		 [&](const FPlayer &, const APlayerPawn *body) { EXPECT_EQ(body->Pitch, LookDownLimit); }},
		{"-32768 centres", centre, 1, [](FPlayer &, APlayerPawn *body) { body->Pitch = LookDownLimit; },
		 [&](const FPlayer &, const APlayerPawn *body) { EXPECT_EQ(body->Pitch, 0); }},
		{"1/256 of the thrust in the air", Command(6400), 1,
		 [](FPlayer &, APlayerPawn *body) { body->Z = 64 * FRACUNIT; },
		 [&](const FPlayer &, const APlayerPawn *body) {
			 // 51200 / 256 is 200. The momentum is still the full 200 after the tic, so floor
			 // friction does not act in the air.
			 EXPECT_EQ(body->MomX, Walk / 256);
			 EXPECT_EQ(body->X, startX + Walk / 256);
		 }},
		{"locked keeps only use", Command(6400, 2560, 300, BT_Use | BT_Jump), 1,
		 [](FPlayer &player, APlayerPawn *) { player.stateFlags |= PLF_LOCKED; },
		 [&](const FPlayer &player, const APlayerPawn *body) {
			 // Movement, turning and jumping are all gone. The jump is taken out before the
			 // buttons are remembered, so it does not count as held afterwards.
			 EXPECT_EQ(body->X, startX);
			 EXPECT_EQ(body->Angle, 0u);
			 EXPECT_EQ(body->Z, body->FloorZ);
			 EXPECT_EQ(player.previousButtons, BT_Use);
		 }},
		{"frozen turns but does not move", Command(6400, 2560, 300), 1,
		 [](FPlayer &player, APlayerPawn *) { player.stateFlags |= PLF_FROZEN; },
		 [&](const FPlayer &, const APlayerPawn *body) {
			 // Only the movement is held back; the one tic of yaw goes through.
			 EXPECT_EQ(body->X, startX);
			 EXPECT_EQ(body->Angle, angle_t(300) << 16);
		 }},
		{"reaction time: looks, does not move", lookAndWalk, 3,
		 [](FPlayer &, APlayerPawn *body) { body->reactiontime = 3; },
		 [&](const FPlayer &, const APlayerPawn *body) {
			 // The third tic brings the count to 0 but is still held, so the body could move from
			 // the fourth on. The look up adds 1000 on each of the three.
			 EXPECT_EQ(body->X, startX);
			 EXPECT_EQ(body->Pitch, -3 * (1000 << 16));
			 EXPECT_EQ(body->reactiontime, 0);
		 }},
		{"fly up", rise, 1,
		 [](FPlayer &, APlayerPawn *body) {
			 // Flight takes both flags. Without MF_NOGRAVITY the body would fall back within the
			 // tic.
			 body->flagword1 |= AActor::MF_NOGRAVITY;
			 body->flagword2 |= AActor::MF2_FLIGHTMODE;
		 },
		 [&](const FPlayer &player, const APlayerPawn *body) {
			 // The clamped value is written back into the player's command, not just used for the
			 // move.
			 EXPECT_EQ(player.ticCmd.UserCmd.UpSpeed, UpMoveLimit);
			 EXPECT_GE(body->Z, 5 * FRACUNIT);  // 6 up, less the flight bob
		 }},
		// A charge runs 100 straight ahead whatever the command says.
		{"a charge runs straight ahead", Command(0, 2560, 300), 1,
		 [](FPlayer &, APlayerPawn *body) { body->flagword1 |= AActor::MF_JUSTATTACKED; },
		 [&](const FPlayer &, const APlayerPawn *body) {
			 EXPECT_EQ(body->Angle, 0u);
			 // The thrust is four times the walk's, 204800, and friction leaves 185600 of it. The
			 // sideways speed and the yaw in the command do nothing, and the flag is spent after
			 // one tic.
			 EXPECT_EQ(body->X, startX + 4 * Walk);
			 EXPECT_EQ(body->MomX, 185600);
			 EXPECT_EQ(body->Y, startY);
			 EXPECT_EQ(body->flagword1 & AActor::MF_JUSTATTACKED, 0u);
		 }},
		{"the field of view closes 7 degrees a tic", Command(0), 4,
		 [](FPlayer &player, APlayerPawn *) {
			 // 60, 67, 74, 81, 88.
			 player.currentFov = 60;
			 player.wantedFov = 90;
		 },
		 [&](const FPlayer &player, const APlayerPawn *) { EXPECT_EQ(player.currentFov, 88.0f); }},
		{"and the last 7 at once", Command(0), 5,
		 [](FPlayer &player, APlayerPawn *) {
			 // From the 88 of the fourth tic the gap is 2, less than a whole step, so the view
			 // lands on 90 and does not pass it.
			 player.currentFov = 60;
			 player.wantedFov = 90;
		 },
		 [&](const FPlayer &player, const APlayerPawn *) { EXPECT_EQ(player.currentFov, 90.0f); }},
		{"a fortieth of a wide gap", Command(0), 1,
		 [](FPlayer &player, APlayerPawn *) {
			 // A fortieth of the 400 degrees between is 10. That is more than the usual 7, so the
			 // larger step is taken.
			 player.currentFov = 10;
			 player.wantedFov = 410;
		 },
		 [&](const FPlayer &player, const APlayerPawn *) { EXPECT_EQ(player.currentFov, 20.0f); }},
		{"-32768 ends the flight", land, 1,
		 [](FPlayer &, APlayerPawn *body) {
			 body->flagword1 |= AActor::MF_NOGRAVITY;
			 body->flagword2 |= AActor::MF2_FLIGHTMODE;
		 },
		 [&](const FPlayer &, const APlayerPawn *body) { EXPECT_EQ(body->flagword1 & AActor::MF_NOGRAVITY, 0u); }},
	};
	for (const FFromRest &c : cases)
	{
		SCOPED_TRACE(c.Name);
		// A new level for each row, so flags and momentum from one command cannot reach the next.
		// Prepare runs after Place, because Place sets the values that it changes.
		FThinkRoom room;
		APlayerPawn *body = room.Place(128, 128);
		FPlayer &player = G_Players[0];
		c.Prepare(player, body);
		FThinkRoom::Run(c.Cmd, c.Tics);
		c.Check(player, body);
	}
}

// Held on the ground, the jump button jumps again once the 18-tic delay is
// over (the body stays where it is: only the think runs); in water and in
// flight it lifts at its own speeds.
TEST(PlayerThink, JumpDelaySwimAndFly)
{
	{
		FThinkRoom room;
		APlayerPawn *body = room.Place(128, 128);
		std::vector<int> starts;
		for (int tic = 0; tic < 40; ++tic)
		{
			// The body is never moved, so the momentum of a jump would stay. Clearing it before
			// each tic makes any upward momentum mean a jump on that very tic.
			body->MomZ = 0;
			G_Players[0].ticCmd.UserCmd = Command(0, 0, 0, BT_Jump);
			P_RunPlayerTic(&G_Players[0]);
			if (body->MomZ != 0)
			{
				starts.push_back(tic);
				EXPECT_EQ(body->MomZ, 8 * FRACUNIT) << tic;
				EXPECT_EQ(G_Players[0].jumpDelayTics, JumpDelay) << tic;
			}
		}
		// Each jump sets the delay to 18, and 40 tics leave room for three. The next one would
		// come on tic 54.
		EXPECT_EQ(starts, (std::vector<int>{0, 18, 36}));
	}
	// The jump button lifts a swimming body at 4 and a flying one at 3; an up
	// move lifts a swimming body at 512 a step, 768 steps at most.
	struct
	{
		const char *Name;
		// The sign picks the place: -128 is the sector under water, 128 the dry room.
		double X;
		uint32_t Flags1;
		uint8_t Buttons;
		int16_t Up;
		fixed_t MomZ;
	} lifts[] = {
		{"jump under water", -128, 0, BT_Jump, 0, SwimUpSpeed},
		{"jump flying", 128, AActor::MF_NOGRAVITY, BT_Jump, 0, FlyUpSpeed},
		{"up move under water", -128, 0, 0, 300, 300 * UpMoveScale},
		{"up move under water, clamped", -128, 0, 0, -3000, -UpMoveLimit * UpMoveScale},
	};
	for (const auto &c : lifts)
	{
		SCOPED_TRACE(c.Name);
		FThinkRoom room;
		APlayerPawn *body = room.Place(c.X, 128);
		body->flagword1 |= c.Flags1;
		// Only the think runs here and nothing moves the body, so its water level has to be set by
		// hand. 3 is fully under.
		body->WaterLevel = c.X < 0 ? 3 : 0;
		FUserCmd cmd = Command(0, 0, 0, c.Buttons);
		cmd.UpSpeed = c.Up;
		G_Players[0].ticCmd.UserCmd = cmd;
		P_RunPlayerTic(&G_Players[0]);
		EXPECT_EQ(body->MomZ, c.MomZ);
		// Lifting in water or in flight does not start the delay, so a held button lifts on every
		// tic.
		EXPECT_EQ(G_Players[0].jumpDelayTics, 0);
	}
}

// Crouched in the nook, a released crouch button raises the body only as far
// as the 40-unit ceiling lets it: 56 x 43690 is 37.3, 56 x 49151 is 42.
TEST(PlayerThink, NoStandingUpInTheNook)
{
	FThinkRoom room;
	APlayerPawn *body = room.Place(288, 128);
	FPlayer &player = G_Players[0];
	// The body is already crouched when the tics begin: half the scale, half the eye height and 28
	// of its 56 units. A standing body would not fit under the ceiling.
	player.crouchScale = CrouchedScale;
	player.eyeHeight = 41 * FRACUNIT / 2;
	body->height = 28 * FRACUNIT;
	// With no button the player tries to stand up. Six steps would do it in the open, so 20 tics
	// leave no doubt that the ceiling is what stops it.
	FThinkRoom::Run(Command(0), 20);
	// Two steps of 5461 above 32768. The third would make the body 42 units high.
	EXPECT_EQ(player.crouchScale, 43690);
	EXPECT_EQ(player.eyeHeight, 41 * 43690);
	EXPECT_EQ(player.crouchEyeOffset, -41 * (FRACUNIT - 43690));
	EXPECT_LE(player.eyeZ, 36 * FRACUNIT);
}

namespace
{
// One row of the view table. The floor is at 0, so EyeZ is also the height above it, and the hub
// time picks the point of the swing.
struct FViewCase
{
	const char *Name;
	int32_t HubTime;
	std::function<void(FPlayer &, APlayerPawn *)> Prepare;
	fixed_t EyeZ;
	fixed_t BobAmount;
};
}  // namespace

TEST(PlayerThink, ViewHeightAndBob)
{
	const FViewCase cases[] = {
		// 4.0² >> 16 is 16.0, a quarter of it 4.0; at tic 5 the 20-tic swing
		// is at its top: half the amount.
		{"bob", 5, [](FPlayer &player, APlayerPawn *) { player.bobVelX = 4 * FRACUNIT; }, 43 * FRACUNIT, 4 * FRACUNIT},
		{"bob capped at 16", 5,
		 [](FPlayer &player, APlayerPawn *) {
			 // Squares of this size do not fit in 32 bits. The amount has to come out at the cap
			 // of 16 and not wrap round, and half of it lifts the eyes from 41 to 49.
			 player.bobVelX = player.bobVelY = 0x7FFFFFFF;
			 player.playerInfo.MoveBob = FRACUNIT;
		 },
		 49 * FRACUNIT, MaxBobAmount},
		{"bob under water swings a quarter", 5,
		 [](FPlayer &player, APlayerPawn *body) {
			 // The amount is still 4, as the water changes only the swing: 1 unit in place of 2.
			 player.bobVelX = 4 * FRACUNIT;
			 body->WaterLevel = 2;
		 },
		 42 * FRACUNIT, 4 * FRACUNIT},
		// At tic 30 the 120-tic still swing is at its top.
		{"still bob", 30, [](FPlayer &player, APlayerPawn *) { player.playerInfo.StillBob = FRACUNIT; },
		 42 * FRACUNIT, 0},
		{"no bob for the dead", 30,
		 [](FPlayer &player, APlayerPawn *) {
			 player.playerInfo.StillBob = FRACUNIT;
			 player.health = 0;
		 },
		 41 * FRACUNIT, 0},
		{"4 below the ceiling", 0, [](FPlayer &, APlayerPawn *body) { body->CeilingZ = 40 * FRACUNIT; },
		 36 * FRACUNIT, 0},
		{"4 above the floor", 0,
		 [](FPlayer &player, APlayerPawn *) {
			 // The player has to be dead for this one. The eyes of a living player would be raised
			 // to half the height, and the limit above the floor would not come into play.
			 player.lifeState = PST_Dead;
			 player.eyeHeight = FRACUNIT;
		 },
		 4 * FRACUNIT, 0},
		{"lead boots: standing height, no bob", 5,
		 [](FPlayer &player, APlayerPawn *) {
			 // The eye height of 20 is passed over in favour of the standing 41. The bob amount is
			 // worked out as usual and only kept out of the view.
			 player.stateFlags |= PLF_LEADBOOTS;
			 player.bobVelX = 4 * FRACUNIT;
			 player.eyeHeight = 20 * FRACUNIT;
		 },
		 41 * FRACUNIT, 4 * FRACUNIT},
		// Below half the height the eye is raised to half and starts back up.
		{"eye height springs back from below half", 0,
		 [](FPlayer &player, APlayerPawn *) { player.eyeHeight = 10 * FRACUNIT; }, 41 * FRACUNIT / 2, 0},
		{"foot clip", 0, [](FPlayer &, APlayerPawn *body) { body->footclip = 10 * FRACUNIT; }, 31 * FRACUNIT, 0},
	};
	for (const FViewCase &c : cases)
	{
		SCOPED_TRACE(c.Name);
		FThinkRoom room;
		APlayerPawn *body = room.Place(128, 128);
		FPlayer &player = G_Players[0];
		LevelState.HubTime = c.HubTime;
		c.Prepare(player, body);
		// Called alone, without a tic, so that no fading bob or changing hub time gets into the
		// numbers.
		P_CalcViewHeight(&player);
		EXPECT_EQ(player.eyeZ, c.EyeZ);
		EXPECT_EQ(player.bobAmount, c.BobAmount);
	}
	FThinkRoom room;
	room.Place(128, 128);
	FPlayer &player = G_Players[0];
	player.eyeHeight = 10 * FRACUNIT;
	P_CalcViewHeight(&player);
	// Being raised to half sets the speed to 1, and the same call already adds the first spring
	// step.
	EXPECT_EQ(player.eyeHeightSpeed, 1 + EyeHeightSpringStep);
}

namespace
{
// One row of the death table. Prepare is given the room too, since some cases have to spawn a
// killer in it.
struct FDeathCase
{
	const char *Name;
	int Tics;
	std::function<void(FThinkRoom &, FPlayer &, APlayerPawn *)> Prepare;
	std::function<void(const FPlayer &, const APlayerPawn *)> Check;
};
}  // namespace

TEST(PlayerThink, DeathThink)
{
	const FDeathCase cases[] = {
		{"the eyes sink 1 a tic", 1, [](FThinkRoom &, FPlayer &, APlayerPawn *) {},
		 [](const FPlayer &player, const APlayerPawn *) { EXPECT_EQ(player.eyeHeight, 40 * FRACUNIT); }},
		{"down to 6", 40, [](FThinkRoom &, FPlayer &, APlayerPawn *) {},
		 [](const FPlayer &player, const APlayerPawn *) { EXPECT_EQ(player.eyeHeight, DeadEyeHeight); }},
		{"the view levels 3 degrees a tic", 1, [](FThinkRoom &, FPlayer &, APlayerPawn *body) { body->Pitch = 0x10000000; },
		 [](const FPlayer &, const APlayerPawn *body) { EXPECT_EQ(body->Pitch, 0x10000000 - DeadPitchStep); }},
		{"and snaps to level", 1, [](FThinkRoom &, FPlayer &, APlayerPawn *body) { body->Pitch = -(DeadPitchStep - 1); },
		 [](const FPlayer &, const APlayerPawn *body) { EXPECT_EQ(body->Pitch, 0); }},
		// The killer stands due north: an eighth of 90 degrees is over the
		// 5-degree limit.
		{"turns to the killer", 1,
		 [](FThinkRoom &room, FPlayer &player, APlayerPawn *) {
			 // Due north is a quarter turn from the body's angle of 0.
			 player.lastAttacker = room.Spawn<AMoveWalker>(128, 224);
			 player.painFlashCount = 5;
		 },
		 [](const FPlayer &player, const APlayerPawn *body) {
			 // An eighth would be 11.25 degrees, so the limit applies. The pain flash holds its 5
			 // for as long as the body is still turning.
			 EXPECT_EQ(body->Angle, DeadTurnLimit);
			 EXPECT_EQ(player.painFlashCount, 5);
		 }},
		{"facing the killer, the flashes fade", 1,
		 [](FThinkRoom &room, FPlayer &player, APlayerPawn *body) {
			 player.lastAttacker = room.Spawn<AMoveWalker>(224, 128);
			 body->Angle = 8 * Degree;  // 8 degrees to the left of it
			 player.painFlashCount = 5;
			 player.poisonLeft = 5;
		 },
		 [](const FPlayer &player, const APlayerPawn *body) {
			 // An eighth of 8 degrees is 1, which is under the limit. The body is now close enough
			 // to count as facing the killer, and the flash and the poison begin to drop.
			 EXPECT_EQ(body->Angle, 7 * Degree);
			 EXPECT_EQ(player.painFlashCount, 4);
			 EXPECT_EQ(player.poisonLeft, 4);
		 }},
		{"use respawns at once", 1,
		 [](FThinkRoom &, FPlayer &player, APlayerPawn *) {
			 // The respawn time is far off, and a human's use button does not wait for it.
			 player.ticCmd.UserCmd.ButtonBits = BT_Use;
			 player.respawnTime = 1000;
		 },
		 [](const FPlayer &player, const APlayerPawn *) {
			 EXPECT_EQ(player.lifeState, PST_Entering);
			 EXPECT_EQ(player.bodyClass, nullptr);
		 }},
		{"in a game of several players as reborn", 1,
		 [](FThinkRoom &, FPlayer &player, APlayerPawn *) {
			 player.ticCmd.UserCmd.ButtonBits = BT_Use;
			 // Written straight into the game state; the room holds this field.
			 Game.MultiplayerGame = true;
		 },
		 [](const FPlayer &player, const APlayerPawn *) { EXPECT_EQ(player.lifeState, PST_Reborn); }},
		{"a bot waits for its time", 1,
		 [](FThinkRoom &, FPlayer &player, APlayerPawn *) {
			 player.ticCmd.UserCmd.ButtonBits = BT_Use;
			 // The same button and the same respawn time as in the human case, so only botDriven
			 // makes the difference.
			 player.botDriven = true;
			 player.respawnTime = 1000;
		 },
		 [](const FPlayer &player, const APlayerPawn *) { EXPECT_EQ(player.lifeState, PST_Dead); }},
		{"no respawn under sv_norespawn", 1,
		 [](FThinkRoom &, FPlayer &player, APlayerPawn *) {
			 player.ticCmd.UserCmd.ButtonBits = BT_Use;
			 // Set through StoreSettings, as a plain assignment during a level would not take
			 // effect at once.
			 StoreSettings([] { sv_norespawn = true; });
		 },
		 [](const FPlayer &player, const APlayerPawn *) { EXPECT_EQ(player.lifeState, PST_Dead); }},
	};
	for (const FDeathCase &c : cases)
	{
		SCOPED_TRACE(c.Name);
		FThinkRoom room;
		APlayerPawn *body = room.Place(128, 128);
		FPlayer &player = G_Players[0];
		player.lifeState = PST_Dead;
		player.health = body->health = 0;
		c.Prepare(room, player, body);
		// Read back from what Prepare set, because the loop builds the whole command anew for
		// every tic.
		const uint8_t buttons = player.ticCmd.UserCmd.ButtonBits;
		// Ends as soon as the player is no longer dead, so that no think runs on the new state
		// before the check.
		for (int tic = 0; tic < c.Tics && player.lifeState == PST_Dead; ++tic)
		{
			player.ticCmd.UserCmd = Command(0, 0, 0, buttons);
			P_RunPlayerTic(&player);
		}
		c.Check(player, body);
	}
}

namespace
{
// One landing: the rules in force, the fall speed and the damage expected. The last two fields
// have defaults, so most rows leave them out.
struct FFallCase
{
	const char *Name;
	int32_t DmFlags;     // 0x8 old, 0x10 new
	uint32_t LevelFlags;
	fixed_t MomZ;
	int32_t Damage;      // -1: none dealt
	uint32_t StateFlags = 0;
	int32_t Health = 100;
};

// What one landing dealt, and the sounds it played.
struct FLanding
{
	std::vector<int32_t> Damages;
	std::vector<std::string> Types;
	std::vector<std::string> Sounds;
};

// Runs the landing with the damage call replaced by a recorder. The body's health is not touched,
// and the amount is seen as the rule worked it out.
FLanding Land(AActor *actor)
{
	FMoveRecording recording;
	FLanding landing;
	PlayRecorder.Damage = [&landing](AActor *, AActor *inflictor, AActor *source, int32_t damage, const char *type) {
		// Nobody causes a fall, so neither an inflictor nor a source may be named.
		EXPECT_EQ(inflictor, nullptr);
		EXPECT_EQ(source, nullptr);
		landing.Damages.push_back(damage);
		landing.Types.push_back(type);
	};
	P_LandingDamage(actor);
	landing.Sounds = MoveRecorder.Sounds;
	return landing;
}
}  // namespace

TEST(PlayerThink, FallingDamageByMode)
{
	constexpr fixed_t U = FRACUNIT;
	// Each rule is tried at its edge and above it. One 65536th of a unit past 23 already costs 1
	// health under the new rule. With 10 health left, a fall at 38 deals 9 and one at 40 deals 53,
	// so only the faster one can kill.
	const FFallCase cases[] = {
		{"no mode", 0, 0, -80 * U, -1},
		{"new: 23 is safe", 0x10, 0, -23 * U, -1},
		{"new: just over 23", 0x10, 0, -23 * U - 1, 1},
		{"new: 39", 0x10, 0, -39 * U, 49},
		{"new: 63 kills", 0x10, 0, -63 * U, FallingDeathDamage},
		{"new: slower than 39 leaves 1 health", 0x10, 0, -38 * U, 9, 0, 10},
		{"new: 40 may kill", 0x10, 0, -40 * U, 53, 0, 10},
		{"new: a dead body takes nothing more", 0x10, 0, -30 * U, -1, 0, 0},
		{"new: god mode takes 999", 0x10, 0, -63 * U, GodModeFallingDamage, PLF_GODMODE},
		{"old: 19 is safe", 0x8, 0, -19 * U, -1},
		{"old: 20", 0x8, 0, -20 * U, 2},
		{"old: 39", 0x8, 0, -39 * U, 50},
		{"old: 84 kills", 0x8, 0, -84 * U, FallingDeathDamage},
		{"both: 20 is safe", 0x18, 0, -20 * U, -1},
		{"both: raw speed / 25000", 0x18, 0, -39 * U, 102},
		{"the level's new rule", 0, LEVEL_FallingDamage, -39 * U, 49},
		{"the level's old rule", 0, LEVEL_OldFallingDamage, -39 * U, 50},
		{"the level's old rule and the server's new", 0x10, LEVEL_OldFallingDamage, -39 * U, 102},
	};
	for (const FFallCase &c : cases)
	{
		SCOPED_TRACE(c.Name);
		FThinkRoom room;
		APlayerPawn *body = room.Place(128, 128);
		// Set after the room is built, since its constructor puts the flags at 0. Flags from the
		// server and from the level add up: the old rule from one and the new from the other act
		// as both.
		StoreSettings([&c] { dmflags = c.DmFlags; });
		LevelState.Flags = c.LevelFlags;
		G_Players[0].stateFlags = c.StateFlags;
		// Only the body's health is changed. It is the one that decides whether anything is dealt
		// and how much is left over.
		body->health = c.Health;
		body->MomZ = c.MomZ;
		const FLanding landing = Land(body);
		// A harmless landing is silent as well, so no sound may have been played either.
		if (c.Damage < 0)
		{
			EXPECT_TRUE(landing.Damages.empty());
			EXPECT_TRUE(landing.Sounds.empty());
			continue;
		}
		// Compared as whole lists, so a second damage call or an extra sound would fail too.
		EXPECT_EQ(landing.Damages, std::vector<int32_t>{c.Damage});
		EXPECT_EQ(landing.Types, std::vector<std::string>{"Falling"});
		EXPECT_EQ(landing.Sounds, std::vector<std::string>{"*land"});
	}
}

namespace
{
// One row of the timed effects: a single player tic at a chosen hub time, with the calls and
// sounds it should cause.
struct FTimedCase
{
	const char *Name;
	int32_t HubTime;
	std::function<void(FPlayer &, APlayerPawn *)> Prepare;
	// "amount type" of each damage dealt; the poison and health calls.
	std::vector<std::string> Damage;
	std::vector<std::string> Sounds;
	std::function<void(const FPlayer &, const APlayerPawn *)> Check;
};
}  // namespace

TEST(PlayerThink, TimedEffects)
{
	const auto noCheck = [](const FPlayer &, const APlayerPawn *) {};
	const FTimedCase cases[] = {
		{"air ran out: a gasp and a refill", 100,
		 [](FPlayer &player, APlayerPawn *) {
			 LevelState.AirSupply = 700;
			 // One tic before the hub time of 100, so the air is already gone. The refill is the
			 // hub time plus the supply, 100 + 700.
			 player.airRunsOut = 99;
		 },
		 {}, {"*gasp"}, [](const FPlayer &player, const APlayerPawn *) { EXPECT_EQ(player.airRunsOut, 800); }},
		{"air left: a refill without a gasp", 100,
		 [](FPlayer &player, APlayerPawn *) {
			 LevelState.AirSupply = 700;
			 // Equal to the hub time still counts as having air, which is why there is no gasp.
			 player.airRunsOut = 100;
		 },
		 {}, {}, [](const FPlayer &player, const APlayerPawn *) { EXPECT_EQ(player.airRunsOut, 800); }},
		// 70 tics without air: 2 + 70 / 35.
		{"drowning", 128,
		 [](FPlayer &player, APlayerPawn *body) {
			 LevelState.AirSupply = 700;
			 // 128 - 58 is the 70 tics without air, and 128 is a multiple of 32, so the damage
			 // falls on this tic.
			 player.airRunsOut = 58;
			 body->WaterLevel = 3;
		 },
		 {"4 Drowning"}, {}, noCheck},
		{"drowning only every 32nd tic", 129,
		 [](FPlayer &player, APlayerPawn *body) {
			 LevelState.AirSupply = 700;
			 player.airRunsOut = 58;
			 body->WaterLevel = 3;
		 },
		 {}, {}, noCheck},
		{"god mode breathes under water", 128,
		 [](FPlayer &player, APlayerPawn *body) {
			 LevelState.AirSupply = 700;
			 player.airRunsOut = 58;
			 // The flag makes the water count as air. The supply is refilled, and the gasp comes
			 // because it had run out.
			 player.stateFlags |= PLF_GODMODE;
			 body->WaterLevel = 3;
		 },
		 {}, {"*gasp"}, noCheck},
		{"no air supply, no drowning", 128,
		 [](FPlayer &player, APlayerPawn *body) {
			 // No supply is set here, so the room's 0 applies and the time that ran out means
			 // nothing.
			 player.airRunsOut = 58;
			 body->WaterLevel = 3;
		 },
		 {}, {}, noCheck},
		{"hazard above 560", 64, [](FPlayer &player, APlayerPawn *) { player.hazardTics = 600; }, {"5 Slime"}, {},
		 [](const FPlayer &player, const APlayerPawn *) { EXPECT_EQ(player.hazardTics, 599); }},
		{"hazard at 560 after the tic", 64, [](FPlayer &player, APlayerPawn *) { player.hazardTics = 561; }, {}, {},
		 noCheck},
		{"poison drops 5 every 16th tic", 48, [](FPlayer &player, APlayerPawn *) { player.poisonLeft = 7; },
		 {"poison damage 1 with pain"}, {},
		 [](const FPlayer &player, const APlayerPawn *) { EXPECT_EQ(player.poisonLeft, 2); }},
		{"and not below 0", 48, [](FPlayer &player, APlayerPawn *) { player.poisonLeft = 3; },
		 {"poison damage 1 with pain"}, {},
		 [](const FPlayer &player, const APlayerPawn *) { EXPECT_EQ(player.poisonLeft, 0); }},
		{"poison waits between", 49, [](FPlayer &player, APlayerPawn *) { player.poisonLeft = 7; }, {}, {},
		 [](const FPlayer &player, const APlayerPawn *) { EXPECT_EQ(player.poisonLeft, 7); }},
		// The health function fills up to 100 here.
		{"regeneration", 64,
		 [](FPlayer &player, APlayerPawn *body) {
			 // The body is at 90 and 64 is a multiple of 32. The sound goes with a real gain: the
			 // next case makes the same call at 100, where nothing is added.
			 player.stateFlags |= PLF_REGENERATION;
			 body->health = 90;
		 },
		 {"add health 5"}, {"*regenerate"},
		 [](const FPlayer &, const APlayerPawn *body) { EXPECT_EQ(body->health, 95); }},
		{"regeneration at full health is silent", 64,
		 [](FPlayer &player, APlayerPawn *) { player.stateFlags |= PLF_REGENERATION; }, {"add health 5"}, {},
		 noCheck},
		{"regeneration only every 32nd tic", 65,
		 [](FPlayer &player, APlayerPawn *body) {
			 player.stateFlags |= PLF_REGENERATION;
			 body->health = 90;
		 },
		 {}, {}, noCheck},
		{"degeneration by 1", 70,
		 [](FPlayer &player, APlayerPawn *) {
			 StoreSettings([] { sv_degeneration = true; });
			 // The body is still at 100 here. Both come out at 109, so the body's health is set
			 // from the player's and not lowered on its own.
			 player.health = 110;
		 },
		 {}, {},
		 [](const FPlayer &player, const APlayerPawn *body) {
			 EXPECT_EQ(player.health, 109);
			 EXPECT_EQ(body->health, 109);
		 }},
		{"degeneration snaps to the maximum", 70,
		 [](FPlayer &player, APlayerPawn *) {
			 StoreSettings([] { sv_degeneration = true; });
			 // A step of 1 would leave 103. This close to the maximum the health goes straight to
			 // 100.
			 player.health = 104;
		 },
		 {}, {}, [](const FPlayer &player, const APlayerPawn *) { EXPECT_EQ(player.health, 100); }},
		{"degeneration only every 35th tic", 71,
		 [](FPlayer &player, APlayerPawn *) {
			 StoreSettings([] { sv_degeneration = true; });
			 player.health = 110;
		 },
		 {}, {}, [](const FPlayer &player, const APlayerPawn *) { EXPECT_EQ(player.health, 110); }},
		{"the flashes and the inventory bar count down", 1,
		 [](FPlayer &player, APlayerPawn *) {
			 player.painFlashCount = player.pickupFlashCount = player.inventoryBarTics = 2;
		 },
		 {}, {},
		 [](const FPlayer &player, const APlayerPawn *) {
			 EXPECT_EQ(player.painFlashCount, 1);
			 EXPECT_EQ(player.pickupFlashCount, 1);
			 EXPECT_EQ(player.inventoryBarTics, 1);
		 }},
	};
	for (const FTimedCase &c : cases)
	{
		SCOPED_TRACE(c.Name);
		FThinkRoom room;
		APlayerPawn *body = room.Place(128, 128);
		FPlayer &player = G_Players[0];
		LevelState.HubTime = c.HubTime;
		c.Prepare(player, body);
		std::vector<std::string> damage;
		std::vector<std::string> sounds;
		{
			// The recording lasts only for this block, so the sounds and the log are copied out
			// before it ends.
			FMoveRecording recording;
			PlayRecorder.RunPlayerThinks = true;
			// Does nothing, so health stays as prepared; the calls are read from the log.
			PlayRecorder.Damage = [](AActor *, AActor *, AActor *, int32_t, const char *) {};
			// Stands in for the real health function and fills up to 100, so that the think can
			// tell a gain from none.
			PlayRecorder.AddHealth = [](AActor *actor, int32_t amount) {
				actor->health = std::min(actor->health + amount, 100);
			};
			P_RunPlayerTic(&player);
			sounds = MoveRecorder.Sounds;
			for (const std::string &line : PlayRecorder.Log)
			{
				// A find from the end that may only match at position 0 is a test for the
				// beginning of the line. "damage " has 7 characters, and cutting them leaves text
				// such as "4 Drowning". Lines about anything else are passed over.
				if (line.rfind("damage ", 0) == 0)
					damage.push_back(line.substr(7));
				else if (line.rfind("poison damage", 0) == 0 || line.rfind("add health", 0) == 0)
					damage.push_back(line);
			}
		}
		EXPECT_EQ(damage, c.Damage);
		EXPECT_EQ(sounds, c.Sounds);
		c.Check(player, body);
	}
}

// With the debug file open, each tic of a player writes its command and its
// body's place, and each move its thrust; prediction writes neither tic line.
TEST(PlayerThink, DebugLines)
{
	FThinkRoom room;
	room.Place(128, 128);
	FILE *file = tmpfile();
	ASSERT_NE(file, nullptr);
	// The room's state holds both, and the fixed count of 77 makes the expected text predictable.
	room.State.Hold(NetDebugFile, file).Hold(Net.GameTicCount, 77);
	FPlayer &player = G_Players[0];
	FUserCmd cmd = Command(6400, -2560, 300, BT_Use | BT_Jump);
	cmd.PitchDelta = -5;
	player.ticCmd.UserCmd = cmd;
	P_RunPlayerTic(&player);
	// The second tic counts as prediction. Its move line carries a p after the player number, and
	// the line for the tic itself is missing.
	player.stateFlags |= PLF_PREDICTING;
	player.ticCmd.UserCmd = Command(6400);
	P_RunPlayerTic(&player);

	std::string text(4096, '\0');
	// A stream that was written to has to be repositioned before it is read.
	rewind(file);
	// The string starts out larger than the text and is cut to the number of bytes that were read.
	text.resize(fread(text.data(), 1, text.size(), file));
	fclose(file);
	// 8388608 is 128 units. 51200 and -20480 are the thrusts of forward 6400 and side -2560, by
	// the same formula as the walk. 59392 is the friction 0xE800 in decimal.
	EXPECT_EQ(text, "tic 77 for pl 0: (8388608, 8388608, 0, 0) b:06 p:-5 y:300 f:6400 s:-2560 u:0\n"
	                "move player for pl 0 : (8388608,8388608,0) (51200,-20480) 2048 59392 w0 [ 0]\n"
	                "move player for pl 0p: (8388608,8388608,0) (51200,0) 2048 59392 w0 [ 0]\n");
}

// The thrust in the air follows the level's air control, which the server's
// sv_aircontrol and the map's definition set: half of the ground thrust at
// 0.5.
TEST(PlayerThink, AirControlScalesTheThrustInTheAir)
{
	FThinkRoom room;
	APlayerPawn *body = room.Place(128, 128);
	LevelState.AirControl = FRACUNIT / 2;
	// Well above the floor, so the air control applies and not the full ground thrust.
	body->Z = 64 * FRACUNIT;
	G_Players[0].ticCmd.UserCmd = Command(6400);
	P_RunPlayerTic(&G_Players[0]);
	EXPECT_EQ(body->MomX, Walk / 2);
}

// A body placed on its start breathes the level's whole supply of air; a
// player whose air had run out gasps.
TEST(PlayerThink, PlacementRefillsTheAir)
{
	// Against a hub time of 100 a value of 0 has run out, while 500 still has air.
	for (const int32_t runsOut : {0, 500})
	{
		SCOPED_TRACE(runsOut);
		FThinkRoom room;
		// The room's Place is not used, as placing the body is what is being tested. The player is
		// therefore entered into the game by hand.
		G_PlayerInGame[0] = 1;
		FPlayer &player = G_Players[0];
		player.bodyClass = &AMovePawn::StaticClass;
		player.lifeState = PST_Live;
		player.airRunsOut = runsOut;
		LevelState.AirSupply = 700;
		LevelState.HubTime = 100;
		// A start in map units at the middle of the main room; type 1 is the start of the first
		// player.
		FThingRecord start{};
		start.X = 128;
		start.Y = 128;
		start.Type = 1;
		std::vector<std::string> sounds;
		{
			FMoveRecording recording;
			P_PlacePlayer(&start, false);
			sounds = MoveRecorder.Sounds;
		}
		// A player that was not placed ends the test here, before the other values are read.
		ASSERT_NE(player.body, nullptr);
		// The hub time of 100 plus the supply of 700, whatever was left before.
		EXPECT_EQ(player.airRunsOut, 800);
		EXPECT_EQ(sounds, runsOut < 100 ? std::vector<std::string>{"*gasp"} : std::vector<std::string>{});
	}
}
