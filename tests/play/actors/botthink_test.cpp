// Bot thinking: whom a bot fights, which threats it dodges, which items it
// wants, the commands it makes of that, and how a turn becomes a command.
#include <gtest/gtest.h>

#include "actordefs/d_dehacked.h"
#include "game/d_gameflags.h"
#include "game/d_net.h"
#include "game/d_ticcmd.h"
#include "game/g_game.h"
#include "game/g_gamestate.h"
#include "game/g_gamevars.h"
#include "game/g_playercmds.h"
#include "maps/p_level.h"
#include "objects/inventory/a_inventory.h"
#include "play/actors/b_bot.h"
#include "play/actors/p_player.h"
#include "play/actors/p_playerpawn.h"
#include "render/r_blendstyle.h"
#include "render/r_things.h"
#include "tests/play/actors/actors_support.h"
#include "tests/support/levelfixture.h"
#include "tests/support/mapwriter.h"
#include "tests/support/scopedstate.h"

namespace
{
constexpr fixed_t Unit = FRACUNIT;

class BotThink : public ::testing::Test
{
protected:
	BotThink()
	{
		DTavinMaster &c = ::BotController;
		State.Hold(G_Players).Hold(G_PlayerInGame).Hold(Game, FGameState{}).Hold(Net);
		State.Keep(c.botCount).Keep(c.itemCursor).Keep(c.runActive);
		const int32_t savedDeathmatch = *deathmatch;
		const bool savedTeamplay = *teamplay;
		const int32_t savedFlags = *dmflags;
		State.OnExit([=] {
			SetInt(deathmatch, savedDeathmatch);
			teamplay = savedTeamplay;
			SetInt(dmflags, savedFlags);
		});
		KeepEveryStreamSeed(State);
		Level.Sectors[0].LightLevel = 160;
		Net.TicRepeatFactor = 1;
		SetInt(deathmatch, 1);
		teamplay = false;
		Bot = AddPlayer(1, 0, 0);
		G_Players[1].botDriven = 1;
		::BotController.botCount = 1;
	}

	static void SetInt(FIntCVar &var, int32_t value) { var.SetValueImmediate(UCVarValue::FromInt(value), CVAR_Int); }

	APlayerPawn *AddPlayer(int p, int32_t x, int32_t y)
	{
		APlayerPawn *body = World.Spawn<APlayerPawn>();
		body->X = (Middle + x) * Unit;
		body->Y = (Middle + y) * Unit;
		body->health = 100;
		body->flagword1 |= AActor::MF_SHOOTABLE;
		body->cursector = &Level.Sectors[0];
		body->Z = 0;
		body->renderstyle = STYLE_Normal;
		body->alpha = FRACUNIT;
		body->height = 56 * Unit;
		body->playerrecord = &G_Players[p];
		G_Players[p].body = body;
		G_Players[p].playerInfo.Team = NoTeam;
		G_PlayerInGame[p] = 1;
		return body;
	}

	FTicCmd Think()
	{
		FTicCmd cmd{};
		cmd.UserCmd.ForwardSpeed = 99;
		::BotController.ThinkBot(Bot, &cmd);
		return cmd;
	}

	FPlayer &Me() { return G_Players[1]; }

	// The bot stands in the middle of a room 256 units across.
	static constexpr int32_t Middle = 128;
	FLevelFixture Map{SquareRoomMap()};
	FActorFixture World;
	FScopedState State;
	APlayerPawn *Bot = nullptr;
};

TEST_F(BotThink, DeathmatchEnemySearch)
{
	struct FCase
	{
		const char *what;
		int32_t x, y;
		uint8_t light;
		bool lookAround;
		bool found;
	} cases[] = {
		{"ahead", 100, 0, 160, false, true},
		{"behind, not looking around", -100, 0, 160, false, false},
		{"behind, looking around", -100, 0, 160, true, true},
		{"far in the dark", 100, 0, 40, false, false},
		{"near in the dark", 50, 0, 40, false, true},
		{"far in the light", 100, 0, 50, false, true},
	};
	APlayerPawn *human = AddPlayer(0, 0, 0);
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.what);
		human->X = (Middle + c.x) * Unit;
		human->Y = (Middle + c.y) * Unit;
		Level.Sectors[0].LightLevel = c.light;
		Me().botLookAround = c.lookAround;
		EXPECT_EQ(::BotController.SearchEnemy(Bot), c.found ? human : nullptr);
		EXPECT_FALSE(Me().botLookAround);
	}
}

TEST_F(BotThink, EnemyChosenAndKept)
{
	APlayerPawn *human = AddPlayer(0, 100, 0);
	Level.Sectors[0].LightLevel = 40;
	// Too dark to be found from afar...
	Think();
	EXPECT_EQ(Me().botEnemy, nullptr);
	// ...but one already fought stays the enemy while in sight.
	Me().botEnemy = human;
	Think();
	EXPECT_EQ(Me().botEnemy, human);
	EXPECT_EQ(Me().botAngle, 0u);

	// A cooperative bot keeps its enemy, and teams never fight.
	SetInt(deathmatch, 0);
	AActor *imp = World.Spawn<ATestImp>();
	imp->health = 10;
	imp->flagword1 |= AActor::MF_SHOOTABLE;
	Me().botEnemy = imp;
	Think();
	EXPECT_EQ(Me().botEnemy, imp);
	imp->health = 0;
	Think();
	EXPECT_EQ(Me().botEnemy, nullptr);
}

TEST_F(BotThink, ThreatsAndDodging)
{
	AActor *missile = World.Spawn<ATestImp>();
	missile->X = (Middle + 100) * Unit;
	missile->Y = Middle * Unit;
	missile->cursector = Bot->cursector;
	struct FCase
	{
		const char *what;
		fixed_t momX, momY;
		bool kept;
	} cases[] = {
		{"along the x axis", Unit, 0, false},
		{"along the y axis", 0, Unit, false},
		{"diagonal", Unit, Unit, true},
	};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.what);
		missile->MomX = c.momX;
		missile->MomY = c.momY;
		Me().botThreat = missile;
		Me().botStrafeLeft = 0;
		Me().botStrafeTics = 3;
		Me().botLastX = Bot->X;
		Me().botLastY = Bot->Y;
		const FTicCmd cmd = Think();
		EXPECT_EQ(Me().botThreat, c.kept ? missile : nullptr);
		EXPECT_EQ(Me().botStrafeLeft, c.kept ? 0 : 1);
		if (c.kept)
		{
			EXPECT_EQ(cmd.UserCmd.ForwardSpeed, -BotRunForward);
			EXPECT_EQ(cmd.UserCmd.SideSpeed, BotRunSide);
		}
	}
	// Stuck while the strafe may change: it flips.
	Me().botStrafeTics = 0;
	const FTicCmd cmd = Think();
	EXPECT_EQ(cmd.UserCmd.SideSpeed, BotRunSide);
	EXPECT_EQ(Me().botStrafeLeft, 1);
	EXPECT_EQ(Me().botStrafeTics, BotStrafeTics - 1);
}

TEST_F(BotThink, FightClosesInOrBacksAway)
{
	APlayerPawn *human = AddPlayer(0, 100, 0);
	AWeapon *gun = World.Spawn<AWeapon>();
	gun->WeaponFlags = 0;
	Me().activeWeapon = gun;
	struct FCase
	{
		fixed_t combat;
		int16_t forward;
	} cases[] = {{50 * Unit, BotRunForward}, {500 * Unit, -BotRunForward}};
	for (const FCase &c : cases)
	{
		gun->BotCombatDist = c.combat;
		Me().botEnemy = human;
		Me().botStrafeTics = 2;
		Me().botStrafeLeft = 1;
		const FTicCmd cmd = Think();
		EXPECT_EQ(cmd.UserCmd.ForwardSpeed, c.forward);
		EXPECT_EQ(cmd.UserCmd.SideSpeed, -BotRunSide);
		EXPECT_EQ(Me().botFightTics, BotFightTics - 1);
		EXPECT_EQ(Me().botGoal, nullptr);
	}
	Me().activeWeapon = nullptr;
}

TEST_F(BotThink, ItemsWanted)
{
	AActor *medikit = World.Spawn<AHealth>();
	medikit->flagword1 |= AActor::MF_PICKUPITEM;
	struct FCase
	{
		const char *what;
		int32_t health;
		bool invisible;
		bool wanted;
	} cases[] = {
		{"hurt", 50, false, true},
		{"healthy", DehackedMiscValues.MaxHealth, false, false},
		{"invisible", 50, true, false},
	};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.what);
		Me().botGoal = nullptr;
		Me().botPrevGoal = nullptr;
		Bot->health = c.health;
		medikit->drawflags = c.invisible ? RF_Invisible : 0;
		::BotController.ConsiderItem(Bot, medikit);
		EXPECT_EQ(Me().botGoal, c.wanted ? medikit : nullptr);
	}
	// The goal given up last is not taken again.
	Bot->health = 50;
	medikit->drawflags = 0;
	Me().botGoal = nullptr;
	Me().botPrevGoal = medikit;
	::BotController.ConsiderItem(Bot, medikit);
	EXPECT_EQ(Me().botGoal, nullptr);
	// An item goal is kept; another goal gives way and becomes the previous.
	AActor *other = World.Spawn<AHealth>();
	other->flagword1 |= AActor::MF_PICKUPITEM;
	Me().botPrevGoal = nullptr;
	Me().botGoal = other;
	::BotController.ConsiderItem(Bot, medikit);
	EXPECT_EQ(Me().botGoal, other);
	AActor *mate = World.Spawn<ATestImp>();
	mate->flagword1 &= ~AActor::MF_PICKUPITEM;
	Me().botGoal = mate;
	::BotController.ConsiderItem(Bot, medikit);
	EXPECT_EQ(Me().botGoal, medikit);
	EXPECT_EQ(Me().botPrevGoal, mate);
	EXPECT_EQ(Me().botRoamTics, BotRoamTics);
}

TEST_F(BotThink, HeldWeaponWantedOnlyForAmmunition)
{
	AWeapon *pickup = World.Spawn<AWeapon>();
	pickup->flagword1 |= AActor::MF_PICKUPITEM;
	AWeapon *held = World.Spawn<AWeapon>();
	held->Ammo1 = nullptr;
	held->Ammo2 = nullptr;
	held->invchain = nullptr;
	held->Owner = Bot;
	Bot->invchain = held;
	AAmmo *shells = World.Spawn<AAmmo>();
	shells->MaxAmount = 50;
	struct FCase
	{
		const char *what;
		bool weaponStay;
		int32_t amount;
		bool wanted;
	} cases[] = {
		{"ammunition low", false, 10, true},
		{"ammunition full", false, 50, false},
		{"weapon stay", true, 10, false},
	};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.what);
		sv_weaponstay = c.weaponStay;
		shells->Amount = c.amount;
		held->Ammo1 = shells;
		Me().botGoal = nullptr;
		::BotController.ConsiderItem(Bot, pickup);
		EXPECT_EQ(Me().botGoal, c.wanted ? pickup : nullptr);
	}
	Bot->invchain = nullptr;
}

TEST_F(BotThink, DeadBotPressesUseAfterTheDelay)
{
	Bot->health = 0;
	Me().botRespawnDelay = 2;
	std::vector<bool> pressed;
	for (int i = 0; i < 4; ++i)
		pressed.push_back((Think().UserCmd.ButtonBits & BT_Use) != 0);
	EXPECT_EQ(pressed, (std::vector<bool>{false, false, true, true}));
}

TEST_F(BotThink, RoamsToTheAllyInCooperativePlay)
{
	SetInt(deathmatch, 0);
	Bot->X = Bot->Y = 20 * Unit;
	APlayerPawn *human = AddPlayer(0, 108, 108);
	const FTicCmd far = Think();
	EXPECT_EQ(Me().botAlly, human);
	EXPECT_EQ(far.UserCmd.ForwardSpeed, BotWalkForward);
	Bot->X = Bot->Y = Middle * Unit;
	human->X = (Middle + 100) * Unit;
	human->Y = Middle * Unit;
	EXPECT_EQ(Think().UserCmd.ForwardSpeed, -BotWalkForward);
}

TEST_F(BotThink, TurnCommand)
{
	struct FCase
	{
		const char *what;
		angle_t angle;
		int32_t pitch;
		int32_t dup;
		int16_t yaw, pitchCmd;
	} cases[] = {
		{"plain", 0x10000000, 0x20000, 1, 0x1000, -2},
		{"dup halves", 0x10000000, 0x20000, 2, 0x800, -1},
		{"never centre view", 0, 0x7FFF8000, 1, 0, -32767},
		{"dup odd", 0x00030000, 0, 2, 1, 0},
	};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.what);
		Bot->Angle = c.angle;
		Bot->Pitch = c.pitch;
		FUserCmd cmd{};
		B_WriteTurnCommand(Bot, cmd, 0, 0, c.dup);
		EXPECT_EQ(cmd.YawDelta, c.yaw);
		EXPECT_EQ(cmd.PitchDelta, c.pitchCmd);
		EXPECT_NE(cmd.PitchDelta, -32768);
		EXPECT_EQ(Bot->Angle, angle_t(uint32_t(c.yaw * c.dup) << 16));
		EXPECT_EQ(Bot->Pitch, -c.pitchCmd * c.dup * 65536);
	}
}

TEST_F(BotThink, ActorTicOffersMonstersToBots)
{
	AActor *imp = World.Spawn<ATestImp>();
	imp->flagword3 |= AActor::MF3_ISMONSTER;
	imp->health = 10;
	imp->X = (Middle + 100) * Unit;
	imp->Y = Middle * Unit;
	imp->cursector = Bot->cursector;
	::BotController.NoticeActor(imp);
	EXPECT_EQ(Me().botEnemy, imp);
	// Its own body is never a bot's enemy.
	Me().botEnemy = nullptr;
	Bot->flagword3 |= AActor::MF3_ISMONSTER;
	::BotController.NoticeActor(Bot);
	EXPECT_EQ(Me().botEnemy, nullptr);
}
}  // namespace
