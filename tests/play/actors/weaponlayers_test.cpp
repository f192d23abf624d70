// The weapon layers: the layer machine over a table of state chains, the
// weapon cycle (raise, lower, fire, refire, flash, light, ready sound), the
// checks of the generic weapon actions, the bob and what the renderer reads.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "actordefs/d_actions.h"
#include "actordefs/info.h"
#include "console/c_cvars.h"
#include "core/m_fixed.h"
#include "core/name.h"
#include "game/g_level.h"
#include "objects/inventory/a_inventory.h"
#include "play/actors/actor.h"
#include "play/actors/p_actionfunctions.h"
#include "play/actors/p_player.h"
#include "play/actors/p_playerpawn.h"
#include "play/actors/p_weaponlayers.h"
#include "render/r_main.h"
#include "render/r_sprites.h"
#include "render/r_things.h"
#include "tests/play/actors/actors_support.h"
#include "tests/play/actors/recorders.h"
#include "tests/support/capture.h"
#include "tests/support/levelfixture.h"
#include "tests/support/scopedstate.h"

EXTERN_CVAR(Int, sv_fastweapons)
EXTERN_CVAR(Bool, bot_observer)

namespace
{
// What the actions and the alert wrapper did, in order. FWeaponLevel empties it on construction,
// and the loops that count entries empty it again before each case so that one case's entries
// don't count in the next.
std::vector<std::string> Log;
}  // namespace

// Waking monsters belongs to the monster code; the tests log who wakes them
// (recorders.cmake routes the calls here).
extern "C" {
// The linker's wrap option sends calls of a symbol to its __wrap_ name and keeps the original
// under __real_. The symbol here is already a mangled C++ name, so both are declared extern "C" to
// keep the compiler from mangling it again.
void __real__Z22P_AlertMonstersBySoundP6AActorS0_b(AActor *target, AActor *emitter, bool splash);

void __wrap__Z22P_AlertMonstersBySoundP6AActorS0_b(AActor *target, AActor *emitter, bool splash)
{
	// The two texts differ so that a test can demand one and exclude the other: an alert whose
	// target is not its emitter, or one by splash, is logged as plain "alert".
	Log.push_back(target == emitter && !splash ? "alert by the shooter" : "alert");
	__real__Z22P_AlertMonstersBySoundP6AActorS0_b(target, emitter, splash);
}
}

class AWpnTestGun : public AWeapon
{
	DECLARE_OBJECT_CLASS(AWpnTestGun, AWeapon)
};
// A gun without an alternate attack or flashes.
class AWpnTestPlainGun : public AWeapon
{
	DECLARE_OBJECT_CLASS(AWpnTestPlainGun, AWeapon)
};
class AWpnTestBody : public APlayerPawn
{
	DECLARE_OBJECT_CLASS(AWpnTestBody, APlayerPawn)
};
DEFINE_OBJECT_CLASS(AWpnTestGun)
DEFINE_OBJECT_CLASS(AWpnTestPlainGun)
DEFINE_OBJECT_CLASS(AWpnTestBody)

namespace
{
// The entries point at each other by address, so the table must stay in place while a layer or a
// next pointer refers to it. BuildChain fills it anew for every FWeaponLevel.
FActorState Chain[12];

// Runs with the body, its state the current one.
void Mark(AActor *actor)
{
	// The action must be handed the body that its player's record points back to, and
	// CurrentActionState must be the state whose action is running. Otherwise the entry reads
	// "mark out of place", which the chain test counts and expects to be zero.
	const bool fromBody = actor != nullptr && actor->playerrecord != nullptr && actor->playerrecord->body == actor;
	const bool current = CurrentActionState != nullptr && CurrentActionState->Action == Mark;
	Log.push_back(fromBody && current ? "mark" : "mark out of place");
}
// Replaces the layer's state from inside an action. Chain[10] names Chain[7] as its next, which
// would turn the layer off, so ending in Chain[6] shows that the machine drops the old next state
// once an action has set another.
void JumpToForever(AActor *actor)
{
	Log.push_back("jump");
	P_SetWeaponSprite(actor->playerrecord, PLAYERSPRITE_Weapon, &Chain[6]);
}
// Enters its own state again, and so recurses until the layer machine refuses. Without the limit
// of MaxNestedLayerEntries it would run until the stack is gone.
void Reenter(AActor *actor)
{
	Log.push_back("reenter");
	P_SetWeaponSprite(actor->playerrecord, PLAYERSPRITE_Weapon, &Chain[11]);
}
void FlashMark(AActor *) { Log.push_back("flash"); }
void AltFlashMark(AActor *) { Log.push_back("altflash"); }

FActorState WithOffsets(FActorState state, int8_t x, uint8_t y)
{
	// A state with a long duration keeps the Misc1 that NativeState gave it, so the x passed in is
	// dropped. For a short one the signed x is stored as a byte: -4 becomes 252, and the layer has
	// to read it back as -4.
	if (!state.HasLongTics())
		state.Misc1 = uint8_t(x);
	state.Misc2 = y;
	return state;
}

// The chains of the layer machine's table.
void BuildChain()
{
	// Entries 0 to 3 form a ring with two zero-tic states in it. Entering 1 passes through 1 and 2
	// at once, running Mark at 2, and comes to rest in 3 for its 5 tics.
	Chain[0] = NativeState("TGUN", 'A', 3, Mark, &Chain[1]);
	Chain[1] = NativeState("TGUN", 'B', 0, nullptr, &Chain[2]);
	Chain[2] = NativeState("TGUN", 'C', 0, Mark, &Chain[3]);
	Chain[3] = NativeState("TGUN", 'D', 5, nullptr, &Chain[0]);
	// Entries 4 and 5 are zero-tic states that name themselves as next, with and without an
	// action. They don't end by themselves, so the machine has to break them off.
	Chain[4] = NativeState("TGUN", 'E', 0, Mark, &Chain[4]);
	Chain[5] = NativeState("TGUN", 'F', 0, nullptr, &Chain[5]);
	Chain[6] = NativeState("TGUN", 'G', -1, nullptr, nullptr);
	Chain[7] = NativeState("TGUN", 'H', 0, nullptr, nullptr);
	Chain[8] = WithOffsets(NativeState("TGUN", 'I', 1, nullptr, &Chain[6]), -4, 40);
	// 300 tics don't fit into a byte, which makes this the long-duration case of WithOffsets: its
	// y of 50 is stored, its x is not.
	Chain[9] = WithOffsets(NativeState("TGUN", 'J', 300, nullptr, &Chain[6]), 0, 50);
	Chain[10] = NativeState("TGUN", 'K', 0, JumpToForever, &Chain[7]);
	Chain[11] = NativeState("TGUN", 'L', 0, Reenter, &Chain[6]);
}

// The weapon cycle: up, down, ready, a fire that flashes and returns to
// ready, an alternate fire that flashes and refires, and both flashes.
enum : int
{
	// These are indices into GunStates. The last test records the layer's state as such an index.
	Up,
	Down,
	Ready,
	Fire,
	AltFire,
	AltRefire,
	Flash,
	AltFlash,
	GunStateCount
};
FActorState GunStates[GunStateCount];

void BuildGunStates()
{
	// Up, Down and Ready last one tic and loop on themselves, so their action runs once a tic.
	// Leaving the loop is up to the weapon code, which sets another state when the weapon is up,
	// down or fired.
	GunStates[Up] = NativeState("TGUN", 'A', 1, A_Raise, &GunStates[Up]);
	GunStates[Down] = NativeState("TGUN", 'A', 1, A_Lower, &GunStates[Down]);
	GunStates[Ready] = NativeState("TGUN", 'A', 1, A_WeaponReady, &GunStates[Ready]);
	GunStates[Fire] = NativeState("TGUN", 'B', 2, A_GunFlash, &GunStates[Ready]);
	// The alternate attack lasts 2 tics and then enters AltRefire, where A_ReFire either starts
	// the attack again in the same tic or, with the button released, lets the state run its one
	// tic on to Ready.
	GunStates[AltFire] = NativeState("TGUN", 'C', 2, A_GunFlash, &GunStates[AltRefire]);
	GunStates[AltRefire] = NativeState("TGUN", 'C', 1, A_ReFire, &GunStates[Ready]);
	GunStates[Flash] = NativeState("TFLA", 'A', 1, FlashMark, nullptr, true);
	GunStates[AltFlash] = NativeState("TFLA", 'B', 1, AltFlashMark, nullptr, true);
}

FActorClassInfo WeaponTestInfos[] = {
	TestClassInfo(AWpnTestGun::StaticClass, nullptr),
	TestClassInfo(AWpnTestPlainGun::StaticClass, nullptr),
	TestClassInfo(AWpnTestBody::StaticClass, nullptr),
};

// Searches the native class infos by class and gives null when there is none. The constructor
// dereferences the result, so it must name a class that has an entry.
FActorClassInfo *NativeInfoOf(const FObjectClass &type)
{
	for (FActorClassInfo *info : NativeActorClassInfos())
		if (info->Class == &type)
			return info;
	return nullptr;
}

// A level with the weapon states and two test guns set up. Tests take a player from Player or
// ReadyPlayer, hand out guns with Gun and drive the layers with Tics; what the constructor changes
// in globals is registered with State to be put back when the level ends.
class FWeaponLevel : public FLevelFixture
{
public:
	FWeaponLevel() : FLevelFixture(CorridorMap(1))
	{
		State.Hold(G_Players).Hold(G_PlayerInGame).Hold(CurrentActionState).Hold(WeaponBob);
		// The console variables are copied into plain values before they are changed, and the exit
		// function assigns those back. It also forgets which zero-tic loops were reported, since a
		// loop is reported once and a later test would otherwise miss its line.
		const int32_t fast = sv_fastweapons;
		const bool observer = bot_observer;
		State.OnExit([fast, observer] {
			sv_fastweapons = fast;
			bot_observer = observer;
			P_ForgetLayerLoopReports();
		});
		sv_fastweapons = 0;
		bot_observer = false;
		Log.clear();
		BuildChain();
		BuildGunStates();
		UseClass(*NativeInfoOf(APlayerPawn::StaticClass));
		for (FActorClassInfo &info : WeaponTestInfos)
			UseClass(info);
		SetLabels(AWpnTestGun::StaticClass,
		          {{NAME_Select, &GunStates[Up], {}},
		           {NAME_Deselect, &GunStates[Down], {}},
		           {NAME_Ready, &GunStates[Ready], {}},
		           {NAME_Fire, &GunStates[Fire], {}},
		           {NAME_AltFire, &GunStates[AltFire], {}},
		           {NAME_Flash, &GunStates[Flash], {}},
		           {NAME_AltFlash, &GunStates[AltFlash], {}}});
		// Both guns share the same states, so a layer in Up or Ready doesn't tell which gun it
		// shows. Tests of a switch therefore check activeWeapon as well.
		SetLabels(AWpnTestPlainGun::StaticClass,
		          {{NAME_Select, &GunStates[Up], {}},
		           {NAME_Deselect, &GunStates[Down], {}},
		           {NAME_Ready, &GunStates[Ready], {}},
		           {NAME_Fire, &GunStates[Fire], {}}});
		G_PlayerInGame[0] = 1;
	}

	// Gives a class new state labels until the level ends. The replaced labels are kept, not
	// freed, as they are put back on exit. A second call for the same class, as in the zero-tic
	// refire test, saves the labels of the first, so the exits must run last first or the wrong
	// set would be destroyed.
	void SetLabels(FObjectClass &type, std::vector<FLabelSpec> labels)
	{
		FActorClassInfo *info = type.ActorInfo;
		FActorStateLabels *saved = info->StateLabels;
		info->StateLabels = MakeLabels(std::move(labels));
		State.OnExit([info, saved] {
			DestroyStateLabels(info->StateLabels);
			info->StateLabels = saved;
		});
	}

	// Player n's living body, with no change pending.
	FPlayer &Player(int n = 0)
	{
		auto *body = Spawn<AWpnTestBody>(64, 64);
		FPlayer &player = G_Players[n];
		// Clearing the record comes first because it would wipe the links and health set below.
		// Body and record must point at each other: actions get the body and find the player
		// through playerrecord. A further call for the same n drops the old record, so loops
		// destroy the old body themselves.
		player = FPlayer{};
		body->playerrecord = &player;
		player.body = body;
		player.health = body->health = 100;
		player.nextWeapon = NoWeaponChange;
		return player;
	}

	template <typename T = AWpnTestGun>
	static T *Gun(FPlayer &player, uint32_t flags = 0)
	{
		// The gun goes into the player's inventory but isn't brought up. The caller has to set
		// nextWeapon and raise it, or set activeWeapon by hand.
		auto *gun = static_cast<T *>(T::StaticClass.CreateObject());
		gun->WeaponFlags = flags;
		player.body->AddInventory(gun);
		return gun;
	}

	// A player whose gun is up and ready.
	FPlayer &ReadyPlayer(uint32_t flags = 0)
	{
		FPlayer &player = Player();
		player.nextWeapon = Gun(player, flags);
		// The instant switch brings the gun to the top and into Ready within the one call. The
		// flag is cleared right after, as a later change of weapon would otherwise skip the
		// lowering and raising that the tests count.
		player.stateFlags |= PLF_INSTANTSWITCH;
		P_RaiseNextWeapon(&player);
		player.stateFlags &= ~PLF_INSTANTSWITCH;
		return player;
	}

	// Runs only the weapon layers, not the rest of the level. The buttons are the same on each of
	// the tics, so a call without them is a release and a call with them after a release is a new
	// press.
	static void Tics(FPlayer &player, int count, uint8_t buttons = 0)
	{
		for (int i = 0; i < count; ++i)
		{
			player.ticCmd.UserCmd.ButtonBits = buttons;
			P_TickWeaponLayers(&player);
		}
	}
};

// Compares whole entries, so "flash" doesn't count "altflash", nor "alert" the "alert by the
// shooter".
size_t Count(const std::string &entry)
{
	size_t n = 0;
	for (const std::string &line : Log)
		n += line == entry ? 1 : 0;
	return n;
}

FPlayerSprite &WeaponLayer(FPlayer &player)
{
	return player.weaponLayers[PLAYERSPRITE_Weapon];
}
}  // namespace

TEST(WeaponLayers, StateChainsDurationsAndLimits)
{
	FWeaponLevel level;
	// Entered and Final are indices into Chain. With fast 2, entering 3 on the weapon layer skips
	// it, as it has no action, and rests a tic in 0, whose Mark gives the one action; on layer 1
	// the same state is kept and lasts one tic. With fast 1 even the zero-tic state 1 is held for
	// a tic.
	struct FCase
	{
		const char *Name;
		int32_t Fast;
		int32_t Layer;
		int Entered;
		int Final;  // -1: the layer is off
		int32_t Tics;
		size_t Actions;
	} const cases[] = {
		{"a state with a duration", 0, 0, 0, 0, 3, 1},
		{"a zero-tic run goes on to a duration", 0, 0, 1, 3, 5, 1},
		{"a forever state", 0, 0, 6, 6, -1, 0},
		{"a chain running out turns the layer off", 0, 0, 7, -1, 0, 0},
		{"an action replacing the next state", 0, 0, 10, 6, -1, 1},
		{"fast 1: every state one tic", 1, 0, 1, 1, 1, 0},
		{"fast 1: forever becomes one tic", 1, 0, 6, 6, 1, 0},
		{"fast 2: action-less weapon states are skipped", 2, 0, 3, 0, 1, 1},
		{"fast 2: states with an action last a tic", 2, 0, 0, 0, 1, 1},
		{"fast 2: other layers one tic", 2, 1, 3, 3, 1, 0},
		{"a zero-tic loop rests a tic", 0, 0, 4, 4, 1, MaxZeroTicLayerStates},
		{"fast 2: an action-less loop rests a tic", 2, 0, 5, 5, 1, 0},
		{"nested entries rest at the depth limit", 0, 0, 11, 11, 1, MaxNestedLayerEntries},
	};
	// The capture spans all cases, because the report is expected once for two loops that run in
	// different cases.
	FOutputCapture output(1);
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.Name);
		Log.clear();
		sv_fastweapons = c.Fast;
		FPlayer &player = level.Player();
		P_SetWeaponSprite(&player, c.Layer, &Chain[c.Entered]);
		const FPlayerSprite &layer = player.weaponLayers[c.Layer];
		EXPECT_EQ(layer.state, c.Final < 0 ? nullptr : &Chain[c.Final]);
		// The tics of a layer that is off are not compared, so the 0 in the table for that case
		// carries no meaning.
		if (c.Final >= 0)
		{
			EXPECT_EQ(layer.tics, c.Tics);
		}
		EXPECT_EQ(Log.size(), c.Actions);
		EXPECT_EQ(Count("mark out of place"), 0u);
		player.body->Destroy();
	}
	const std::string text = output.Finish();
	// Both loops ran without a weapon, on the same body class: one line.
	size_t lines = 0;
	for (size_t at = text.find("zero-tic weapon states"); at != std::string::npos;
	     at = text.find("zero-tic weapon states", at + 1))
		++lines;
	EXPECT_EQ(lines, 1u) << text;
}

TEST(WeaponLayers, OffsetsFollowTheStateBytes)
{
	FWeaponLevel level;
	FPlayer &player = level.Player();
	// A zero byte means "leave the offset alone", so a state can't move a layer to 0. Entry 9 has
	// a long duration and changes y only, from 9 to 50.
	struct FCase
	{
		const char *Name;
		int Entered;
		fixed_t X, Y;
	} const cases[] = {
		{"both bytes", 8, -4 * FRACUNIT, 40 * FRACUNIT},
		{"a long duration keeps x and takes y", 9, 7 * FRACUNIT, 50 * FRACUNIT},
		{"zero bytes leave both", 6, 7 * FRACUNIT, 9 * FRACUNIT},
	};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.Name);
		for (const bool actions : {true, false})
		{
			// The starting offsets 7 and 9 occur in none of the states, so an offset that was left
			// alone can be told from one that was set. Both ways of entering a state must treat
			// the bytes alike.
			WeaponLayer(player) = {nullptr, 0, 7 * FRACUNIT, 9 * FRACUNIT};
			if (actions)
				P_SetWeaponSprite(&player, PLAYERSPRITE_Weapon, &Chain[c.Entered]);
			else
				P_SetSpriteLayerState(&player, PLAYERSPRITE_Weapon, &Chain[c.Entered]);
			EXPECT_EQ(WeaponLayer(player).offsetX, c.X);
			EXPECT_EQ(WeaponLayer(player).offsetY, c.Y);
		}
	}
}

TEST(WeaponLayers, SpriteLayerStateRunsNoActionsAndKeepsDurations)
{
	FWeaponLevel level;
	FPlayer &player = level.Player();
	// Fast weapons would cut the duration to one tic and skip the action-less Chain[3]. This entry
	// ignores the setting: it passes the zero-tic Chain[2] without running its Mark and keeps the
	// full 5 tics of Chain[3].
	sv_fastweapons = 2;
	P_SetSpriteLayerState(&player, PLAYERSPRITE_Weapon, &Chain[2]);
	EXPECT_EQ(WeaponLayer(player).state, &Chain[3]);
	EXPECT_EQ(WeaponLayer(player).tics, 5);
	EXPECT_TRUE(Log.empty());
}

TEST(WeaponLayers, CountdownEntersTheNextStateAndTheFlashFollows)
{
	FWeaponLevel level;
	FPlayer &player = level.Player();
	// Without an active weapon the tick would turn the layers off, as the next test shows, and
	// there would be nothing to count down.
	player.activeWeapon = FWeaponLevel::Gun(player);
	P_SetWeaponSprite(&player, PLAYERSPRITE_Weapon, &Chain[0]);
	WeaponLayer(player).offsetX = 3 * FRACUNIT;
	P_SetWeaponSprite(&player, 4, &Chain[6]);
	FWeaponLevel::Tics(player, 2);
	EXPECT_EQ(WeaponLayer(player).state, &Chain[0]);
	EXPECT_EQ(WeaponLayer(player).tics, 1);
	// The flash layer takes over the weapon's sideways offset in the tick even though no flash
	// state was ever entered here.
	EXPECT_EQ(player.weaponLayers[PLAYERSPRITE_Flash].offsetX, 3 * FRACUNIT);
	// The third tic uses up Chain[0] and runs through 1 and 2 to 3 in one go. Mark has then run
	// twice: when 0 was entered and when 2 was passed. Layer 4 rests in a forever state, whose -1
	// isn't counted down.
	FWeaponLevel::Tics(player, 1);
	EXPECT_EQ(WeaponLayer(player).state, &Chain[3]);
	EXPECT_EQ(Count("mark"), 2u);
	EXPECT_EQ(player.weaponLayers[4].state, &Chain[6]);
	EXPECT_EQ(player.weaponLayers[4].tics, -1);
}

TEST(WeaponLayers, NoWeaponTurnsTheLayersOffUnlessBurning)
{
	FWeaponLevel level;
	for (const bool burning : {false, true})
	{
		SCOPED_TRACE(burning ? "burning" : "not burning");
		FPlayer &player = level.Player();
		player.health = 0;
		player.body->damagetype = burning ? NAME_Fire : 0;
		P_SetWeaponSprite(&player, PLAYERSPRITE_Weapon, &Chain[0]);
		P_SetWeaponSprite(&player, PLAYERSPRITE_Flash, &Chain[6]);
		player.stateFlags |= PLF_WEAPONREADY;
		FWeaponLevel::Tics(player, 1);
		EXPECT_EQ(WeaponLayer(player).state, burning ? &Chain[0] : nullptr);
		// A burning player's layer is ticked from 3 to 2. Otherwise the layer is turned off before
		// any countdown, which leaves the 3 in place.
		EXPECT_EQ(WeaponLayer(player).tics, burning ? 2 : 3);
		EXPECT_EQ(player.weaponLayers[PLAYERSPRITE_Flash].state, burning ? &Chain[6] : nullptr);
		EXPECT_EQ((player.stateFlags & PLF_WEAPONREADY) != 0, burning);
		player.body->Destroy();
	}
}

TEST(WeaponLayers, RaisingAndLowering)
{
	FWeaponLevel level;
	// A raise starts at the bottom and climbs 6.0 a tic to 32.375.
	FPlayer &player = level.Player();
	AWpnTestGun *gun = FWeaponLevel::Gun(player);
	player.nextWeapon = gun;
	P_RaiseNextWeapon(&player);
	EXPECT_EQ(player.activeWeapon, gun);
	EXPECT_EQ(player.nextWeapon, NoWeaponChange);
	// Raising enters Up, whose A_Raise runs at once, so the first step is already taken here. The
	// 14 tics below make it 15 steps, or 90 units, and the 16th is cut off at the top and enters
	// Ready.
	EXPECT_EQ(WeaponLayer(player).offsetY, WEAPONBOTTOM - WeaponRaiseSpeed);
	FWeaponLevel::Tics(player, 14);
	EXPECT_EQ(WeaponLayer(player).state, &GunStates[Up]);
	EXPECT_EQ(WeaponLayer(player).offsetY, WEAPONBOTTOM - 15 * WeaponRaiseSpeed);
	FWeaponLevel::Tics(player, 1);
	EXPECT_EQ(WeaponLayer(player).state, &GunStates[Ready]);
	EXPECT_EQ(WeaponLayer(player).offsetY, WEAPONTOP);
	EXPECT_NE(player.stateFlags & PLF_WEAPONREADY, 0u);

	// A change while ready lowers 6.0 a tic and raises the new weapon.
	auto *other = FWeaponLevel::Gun<AWpnTestPlainGun>(player);
	player.nextWeapon = other;
	FWeaponLevel::Tics(player, 1);
	EXPECT_EQ(WeaponLayer(player).state, &GunStates[Down]);
	// The tic that notices the change also takes the first step down.
	EXPECT_EQ(WeaponLayer(player).offsetY, WEAPONTOP + WeaponRaiseSpeed);
	// With these 15 tics the lowering has made 16 steps and reached the bottom. The same tic makes
	// the other gun active and runs its first raise step, hence one step above the bottom.
	FWeaponLevel::Tics(player, 15);
	EXPECT_EQ(player.activeWeapon, other);
	EXPECT_EQ(WeaponLayer(player).state, &GunStates[Up]);
	EXPECT_EQ(WeaponLayer(player).offsetY, WEAPONBOTTOM - WeaponRaiseSpeed);

	// A change while rising goes down again at the next raise.
	FWeaponLevel::Tics(player, 1);
	player.nextWeapon = gun;
	// The rising gun stood two steps above the bottom. A_Raise turns it back into Down, whose
	// action lowers it by one step in the same tic, so one step is left and the weapon hasn't
	// changed yet.
	FWeaponLevel::Tics(player, 1);
	EXPECT_EQ(WeaponLayer(player).state, &GunStates[Down]);
	EXPECT_EQ(WeaponLayer(player).offsetY, WEAPONBOTTOM - WeaponRaiseSpeed);
	EXPECT_EQ(player.activeWeapon, other);

	// An instant switch comes up ready at once.
	player.nextWeapon = gun;
	player.stateFlags |= PLF_INSTANTSWITCH;
	P_LowerActiveWeapon(&player);
	EXPECT_EQ(player.activeWeapon, gun);
	EXPECT_EQ(WeaponLayer(player).state, &GunStates[Ready]);
	EXPECT_EQ(WeaponLayer(player).offsetY, WEAPONTOP);
}

TEST(WeaponLayers, LoweringAtTheBottomByLifeAndHealth)
{
	FWeaponLevel level;
	struct FCase
	{
		const char *Name;
		uint8_t LifeState;
		int32_t Health;
		bool Raised;  // the pending weapon came up
		bool LayerOn;
	} const cases[] = {
		{"a dead player's weapon stays at the bottom", PST_Dead, 0, false, true},
		{"a living player raises the next weapon", PST_Live, 100, true, true},
		{"no health and not dead turns the layer off", PST_Live, 0, false, false},
	};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.Name);
		FPlayer &player = level.ReadyPlayer();
		auto *other = FWeaponLevel::Gun<AWpnTestPlainGun>(player);
		player.lifeState = c.LifeState;
		player.health = c.Health;
		player.nextWeapon = other;
		P_LowerActiveWeapon(&player);
		// From the top to the bottom takes 16 steps, so 20 tics leave some over to show what the
		// layer does once it is down.
		FWeaponLevel::Tics(player, 20);
		EXPECT_EQ(player.activeWeapon == other, c.Raised);
		EXPECT_EQ(WeaponLayer(player).state != nullptr, c.LayerOn);
		if (c.LifeState == PST_Dead)
		{
			EXPECT_EQ(WeaponLayer(player).state, &GunStates[Down]);
			EXPECT_EQ(WeaponLayer(player).offsetY, WEAPONBOTTOM);
		}
		player.body->Destroy();
	}
}

TEST(WeaponLayers, FiringOncePerPressWithNoAutoFire)
{
	FWeaponLevel level;
	for (const uint32_t flags : {0u, uint32_t(AWeapon::NOAUTOFIRE)})
	{
		SCOPED_TRACE(flags != 0 ? "NOAUTOFIRE" : "auto fire");
		Log.clear();
		FPlayer &player = level.ReadyPlayer(flags);
		FWeaponLevel::Tics(player, 1);
		FWeaponLevel::Tics(player, 20, BT_Attack);
		// Fire lasts 2 tics, and the tic that comes back to Ready fires again while the button is
		// held, so 20 tics give a shot on tics 1, 3 and so on to 19: 10 in all. With NOAUTOFIRE
		// the held button counts as one press.
		EXPECT_EQ(Count("flash"), flags != 0 ? 1u : 10u);
		// The released tic lets the last shot run out into Ready and ends the hold, so that the
		// press after it fires with both settings.
		FWeaponLevel::Tics(player, 1);
		FWeaponLevel::Tics(player, 1, BT_Attack);
		EXPECT_EQ(Count("flash"), flags != 0 ? 2u : 11u);
		EXPECT_EQ(player.fireHeld, 1);
		player.body->Destroy();
	}
}

TEST(WeaponLayers, FiringAlertsMonstersUnlessNoAlert)
{
	FWeaponLevel level;
	for (const uint32_t flags : {0u, uint32_t(AWeapon::NOALERT)})
	{
		SCOPED_TRACE(flags != 0 ? "NOALERT" : "alerting");
		Log.clear();
		FPlayer &player = level.ReadyPlayer(flags);
		FWeaponLevel::Tics(player, 1, BT_Attack);
		// The first shot is still in its 2 tics, so this press starts no second attack that would
		// add a flash or an alert.
		FWeaponLevel::Tics(player, 1, BT_AltAttack);
		EXPECT_EQ(Count("flash"), 1u);
		EXPECT_EQ(Count("alert by the shooter"), flags != 0 ? 0u : 1u);
		EXPECT_EQ(Count("alert"), 0u);
		player.body->Destroy();
	}
}

TEST(WeaponLayers, AlternateFireRefiresAndFlashes)
{
	FWeaponLevel level;
	FPlayer &player = level.ReadyPlayer();
	FWeaponLevel::Tics(player, 1, BT_AltAttack);
	EXPECT_TRUE(player.activeWeapon->bAltFire);
	EXPECT_EQ(WeaponLayer(player).state, &GunStates[AltFire]);
	// The flash lasts one tic and is still on, so the tick that started it hasn't counted it down.
	EXPECT_EQ(player.weaponLayers[PLAYERSPRITE_Flash].state, &GunStates[AltFlash]);
	// Each refire of a held button counts; a release ends the count.
	FWeaponLevel::Tics(player, 5, BT_AltAttack);
	EXPECT_EQ(player.refireCount, 2);
	EXPECT_EQ(Count("altflash"), 3u);
	// The first of these tics enters AltRefire, where the released button sets the count to 0, and
	// the second returns to Ready.
	FWeaponLevel::Tics(player, 3);
	EXPECT_EQ(player.refireCount, 0);
	EXPECT_EQ(WeaponLayer(player).state, &GunStates[Ready]);

	// The primary attack flashes the plain Flash.
	FWeaponLevel::Tics(player, 1, BT_Attack);
	EXPECT_FALSE(player.activeWeapon->bAltFire);
	EXPECT_EQ(Count("flash"), 1u);

	// A gun without AltFire does not fire it, and without flashes turns the
	// flash layer off.
	FPlayer &plain = level.Player(1);
	plain.activeWeapon = FWeaponLevel::Gun<AWpnTestPlainGun>(plain);
	P_SetWeaponSprite(&plain, PLAYERSPRITE_Weapon, &GunStates[Ready]);
	P_SetWeaponSprite(&plain, PLAYERSPRITE_Flash, &Chain[6]);
	FWeaponLevel::Tics(plain, 1, BT_AltAttack);
	EXPECT_EQ(plain.weaponLayers[PLAYERSPRITE_Weapon].state, &GunStates[Ready]);
	A_GunFlash(plain.body);
	EXPECT_EQ(plain.weaponLayers[PLAYERSPRITE_Flash].state, nullptr);
}

TEST(WeaponLayers, OutOfAmmunitionSwitchesAndObserversDoNotFire)
{
	FWeaponLevel level;
	FPlayer &player = level.ReadyPlayer();
	// The gun now needs a round per shot and the player carries none, so pressing fire picks the
	// spare and starts lowering within the same tic instead of firing.
	player.activeWeapon->AmmoUse1 = 1;
	auto *spare = FWeaponLevel::Gun<AWpnTestPlainGun>(player);
	FWeaponLevel::Tics(player, 1, BT_Attack);
	EXPECT_EQ(player.nextWeapon, spare);
	EXPECT_EQ(WeaponLayer(player).state, &GunStates[Down]);
	EXPECT_EQ(Count("flash"), 0u);

	for (const bool bot : {false, true})
	{
		SCOPED_TRACE(bot ? "bot" : "human");
		Log.clear();
		FPlayer &watcher = level.ReadyPlayer();
		watcher.botDriven = bot;
		// The observer setting keeps a human player from firing but not a bot, so the same press
		// must give a flash for one and none for the other.
		bot_observer = true;
		FWeaponLevel::Tics(watcher, 1, BT_Attack);
		EXPECT_EQ(Count("flash"), bot ? 1u : 0u);
		watcher.body->Destroy();
	}
}

TEST(WeaponLayers, ReadySoundAndItsHalfChance)
{
	FWeaponLevel level;
	FRecordingScope recording;
	FScopedState seeds;
	KeepEveryStreamSeed(seeds);
	FRandomStream *stream = FRandomStream::FindStream("WpnReadySnd");
	const uint32_t seed = 0x2468ACE1u;
	// The numbers that the stream will give are worked out beforehand from the same seed, one for
	// each of the 6 ready tics. Those below 128 are expected to sound.
	const std::vector<int> draws = StreamDraws(seed, 6);
	for (const uint32_t flags : {0u, uint32_t(AWeapon::READYSNDHALF)})
	{
		SCOPED_TRACE(flags != 0 ? "half" : "always");
		stream->SetSeed(seed);
		FPlayer &player = level.ReadyPlayer(flags);
		// Set after the gun is up, so that the Ready entered inside ReadyPlayer has no sound to
		// play and draws no number. The stream must then have moved by exactly 6 draws.
		player.activeWeapon->ReadySound = 9;
		PlayRecorder.Log.clear();
		FWeaponLevel::Tics(player, 6);
		size_t expected = 0;
		for (const int draw : draws)
			expected += flags == 0 || draw < 128 ? 1 : 0;
		size_t sounds = 0;
		for (const std::string &line : PlayRecorder.Log)
			sounds += line == "sound 1 9 attenuation 1" ? 1 : 0;
		EXPECT_EQ(sounds, expected);
		// Without the half chance the sound plays on every ready tic and the stream isn't touched.
		// An extra draw would shift later numbers and so change play.
		EXPECT_EQ(stream->GetSeed(), flags != 0 ? StreamSeedAfter(seed, 6) : seed);
		player.body->Destroy();
	}
}

TEST(WeaponLayers, GunLight)
{
	FWeaponLevel level;
	FPlayer &player = level.Player();
	FRecordingScope recording;
	FScopedState words;
	words.Keep(ActionCallWords.ActionArgumentWords);
	constexpr int32_t Expression = 4711;
	ActionCallWords.ActionArgumentWords.Push(Expression);
	FActorState lightState = NativeState("TGUN", 'A', 1, A_Light, nullptr);
	// The index counts from 1: the word was pushed last, so the size of the list names it.
	lightState.ParameterIndex = int32_t(ActionCallWords.ActionArgumentWords.Size());
	struct FCase
	{
		int32_t Value;
		int32_t Light;
	} const cases[] = {{25, 20}, {-3, 0}, {7, 7}};
	for (const FCase &c : cases)
	{
		PlayRecorder.Expressions[Expression] = c.Value;
		CurrentActionState = &lightState;
		A_Light(player.body);
		EXPECT_EQ(player.gunLight, c.Light) << c.Value;
	}
	// Without an argument nothing changes.
	CurrentActionState = &Chain[6];
	A_Light(player.body);
	EXPECT_EQ(player.gunLight, 7);
	// Starting from the 7 left above, the order 2, 1, 0 makes each call change the value, so an
	// action that does nothing is noticed.
	const std::pair<FActionFunction, int32_t> fixed[] = {{A_Light2, 2}, {A_Light1, 1}, {A_Light0, 0}};
	for (const auto &[action, light] : fixed)
	{
		action(player.body);
		EXPECT_EQ(player.gunLight, light);
	}
}

TEST(WeaponLayers, ActionsWithoutPlayerOrWeaponDoNothing)
{
	FWeaponLevel level;
	AActor *stranger = level.Spawn<AWpnTestBody>(32, 32);
	FPlayer &player = level.Player();
	player.nextWeapon = FWeaponLevel::Gun(player);
	player.refireCount = 3;
	// A held attack button, a pending weapon and a refire count are all there to be acted on, so
	// an action that fails to check for its player or weapon would change something compared
	// below.
	player.ticCmd.UserCmd.ButtonBits = BT_Attack;
	P_SetWeaponSprite(&player, PLAYERSPRITE_Weapon, &Chain[6]);
	P_SetWeaponSprite(&player, PLAYERSPRITE_Flash, &Chain[6]);
	const FPlayer before = player;
	for (const FActionFunction action :
	     {A_WeaponReady, A_Raise, A_Lower, A_ReFire, A_CheckReload, A_GunFlash, A_Light0, A_Light})
		action(stranger);
	// This list is for a player without an active weapon. The light actions aren't in it because
	// they need none, as the GunLight test shows.
	for (const FActionFunction action : {A_WeaponReady, A_Raise, A_ReFire, A_CheckReload, A_GunFlash})
		action(player.body);
	EXPECT_EQ(player.weaponLayers[PLAYERSPRITE_Weapon].state, &Chain[6]);
	EXPECT_EQ(player.weaponLayers[PLAYERSPRITE_Flash].state, &Chain[6]);
	EXPECT_EQ(player.refireCount, before.refireCount);
	EXPECT_EQ(player.nextWeapon, before.nextWeapon);
	EXPECT_EQ(player.stateFlags, before.stateFlags);
}

TEST(WeaponLayers, BobSmoothingIsSharedAndSwings)
{
	FWeaponLevel level;
	FPlayer &first = level.ReadyPlayer();
	first.bobAmount = 80 * FRACUNIT;
	first.stateFlags |= PLF_WEAPONREADY;
	fixed_t x = 0, y = 0;
	// A fortieth of the difference, at least 1.0, then the target itself.
	const fixed_t steps[] = {2 * FRACUNIT, 2 * FRACUNIT + (78 * FRACUNIT) / 40};
	for (const fixed_t step : steps)
	{
		P_WeaponBobOffset(&first, 0, x, y);
		EXPECT_EQ(WeaponBob.Smoothed, step);
	}
	// Less than 1.0 is missing, so the amount lands on the target instead of passing it by the
	// smallest step.
	WeaponBob.Smoothed = 79 * FRACUNIT + 1;
	P_WeaponBobOffset(&first, 0, x, y);
	EXPECT_EQ(WeaponBob.Smoothed, 80 * FRACUNIT);
	WeaponBob.Smoothed = 10 * FRACUNIT;
	first.bobAmount = 12 * FRACUNIT;
	P_WeaponBobOffset(&first, 0, x, y);
	// From 10 toward 12 a fortieth is 0.05, which is raised to the smallest step of 1.0.
	EXPECT_EQ(WeaponBob.Smoothed, 11 * FRACUNIT);

	// A second player moves the same smoothed amount: not ready, toward 0.
	FPlayer &second = G_Players[1];
	second = FPlayer{};
	second.activeWeapon = first.activeWeapon;
	second.bobAmount = 12 * FRACUNIT;
	P_WeaponBobOffset(&second, 0, x, y);
	EXPECT_EQ(WeaponBob.Smoothed, 10 * FRACUNIT);
	WeaponBob.Smoothed = FRACUNIT / 2;
	P_WeaponBobOffset(&second, 0, x, y);
	EXPECT_EQ(WeaponBob.Smoothed, 0);
	EXPECT_EQ(x, 0);
	EXPECT_EQ(y, 0);

	// Sideways with a period of 64 tics, always dipping, with a period of 32.
	WeaponBob.Smoothed = first.bobAmount;
	// The smoothed amount already equals its target, so calls of P_WeaponBobOffset no longer move
	// it and the result depends on the time alone.
	const auto at = [&](int32_t time) {
		LevelState.HubTime = time;
		fixed_t bx = 0, by = 0;
		P_WeaponBobOffset(&first, 0, bx, by);
		return std::pair{bx, by};
	};
	// At time 0 the sideways swing is a quarter turn ahead, at its peak, while the dip is 0. Half
	// a period later, at 32, it is on the other side.
	EXPECT_EQ(at(0).first, FixedMul(first.bobAmount, FineSineTable[FineAngles / 4]));
	EXPECT_EQ(at(0).second, 0);
	EXPECT_GT(at(0).first, 0);
	EXPECT_LT(at(32).first, 0);
	for (const int32_t time : {5, 17, 40, 1000, INT32_MAX})
	{
		SCOPED_TRACE(time);
		const auto now = at(time);
		// The sum is made unsigned so that INT32_MAX wraps around without signed overflow. 64 and
		// 32 divide the range of 32 bits evenly, so the swing goes on without a jump when the time
		// turns negative.
		EXPECT_EQ(at(int32_t(uint32_t(time) + 64)).first, now.first);
		EXPECT_EQ(at(int32_t(uint32_t(time) + 32)).second, now.second);
		EXPECT_GE(now.second, 0);
	}

	// DONTBOB and no weapon give no bob.
	first.activeWeapon->WeaponFlags |= AWeapon::DONTBOB;
	EXPECT_EQ(at(8), (std::pair<fixed_t, fixed_t>{0, 0}));
	first.activeWeapon = nullptr;
	EXPECT_EQ(at(8), (std::pair<fixed_t, fixed_t>{0, 0}));
}

TEST(WeaponLayers, RendererReadsPictureOffsetsAndBrightness)
{
	FWeaponLevel level;
	FScopedState sprites;
	sprites.Keep(SpriteTable).Keep(SpriteFrames);
	// The second record has 2 frames beginning at index 0 of SpriteFrames. Sprite 1 with frame B
	// is thus the second frame pushed, which has texture 42, while frame 5 lies beyond the record
	// and must give no picture.
	FSpriteRecord records[] = {{"TNT1", 0, 0}, {"TFLA", 2, 0}};
	SpriteTable = {records, 2};
	SpriteFrames.Clear();
	FSpriteFrame frame{};
	frame.Texture[0] = 41;
	SpriteFrames.Push(frame);
	frame.Texture[0] = 42;
	SpriteFrames.Push(frame);
	FActorState bright = NativeState("TNT1", 'B', 3, nullptr, nullptr, true);
	bright.Sprite = 1;
	FActorState missing = bright;
	missing.Frame = 5;
	FPlayer &player = level.Player();
	player.weaponLayers[2] = {&bright, 3, 4 * FRACUNIT, 50 * FRACUNIT};
	player.weaponLayers[3] = {&missing, 3, 0, 0};
	ASSERT_NE(R_WeaponLayerReader, nullptr);
	FWeaponSprite out;
	ASSERT_TRUE(R_WeaponLayerReader(&player, 2, out));
	EXPECT_EQ(out.Picture, 42);
	EXPECT_EQ(out.X, 4 * FRACUNIT);
	EXPECT_EQ(out.Y, 50 * FRACUNIT);
	EXPECT_TRUE(out.FullBright);
	EXPECT_FALSE(R_WeaponLayerReader(&player, 3, out));
	// A layer that is off and a layer number one past the end are both answered with false.
	EXPECT_FALSE(R_WeaponLayerReader(&player, 0, out));
	EXPECT_FALSE(R_WeaponLayerReader(&player, NUMWEAPONLAYERS, out));
}

TEST(WeaponLayers, AttacksAnimateTheBodyAndReadinessEndsIt)
{
	FWeaponLevel level;
	static FActorState body[] = {
		NativeState("TNT1", 'A', -1, nullptr, nullptr),      // spawn
		NativeState("TNT1", 'B', 4, nullptr, &body[2]),      // missile run
		NativeState("TNT1", 'C', 4, nullptr, &body[0]),
		NativeState("TNT1", 'D', 4, nullptr, &body[0]),      // melee
		NativeState("TNT1", 'E', 4, nullptr, &body[0]),      // pain, in neither run
	};
	FPlayer &player = level.ReadyPlayer();
	AActor *pawn = player.body;
	pawn->spawnlabelstate = &body[0];
	pawn->missilelabelstate = &body[1];
	pawn->meleelabelstate = &body[3];
	// Firing enters the body's missile state, the flash its melee state.
	P_StartPrimaryFire(&player);
	EXPECT_EQ(pawn->curstate, &body[3]);
	struct FCase
	{
		int Current;
		int After;
	} const cases[] = {{1, 0}, {2, 0}, {3, 0}, {4, 4}};
	// The second state of the missile run is reached only by following the first, yet being ready
	// ends it too. Pain belongs to neither attack and must not be cut short.
	for (const FCase &c : cases)
	{
		pawn->curstate = &body[c.Current];
		A_WeaponReady(pawn);
		EXPECT_EQ(pawn->curstate, &body[c.After]) << c.Current;
	}
	// Without a melee state the flash leaves the body alone, so it stays in the missile state that
	// the shot entered.
	pawn->meleelabelstate = nullptr;
	pawn->curstate = &body[4];
	P_StartPrimaryFire(&player);
	EXPECT_EQ(pawn->curstate, &body[1]);
}

TEST(WeaponLayers, AZeroTicRefireWhileHeldRestsInsteadOfRecursing)
{
	FWeaponLevel level;
	// A fire state without duration whose action fires again while the button is held: each
	// A_ReFire enters this state from inside the last, until the nesting limit lets it rest a tic.
	static FActorState fire[] = {NativeState("TGUN", 'B', 0, A_ReFire, &GunStates[Ready])};
	level.SetLabels(AWpnTestGun::StaticClass, {{NAME_Select, &GunStates[Up], {}},
	                                           {NAME_Ready, &GunStates[Ready], {}},
	                                           {NAME_Fire, &fire[0], {}}});
	FPlayer &player = level.ReadyPlayer();
	FWeaponLevel::Tics(player, 1, BT_Attack);
	EXPECT_EQ(WeaponLayer(player).state, &fire[0]);
	EXPECT_EQ(WeaponLayer(player).tics, 1);
	// Every nested entry but the one that rests refired once.
	EXPECT_EQ(player.refireCount, MaxNestedLayerEntries);
	// The rest ends in the next state.
	FWeaponLevel::Tics(player, 1);
	EXPECT_EQ(WeaponLayer(player).state, &GunStates[Ready]);
}

TEST(WeaponLayers, ResetRaisesTheActiveWeaponFromTheBottom)
{
	FWeaponLevel level;
	FPlayer &player = level.ReadyPlayer();
	AWeapon *gun = player.activeWeapon;
	// Every layer gets a forever state, which wouldn't end by itself, so whatever is off or
	// changed afterwards was done by the reset.
	for (int layer = 0; layer < NUMWEAPONLAYERS; ++layer)
		P_SetWeaponSprite(&player, layer, &Chain[6]);
	P_ResetWeaponLayers(&player);
	EXPECT_EQ(player.activeWeapon, gun);
	EXPECT_EQ(player.nextWeapon, NoWeaponChange);
	EXPECT_EQ(WeaponLayer(player).state, &GunStates[Up]);
	EXPECT_EQ(WeaponLayer(player).offsetY, WEAPONBOTTOM - WeaponRaiseSpeed);
	for (int layer = 1; layer < NUMWEAPONLAYERS; ++layer)
		EXPECT_EQ(player.weaponLayers[layer].state, nullptr) << layer;
}

TEST(WeaponLayers, SameCommandsGiveTheSameLayersEveryTic)
{
	// Press, hold, release and switch, with the half-chance ready sound
	// drawing from its stream, recorded per tic.
	const auto run = [] {
		// Each run builds its own level and sets the stream to the same seed, so nothing is
		// carried over from the run before.
		FWeaponLevel level;
		FScopedState seeds;
		KeepEveryStreamSeed(seeds);
		FRandomStream *stream = FRandomStream::FindStream("WpnReadySnd");
		stream->SetSeed(77);
		FPlayer &player = level.ReadyPlayer(AWeapon::READYSNDHALF);
		player.activeWeapon->ReadySound = 3;
		auto *other = FWeaponLevel::Gun<AWpnTestPlainGun>(player);
		std::vector<std::string> trace;
		for (int tic = 0; tic < 120; ++tic)
		{
			// Attack wins where both patterns match. Tic 23, for example, gives 6 by 17 and 0 by
			// 23, so it presses the alternate attack.
			const uint8_t buttons = tic % 17 < 6 ? BT_Attack : tic % 23 < 4 ? BT_AltAttack : 0;
			if (tic == 60)
				player.nextWeapon = other;
			FWeaponLevel::Tics(player, 1, buttons);
			const FPlayerSprite &layer = WeaponLayer(player);
			// The state is written as its index, which needs a layer that is on and stays within
			// GunStates; all labels of both guns point there. The seed is part of the line so that
			// an extra draw shows even when the layer looks the same.
			trace.push_back(std::to_string(layer.state - GunStates) + " " + std::to_string(layer.tics) + " " +
			                std::to_string(layer.offsetY) + " " + std::to_string(player.refireCount) + " " +
			                std::to_string(stream->GetSeed()));
		}
		return trace;
	};
	const std::vector<std::string> first = run();
	EXPECT_EQ(run(), first);
}
