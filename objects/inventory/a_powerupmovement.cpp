// The power-up kinds of a_powerupmovement.h and their class defaults. Each
// kind's effect tick starts with the base colormap blink. The player parts
// of each effect look for a player pawn with a player; the time freezer,
// whose whole effect is a player's, does nothing on any other owner.
#include "objects/inventory/a_powerupmovement.h"

#include <cstdint>

#include "actordefs/defaults.h"
#include "actordefs/info.h"
#include "core/farchive.h"
#include "core/m_error.h"
#include "core/m_fixed.h"
#include "core/m_random.h"
#include "core/objectclass.h"
#include "game/g_gamestate.h"
#include "game/g_level.h"
#include "game/g_levelflags.h"
#include "objects/inventory/a_powerup.h"
#include "play/actors/actor.h"
#include "play/actors/p_inter.h"
#include "play/actors/p_maputl.h"
#include "play/actors/p_mobj.h"
#include "play/actors/p_player.h"
#include "render/r_things.h"
#include "sound/s_sound.h"
#include "video/v_draw.h"
#include "video/v_texture.h"
#include "video/v_video.h"

DEFINE_OBJECT_CLASS(APowerTorch)
DEFINE_OBJECT_CLASS(APowerFlight)
DEFINE_OBJECT_CLASS(APowerSpeed)
DEFINE_OBJECT_CLASS(APowerTargeter)
DEFINE_OBJECT_CLASS(APowerTimeFreezer)

namespace
{
FRandomStream TorchRandom("Torch");

FActorState TargeterStates[APowerTargeter::NumNativeStates] = {
	NativeState("TRGT", 'A', -1, nullptr, nullptr),
	NativeState("TRGT", 'B', -1, nullptr, nullptr),
	NativeState("TRGT", 'C', -1, nullptr, nullptr),
};

// The player an effect may change: only a player pawn's.
FPlayer *PlayerOf(AActor *owner)
{
	if (owner == nullptr || !owner->FetchClass()->IsDescendantOf(&APlayerPawn::StaticClass))
		return nullptr;
	return owner->playerrecord;
}

void SetHubDuration(int32_t tics)
{
	SetDefaultInt(DP_PowerupDuration, tics);
	SetDefaultInt(DP_ItemFlagsSet, int32_t(AInventory::HUBPOWER));
}

void SetTorchDefaults()
{
	SetDefaultInt(DP_PowerupDuration, APowerTorch::Duration);
}

void SetFlightDefaults()
{
	SetHubDuration(APowerFlight::Duration);
}

void SetSpeedDefaults()
{
	SetDefaultInt(DP_PowerupDuration, APowerSpeed::Duration);
	SetDefaultInt(DP_Speed, APowerSpeed::DefaultFactor);
	SetDefaultString(DP_ItemIcon, "SPBOOT0");
}

void SetTargeterDefaults()
{
	SetHubDuration(APowerTargeter::Duration);
}

void SetTimeFreezerDefaults()
{
	SetDefaultInt(DP_PowerupDuration, APowerTimeFreezer::Duration);
}

FNativeActorClassInfo TorchEntry(&APowerTorchClassInfo);
FNativeActorClassInfo FlightEntry(&APowerFlightClassInfo);
FNativeActorClassInfo SpeedEntry(&APowerSpeedClassInfo);
FNativeActorClassInfo TargeterEntry(&APowerTargeterClassInfo);
FNativeActorClassInfo TimeFreezerEntry(&APowerTimeFreezerClassInfo);
}  // namespace

FActorClassInfo APowerTorchClassInfo = {&APowerTorch::StaticClass, nullptr, nullptr, nullptr, 0, GAMEFILTER_Any, 0,
                                        -1, nullptr, nullptr, nullptr, SetTorchDefaults};
FActorClassInfo APowerFlightClassInfo = {&APowerFlight::StaticClass, nullptr, nullptr, nullptr, 0, GAMEFILTER_Any, 0,
                                         -1, nullptr, nullptr, nullptr, SetFlightDefaults};
FActorClassInfo APowerSpeedClassInfo = {&APowerSpeed::StaticClass, nullptr, nullptr, nullptr, 0, GAMEFILTER_Any, 0,
                                        -1, nullptr, nullptr, nullptr, SetSpeedDefaults};
FActorClassInfo APowerTargeterClassInfo = {&APowerTargeter::StaticClass, TargeterStates, nullptr, nullptr,
                                           APowerTargeter::NumNativeStates, GAMEFILTER_Any, 0, -1, nullptr, nullptr,
                                           nullptr, SetTargeterDefaults};
FActorClassInfo APowerTimeFreezerClassInfo = {&APowerTimeFreezer::StaticClass, nullptr, nullptr, nullptr, 0,
                                              GAMEFILTER_Any, 0, -1, nullptr, nullptr, nullptr,
                                              SetTimeFreezerDefaults};

FActorState *TargeterState(APowerTargeter::ENativeState state)
{
	return &TargeterStates[state];
}

// ---- Torch ---------------------------------------------------------------------

// A step other than -1, 0 or +1 would carry the colormap anywhere, and
// past the int32 range.
void APowerTorch::Serialize(FArchive &arc)
{
	Super::Serialize(arc);
	arc.SerializeInt32(FlickerTarget);
	arc.SerializeInt32(FlickerStep);
	if (arc.IsLoading() && (FlickerStep < -1 || FlickerStep > 1))
		I_RaiseError("The torch %s in the savegame steps its light by %d, not by one\n",
		             FetchClass()->TypeName.GetText(), int(FlickerStep));
}

// Near the end, or under a special colormap, it is plain light
// amplification, which blinks and spares that colormap.
void APowerTorch::TickEffect()
{
	FPlayer *player = PlayerOf(Owner);
	if (player == nullptr || EffectTics <= BlinkTics || player->fixedLightmap >= FirstSpecialColormap)
	{
		Super::TickEffect();
		return;
	}
	APowerup::TickEffect();
	if ((LevelState.HubTime & FlickerPauseMask) == 0)
		StepFlicker(*player);
}

// A target reached, or a step that would leave the dim range, ends the walk;
// the next step chooses a new target.
void APowerTorch::StepFlicker(FPlayer &player)
{
	int32_t &colormap = player.fixedLightmap;
	if (FlickerTarget == 0)
	{
		FlickerTarget = (TorchRandom.NextByte() & FlickerTargetMask) + 1;
		FlickerStep = FlickerTarget == colormap ? 0 : FlickerTarget > colormap ? 1 : -1;
		return;
	}
	const int32_t next = colormap + FlickerStep;
	if (next < DimmestColormap || next > BrightestColormap || colormap == FlickerTarget)
	{
		FlickerTarget = 0;
		return;
	}
	colormap = next;
}

// ---- Flight --------------------------------------------------------------------

void APowerFlight::Serialize(FArchive &arc)
{
	Super::Serialize(arc);
	arc.SerializeByte(IconResting);
}

// Only a running count is held up: raising one that never counts down
// would start it counting.
void APowerFlight::Tick()
{
	const bool unlimited = !Game.MultiplayerGame && (LevelState.Flags2 & LEVEL2_InfiniteFlight) != 0;
	if (unlimited && EffectTics > 0 && EffectTics < INT32_MAX)
		++EffectTics;
	Super::Tick();
}

// The texture after "SPFLY0" by the frame; the registry's end bounds it.
bool APowerFlight::DrawPowerupIcon(int x, int y)
{
	const int first = R_LookupTexture(IconName, USE_Graphic, LOOKUP_AnyUseType);
	if (first <= 0)
		return false;
	if (!IconShown())
		return true;
	if (FTexture *frame = R_GetTexture(first + NextIconFrame()))
		V_DrawTagged(ScreenFrameBuffer, frame, x, y, DRAW_HudRules, 0, DRAW_End);
	return true;
}

// On the ground the wings fold when the animation comes round to its ends,
// and open again only from there once the owner flies.
int32_t APowerFlight::NextIconFrame()
{
	const int32_t frame = (LevelState.HubTime / IconFrameTics) & IconFrameMask;
	const bool atEnd = frame == IconRestFrame || frame == 0;
	const bool flying = Owner != nullptr && (Owner->flagword2 & AActor::MF2_FLIGHTMODE) != 0;
	if (flying ? (IconResting != 0 && !atEnd) : (IconResting != 0 || atEnd))
	{
		IconResting = 1;
		return IconRestFrame;
	}
	IconResting = 0;
	return frame;
}

// A faller who takes off stops screaming.
void APowerFlight::StartEffect()
{
	Owner->flagword2 |= AActor::MF2_FLIGHTMODE;
	Owner->flagword1 |= AActor::MF_NOGRAVITY;
	if (Owner->Z <= Owner->FloorZ)
		Owner->MomZ = LiftOffSpeed;
	if (Owner->MomZ <= ScreamFallSpeed)
		S_HaltActorSound(Owner, ScreamChannel);
}

// The fly cheat keeps its player in the air. Any other owner falls; a
// player's view re-centres when the power ends in mid-air.
void APowerFlight::StopEffect()
{
	FPlayer *player = PlayerOf(Owner);
	if (player != nullptr && (player->stateFlags & PLF_FLYCHEAT) != 0)
		return;
	if (player != nullptr && Owner->Z > Owner->FloorZ)
		player->flightEndedAloft = 1;
	Owner->flagword1 &= ~AActor::MF_NOGRAVITY;
	Owner->flagword2 &= ~AActor::MF2_FLIGHTMODE;
}

// ---- Speed ---------------------------------------------------------------------

fixed_t APowerSpeed::SpeedMultiplier()
{
	return FixedMul(speed, Super::SpeedMultiplier());
}

void APowerSpeed::TickEffect()
{
	Super::TickEffect();
	if (!LeavesTrail())
		return;
	APlayerSpeedTrail *trail = SpawnTrail();
	const FPlayer &console = G_Players[Game.ConsolePlayerNumber];
	if (console.viewTarget == Owner && (console.stateFlags & PLF_CHASECAM) == 0)
		trail->drawflags |= RF_Invisible;
}

// Another speed source later in the chain draws the trail itself. A
// player's body being predicted leaves none: prediction is taken back.
bool APowerSpeed::LeavesTrail()
{
	if (Owner == nullptr || (LevelState.HubTime & 1) != 0)
		return false;
	const FPlayer *player = PlayerOf(Owner);
	if (player != nullptr && (player->stateFlags & PLF_PREDICTING) != 0)
		return false;
	if (Super::SpeedMultiplier() > FRACUNIT)
		return false;
	return P_RoughDistance(Owner->MomX, Owner->MomY) > TrailSpeed;
}

APlayerSpeedTrail *APowerSpeed::SpawnTrail()
{
	auto *trail = static_cast<APlayerSpeedTrail *>(
		P_CreateActor(&APlayerSpeedTrail::StaticClass, Owner->X, Owner->Y, Owner->Z, false));
	trail->target = Owner;
	trail->Angle = Owner->Angle;
	trail->spriteindex = Owner->spriteindex;
	trail->frameindex = Owner->frameindex;
	trail->translation = Owner->translation;
	trail->footclip = Owner->footclip;
	trail->xscale = Owner->xscale;
	trail->yscale = Owner->yscale;
	return trail;
}

// ---- Targeter ------------------------------------------------------------------

namespace
{
void PlaceLayer(FPlayer &player, int32_t layer, int32_t x, int32_t y)
{
	player.weaponLayers[layer].offsetX = x * FRACUNIT;
	player.weaponLayers[layer].offsetY = y * FRACUNIT;
}

void PlaceSideLayers(FPlayer &player)
{
	const int32_t spread = APowerTargeter::SideSpread(player);
	PlaceLayer(player, APowerTargeter::LeftLayer, APowerTargeter::CentreX - spread, APowerTargeter::CentreY);
	PlaceLayer(player, APowerTargeter::RightLayer, APowerTargeter::CentreX + spread, APowerTargeter::CentreY);
}
}  // namespace

int32_t APowerTargeter::SideSpread(const FPlayer &player)
{
	return PerfectAccuracy - int32_t(uint16_t(player.accuracy));
}

void APowerTargeter::StartEffect()
{
	FPlayer *player = PlayerOf(Owner);
	if (player == nullptr)
		return;
	P_SetWeaponSprite(player, CentreLayer, TargeterState(S_Centre));
	P_SetWeaponSprite(player, LeftLayer, TargeterState(S_Left));
	P_SetWeaponSprite(player, RightLayer, TargeterState(S_Right));
	PlaceLayer(*player, CentreLayer, CentreX, CentreY);
	PlaceSideLayers(*player);
}

// A new level starts with empty layers.
void APowerTargeter::AfterTravel()
{
	Super::AfterTravel();
	StartEffect();
}

void APowerTargeter::StopEffect()
{
	FPlayer *player = PlayerOf(Owner);
	if (player == nullptr)
		return;
	for (int32_t layer : {CentreLayer, LeftLayer, RightLayer})
		P_SetWeaponSprite(player, layer, nullptr);
}

// The side layers follow the accuracy as it grows; near the end they show
// one at a time.
void APowerTargeter::TickEffect()
{
	Super::TickEffect();
	FPlayer *player = PlayerOf(Owner);
	if (player == nullptr)
		return;
	PlaceSideLayers(*player);
	if (EffectTics > BlinkFrom)
		return;
	if ((EffectTics & LeftOnlyMask) != 0)
	{
		P_SetWeaponSprite(player, RightLayer, nullptr);
		P_SetWeaponSprite(player, LeftLayer, TargeterState(S_Left));
	}
	else if ((EffectTics & RightOnlyMask) != 0)
	{
		P_SetWeaponSprite(player, RightLayer, TargeterState(S_Right));
		P_SetWeaponSprite(player, LeftLayer, nullptr);
	}
}

// ---- Time freezer --------------------------------------------------------------

namespace
{
// The owner's player and every present player whose body is the owner's
// teammate keep moving in the frozen world.
void SetTimeFreezeFlags(AActor *owner, FPlayer &player, bool on)
{
	const auto apply = [on](FPlayer &target) {
		if (on)
			target.stateFlags |= PLF_TIMEFREEZE;
		else
			target.stateFlags &= ~uint32_t(PLF_TIMEFREEZE);
	};
	apply(player);
	for (int i = 0; i < MAXPLAYERS; ++i)
	{
		FPlayer &other = G_Players[i];
		if (G_PlayerInGame[i] != 0 && other.body != nullptr && P_IsTeammate(owner, other.body))
			apply(other);
	}
}

void SetWorldFrozen(bool frozen)
{
	if (frozen)
		LevelState.Flags2 |= LEVEL2_TimeFreeze;
	else
		LevelState.Flags2 &= ~uint32_t(LEVEL2_TimeFreeze);
}

// The stretches of the last tics, nearest the end last: in each the world
// thaws on the tics whose masked bits are all set.
struct FThawStretch
{
	int32_t From;
	int32_t Mask;
};
constexpr FThawStretch ThawStretches[] = {{97, 15}, {65, 7}, {33, 3}, {1, 1}};
}  // namespace

bool APowerTimeFreezer::FreezesAt(int32_t effectTics)
{
	if (effectTics > BlinkTics)
		return true;
	for (const FThawStretch &stretch : ThawStretches)
	{
		if (effectTics >= stretch.From)
			return (effectTics & stretch.Mask) != stretch.Mask;
	}
	return true;
}

// The freeze changes only on even level tics. An odd count makes the
// thawing tics of the schedule fall on them; an endless freezer stays so.
void APowerTimeFreezer::StartEffect()
{
	FPlayer *player = PlayerOf(Owner);
	if (player == nullptr)
		return;
	S_PauseAudio(false);
	SetTimeFreezeFlags(Owner, *player, true);
	if (EffectTics <= 0)
	{
		SetWorldFrozen(true);
		return;
	}
	if ((EffectTics & 1) == 0)
		++EffectTics;
	if ((LevelState.HubTime & 1) == 0)
		SetWorldFrozen(true);
	else if (EffectTics < INT32_MAX)
		++EffectTics;
}

void APowerTimeFreezer::TickEffect()
{
	Super::TickEffect();
	if (PlayerOf(Owner) == nullptr || (LevelState.HubTime & 1) != 0)
		return;
	SetWorldFrozen(FreezesAt(EffectTics));
}

void APowerTimeFreezer::StopEffect()
{
	FPlayer *player = PlayerOf(Owner);
	if (player == nullptr)
		return;
	SetWorldFrozen(false);
	S_ResumeAudio();
	SetTimeFreezeFlags(Owner, *player, false);
}
