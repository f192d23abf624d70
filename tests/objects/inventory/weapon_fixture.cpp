// The weapon tests' classes and fixture.
#include "tests/objects/inventory/weapon_fixture.h"

#include <string>

#include "actordefs/defaults.h"
#include "actordefs/labelbuilder.h"
#include "core/dthinker.h"
#include "core/name.h"
#include "core/sc_man.h"
#include "game/d_gameflags.h"
#include "game/d_gameprofile.h"
#include "game/g_game.h"
#include "game/g_gamestate.h"
#include "game/g_gamevars.h"
#include "game/g_level.h"
#include "game/g_playercmds.h"
#include "game/g_skill.h"
#include "maps/p_level.h"
#include "objects/inventory/a_powerupkinds.h"
#include "play/actors/p_mobj.h"
#include "render/r_sprites.h"
#include "tests/support/actorrecords.h"
#include "tests/support/objectclasses.h"
#include "tests/support/skilltext.h"

// Builds the world the weapon tests run in and takes it down again. The constructor saves the
// engine's globals in State, replaces them with test values, hooks a record to each test class and
// builds the defaults, during which the functions ending in Defaults write through
// DefaultsBeingDefined. After that it makes a single room and spawns a player body and a monster
// in it, so the records and the room have to be ready before the first spawn. State undoes its
// entries in reverse order, so whatever is registered last is put back first.
DEFINE_OBJECT_CLASS(AWpnShells)
DEFINE_OBJECT_CLASS(AWpnCells)
DEFINE_OBJECT_CLASS(AWpnBigShells)
DEFINE_OBJECT_CLASS(AWpnGun)
DEFINE_OBJECT_CLASS(AWpnPoweredGun)
DEFINE_OBJECT_CLASS(AWpnBadFrameGun)
DEFINE_OBJECT_CLASS(AWpnPawn)
DEFINE_OBJECT_CLASS(AWpnMonster)

FActorState GunStates[NumGunStates] = {
	NativeState("TGUN", 'A', 1, nullptr, &GunStates[GUN_Ready]),
	NativeState("TGUN", 'B', 1, nullptr, &GunStates[GUN_Select]),
	NativeState("TGUN", 'C', 1, nullptr, &GunStates[GUN_Deselect]),
	NativeState("TGUN", 'D', 1, nullptr, &GunStates[GUN_Ready]),
	NativeState("TGUN", 'E', 1, nullptr, &GunStates[GUN_Ready]),
	NativeState("TGUN", 'F', 1, nullptr, &GunStates[GUN_Ready]),
	NativeState("TGUN", 'G', 1, nullptr, &GunStates[GUN_PoweredReady]),
	NativeState("TGUN", 'H', 1, nullptr, &GunStates[GUN_BadFrameReady]),
};

// Counts the request and hands back no weapon, so a test can read from WeaponChanges how often the
// code under test asked for a change.
AWeapon *AWpnPawn::ChooseNewWeapon(const FObjectClass *)
{
	++WeaponChanges;
	return nullptr;
}

namespace
{
// The gun's sprite has the frames A to G.
constexpr uint32_t GunSprite = 2;
// GunSprite is an index into this table, so TGUN has to stay third. Its 7 frames are A to G; the
// state GUN_BadFrameReady asks for H, index 7, the first one past the end.
FSpriteRecord TestSprites[] = {{"TNT1", 0, 0}, {"----", 0, 0}, {"TGUN", 7, 0}};

// Meaningful only while a weapon class's defaults are being built; the cast is unchecked, so a
// defaults function of another kind of class must not call it.
DEFAULTS_ACCESS AWeapon *WeaponDefaults()
{
	return reinterpret_cast<AWeapon *>(DefaultsBeingDefined);
}

// Written directly, as a native class may: the tests do not depend on the
// item defaults' numbered properties.
DEFAULTS_ACCESS void SetAmounts(int32_t amount, int32_t maxAmount)
{
	auto *d = reinterpret_cast<AInventory *>(DefaultsBeingDefined);
	d->Amount = amount;
	d->MaxAmount = maxAmount;
}

void ShellsDefaults()
{
	// One shell per item and at most 50 held. The ammunition tests count on the 50: 80 shells
	// given to an owner without any end as 50.
	SetAmounts(1, 50);
}

void CellsDefaults()
{
	SetAmounts(1, 300);
}

// The labels the three guns have in common. Spawn and Ready share the state passed in, which is
// what tells the guns apart; Select, Deselect and Fire lead to the same states for all of them.
void SetGunLabels(FActorState *ready)
{
	SetAmounts(1, 1);
	DEF_SetStateLabel("Spawn", ready);
	DEF_SetStateLabel("Ready", ready);
	DEF_SetStateLabel("Select", &GunStates[GUN_Select]);
	DEF_SetStateLabel("Deselect", &GunStates[GUN_Deselect]);
	DEF_SetStateLabel("Fire", &GunStates[GUN_Fire]);
}

DEFAULTS_ACCESS void GunDefaults()
{
	SetGunLabels(&GunStates[GUN_Ready]);
	// Hold and AltFire are set for this gun alone, so AWpnBadFrameGun can stand for a weapon
	// without an alternate attack.
	DEF_SetStateLabel("Hold", &GunStates[GUN_Hold]);
	DEF_SetStateLabel("AltFire", &GunStates[GUN_AltFire]);
	SetDefaultInt(DP_WeaponAmmoGive1, 20);
	SetDefaultInt(DP_WeaponAmmoUse1, 1);
	SetDefaultInt(DP_WeaponAmmoUse2, 1);
	// A native class names its classes directly.
	WeaponDefaults()->AmmoType1 = &AWpnShells::StaticClass;
	WeaponDefaults()->AmmoType2 = &AWpnCells::StaticClass;
	// The two guns name each other. These are addresses of static class objects, so it does not
	// matter which gun's defaults are built first.
	WeaponDefaults()->SisterWeaponType = &AWpnPoweredGun::StaticClass;
}

DEFAULTS_ACCESS void PoweredGunDefaults()
{
	SetGunLabels(&GunStates[GUN_PoweredReady]);
	SetDefaultInt(DP_WeaponFlagsSet, int32_t(AWeapon::POWERED_UP));
	// Twice the plain gun's use, with the same shells as ammunition.
	SetDefaultInt(DP_WeaponAmmoUse1, 2);
	WeaponDefaults()->AmmoType1 = &AWpnShells::StaticClass;
	WeaponDefaults()->SisterWeaponType = &AWpnGun::StaticClass;
}

void BadFrameGunDefaults()
{
	SetGunLabels(&GunStates[GUN_BadFrameReady]);
}

void PawnDefaults()
{
	SetDefaultInt(DP_FlagsSet1, int32_t(AActor::MF_SOLID | AActor::MF_SHOOTABLE | AActor::MF_PICKUPITEM));
}

// AAmmo gets its record here, as the constructor looks up engine records for AInventory, AWeapon
// and APlayerPawn only.
FActorClassInfo AmmoBaseInfo = {&AAmmo::StaticClass, nullptr, nullptr, nullptr, 0, GAMEFILTER_Any, 0, -1,
                                nullptr, nullptr, nullptr, nullptr};
FActorClassInfo ShellsInfo = {&AWpnShells::StaticClass, nullptr, nullptr, nullptr, 0, GAMEFILTER_Any, 0, -1,
                              nullptr, nullptr, nullptr, ShellsDefaults};
FActorClassInfo BigShellsInfo = {&AWpnBigShells::StaticClass, nullptr, nullptr, nullptr, 0, GAMEFILTER_Any, 0, -1,
                                 nullptr, nullptr, nullptr, nullptr};
FActorClassInfo CellsInfo = {&AWpnCells::StaticClass, nullptr, nullptr, nullptr, 0, GAMEFILTER_Any, 0, -1,
                             nullptr, nullptr, nullptr, CellsDefaults};
// The one test record that owns the state table; the other guns' records have no states and their
// labels point into this one's.
FActorClassInfo GunInfo = {&AWpnGun::StaticClass, GunStates, nullptr, nullptr, NumGunStates, GAMEFILTER_Any, 0, -1,
                           nullptr, nullptr, nullptr, GunDefaults};
FActorClassInfo PoweredGunInfo = {&AWpnPoweredGun::StaticClass, nullptr, nullptr, nullptr, 0, GAMEFILTER_Any, 0, -1,
                                  nullptr, nullptr, nullptr, PoweredGunDefaults};
FActorClassInfo BadFrameGunInfo = {&AWpnBadFrameGun::StaticClass, nullptr, nullptr, nullptr, 0, GAMEFILTER_Any, 0,
                                   -1, nullptr, nullptr, nullptr, BadFrameGunDefaults};
FActorClassInfo PawnInfo = {&AWpnPawn::StaticClass, nullptr, nullptr, nullptr, 0, GAMEFILTER_Any, 0, -1, nullptr,
                            nullptr, nullptr, PawnDefaults};
FActorClassInfo MonsterInfo = {&AWpnMonster::StaticClass, nullptr, nullptr, nullptr, 0, GAMEFILTER_Any, 0, -1,
                               nullptr, nullptr, nullptr, nullptr};

// The constructor hooks and builds exactly what is listed here, so a new test class needs its
// record in this list.
FActorClassInfo *const TestInfos[] = {&AmmoBaseInfo, &ShellsInfo, &BigShellsInfo, &CellsInfo, &GunInfo,
                                      &PoweredGunInfo, &BadFrameGunInfo, &PawnInfo, &MonsterInfo, &APowerWeaponLevel2ClassInfo};

// The engine's own records of the classes the test classes derive from.
FActorClassInfo *NativeInfoOf(const FObjectClass *type)
{
	// Compares class addresses, not names. A class without an engine record gives null, which the
	// caller has to check.
	for (FActorClassInfo *info : NativeActorClassInfos())
	{
		if (info->Class == type)
			return info;
	}
	return nullptr;
}

// The value is copied now and the variable held by reference, so call this before changing the
// variable, which must outlive the state.
template <typename TCVar>
void KeepCVar(FScopedState &state, TCVar &cvar)
{
	const auto saved = *cvar;
	state.OnExit([&cvar, saved] { cvar = saved; });
}

void MakeOneRoom()
{
	// A level plane has no x or y part: height 128 gives a fourth value of -128 * FRACUNIT, which
	// cancels the z part at z = 128.
	const auto flat = [](int32_t height) { return FSectorPlane{0, 0, FRACUNIT, -height * FRACUNIT, FRACUNIT}; };
	Level.Sectors = TLevelArray<FSector>(1);
	Level.Subsectors = TLevelArray<FSubsector>(1);
	Level.Sectors[0].FloorPlane = flat(0);
	Level.Sectors[0].CeilingPlane = flat(128);
	// Points into the sector array made above, so that array must not be replaced afterwards.
	Level.Subsectors[0].Sector = &Level.Sectors[0];
}
}  // namespace

FWeaponFixture::FWeaponFixture()
{
	RegisterClassesOnce();
	State.Keep(GameProfile).Keep(ClassBeingDefined).Keep(DefaultsBeingDefined).Keep(SpriteTable);
	State.Hold(LevelState).Hold(Level).Hold(AActor::TIDHash).Hold(G_Players).Hold(G_PlayerInGame);
	State.Hold(Game, FGameState{});
	// Saved before the zeros below are written; the other way round the zeros would be what comes
	// back.
	for (auto *cvar : {&dmflags, &dmflags2, &deathmatch, &skill})
		KeepCVar(State, *cvar);
	KeepCVar(State, alwaysapplydmflags);
	dmflags = 0;
	dmflags2 = 0;
	deathmatch = 0;
	skill = 0;
	alwaysapplydmflags = false;
	GameProfile.GameType = GAME_Tesk;
	SpriteTable.Records = TestSprites;
	SpriteTable.Count = uint32_t(std::size(TestSprites));
	// The states were made with a sprite name; the index is written here so that it fits the table
	// installed just above.
	for (FActorState &state : GunStates)
		state.Sprite = GunSprite;
	// Registered once here, so SetAmmoFactor can be called any number of times without adding
	// clean-up of its own.
	State.OnExit([] { G_FreeSkillDefs(); });
	SetAmmoFactor(1.0);

	AActor::StaticClass.ActorInfo = &AActorClassInfo;
	AActorClassInfo.BuildDefaults();
	for (const FObjectClass *type : {&AInventory::StaticClass, &AWeapon::StaticClass, &APlayerPawn::StaticClass})
	{
		if (FActorClassInfo *info = NativeInfoOf(type))
		{
			State.Hold(info->Class->ActorInfo, info);
			HoldBuiltDefaults(State, info);
		}
	}
	for (FActorClassInfo *info : TestInfos)
	{
		State.Hold(info->Class->ActorInfo, info);
		HoldBuiltDefaults(State, info);
	}
	// A second pass, so that every listed class has its record before the first defaults are
	// built.
	for (FActorClassInfo *info : TestInfos)
		info->BuildDefaults();
	// Every actor of the test goes before its classes are put back.
	State.OnExit([] { DThinker::ClearAllThinkers(); });
	MakeOneRoom();

	Body = Spawn<AWpnPawn>();
	Player = &G_Players[0];
	Player->body = Body;
	// Player and body point at each other; the monster gets no player record, which is the
	// difference the weapon switching tests rely on.
	Body->playerrecord = Player;
	G_PlayerInGame[0] = 1;
	Monster = Spawn<AWpnMonster>();
}

// State's destructor does the work. Body, Player and Monster are plain pointers that own nothing,
// and the actors go with the thinkers.
FWeaponFixture::~FWeaponFixture() = default;

AActor *FWeaponFixture::SpawnOf(const FObjectClass *type)
{
	// Spawn, Place and Give all end here, at the origin of the one room.
	return P_CreateActor(type, 0, 0, 0, false);
}

void FWeaponFixture::SetAmmoFactor(double factor)
{
	// Old definitions go first, so the new skill is the one that skill 0 selects. A factor of 1.5
	// is read as "ammofactor 1.500000".
	G_FreeSkillDefs();
	ReadSkillText("skill test ammofactor " + std::to_string(factor));
}

void FWeaponFixture::SetReadyState(const FObjectClass *type, FActorState *state)
{
	FActorClassInfo *info = type->ActorInfo;
	// Read before the change. Two calls for one class undo in reverse order, so the state from
	// before the first call is the one that remains.
	FActorState *saved = info->FindState(NAME_Ready);
	info->ChangeLabelState(NAME_Ready, state);
	State.OnExit([info, saved] { info->ChangeLabelState(NAME_Ready, saved); });
}
