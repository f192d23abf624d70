// Power-ups, their givers and the speed trail: the base power-up counts its
// duration down, blinks its blend, fixed colormap and icon through the last
// tics, merges repeated pickups and starts and stops the effect that each
// kind defines; a giver creates the power-up of its type when used. Also the
// numbered default properties that write their fields.
#include "objects/inventory/a_powerup.h"

#include <cstdint>

#include "actordefs/defaults.h"
#include "actordefs/info.h"
#include "core/farchive.h"
#include "core/m_error.h"
#include "core/objectclass.h"
#include "objects/a_itemdefaults.h"
#include "objects/inventory/a_inventory.h"
#include "play/actors/p_mobj.h"
#include "play/actors/p_player.h"
#include "render/r_blendstyle.h"
#include "video/v_draw.h"
#include "video/v_texture.h"
#include "video/v_video.h"

DEFINE_OBJECT_CLASS(APowerup)
DEFINE_OBJECT_CLASS(APowerupGiver)
DEFINE_OBJECT_CLASS(APlayerSpeedTrail)

namespace
{
// Property 52 selects render styles by their place in this table.
constexpr int32_t TranslucentStyleIndex = 6;
static_assert(RenderStyleTable[TranslucentStyleIndex] == STYLE_Translucent);

// The stack limit is the game's: the conversion of the default maximum
// picks it, whatever value is passed.
void SetPowerupGiverClassDefaults()
{
	SetDefaultInt(DP_ItemDefMaxAmount, 0);
	SetDefaultInt(DP_ItemFlagsSet, int32_t(AInventory::INVBAR | AInventory::FANCYPICKUPSOUND));
	SetDefaultString(DP_ItemPickupSound, "misc/p_pkup");
}

void SetSpeedTrailDefaults()
{
	SetDefaultInt(DP_Flags1, int32_t(AActor::MF_NOGRAVITY | AActor::MF_NOBLOCKMAP));
	SetDefaultInt(DP_Alpha, APlayerSpeedTrail::StartAlpha);
	SetDefaultInt(DP_RenderStyle, TranslucentStyleIndex);
}

FNativeActorClassInfo APowerupClassInfoEntry(&APowerupClassInfo);
FNativeActorClassInfo APowerupGiverClassInfoEntry(&APowerupGiverClassInfo);
FNativeActorClassInfo APlayerSpeedTrailClassInfoEntry(&APlayerSpeedTrailClassInfo);

bool IsDestroyed(const DObject *object)
{
	return (object->ObjectFlags & OF_PendingDestroy) != 0;
}

// A class a giver can create: a registered actor class below the power-up.
bool IsPowerupClass(const FObjectClass *type)
{
	return type != nullptr && type->ActorInfo != nullptr && type->IsDescendantOf(&APowerup::StaticClass);
}

// Alpha first, as the savegame has always stored the colour.
void SerializeBlendColor(FArchive &arc, uint32_t &color)
{
	uint8_t bytes[4] = {uint8_t(color >> 24), uint8_t(color >> 16), uint8_t(color >> 8), uint8_t(color)};
	for (uint8_t &byte : bytes)
		arc.SerializeByte(byte);
	if (arc.IsLoading())
		color = uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | bytes[3];
}

// A null type is the base giver's, which gives nothing; any other class
// must be one the giver can create, or using the loaded giver would make
// something that is no power-up.
void SerializePowerupType(FArchive &arc, const FObjectClass *&type, APowerupGiver *giver)
{
	if (arc.IsStoring())
	{
		arc.WriteClassRef(type);
		return;
	}
	const FObjectClass *read = arc.ReadClassRef();
	if (read != nullptr && !read->IsDescendantOf(&APowerup::StaticClass))
		I_RaiseError("The power-up giver %s in the savegame gives %s, which is no power-up class\n",
		             giver->FetchClass()->TypeName.GetText(), read->TypeName.GetText());
	type = read;
}

const char *ClassBeingDefinedName()
{
	return ClassBeingDefined != nullptr ? ClassBeingDefined->TypeName.GetText() : "(none)";
}

// A native table that gives a power-up property to a class without the
// field is a fault of the program: a raw write would land in another field.
[[noreturn]] void DieWithoutField(EDefaultProperty number, const char *family)
{
	I_DieWithError("Property %d sets a %s field, but %s is no %s", int(number), family, ClassBeingDefinedName(),
	               family);
}

bool DefiningClassBelow(const FObjectClass &base)
{
	return ClassBeingDefined != nullptr && ClassBeingDefined->IsDescendantOf(&base);
}

DEFAULTS_ACCESS void SetGiverType(const FDefaultValue &value)
{
	if (!DefiningClassBelow(APowerupGiver::StaticClass))
		DieWithoutField(DP_PowerupGiverType, "power-up giver");
	if (value.Class != nullptr && !value.Class->IsDescendantOf(&APowerup::StaticClass))
		I_DieWithError("Class %s in %s's default list is no power-up", value.Class->TypeName.GetText(),
		               ClassBeingDefinedName());
	reinterpret_cast<APowerupGiver *>(DefaultsBeingDefined)->PowerupType = value.Class;
}

// Duration and colour mean the same in a power-up and in a giver, whose
// fields sit elsewhere (its type comes first).
template <class TFields>
DEFAULTS_ACCESS void StoreDurationOrColor(TFields *fields, EDefaultProperty number, int32_t value)
{
	if (number == DP_PowerupDuration)
		fields->EffectTics = value;
	else
		fields->BlendColor = uint32_t(value);
}

DEFAULTS_ACCESS void SetDurationOrColor(EDefaultProperty number, int32_t value)
{
	if (DefiningClassBelow(APowerup::StaticClass))
		StoreDurationOrColor(reinterpret_cast<APowerup *>(DefaultsBeingDefined), number, value);
	else if (DefiningClassBelow(APowerupGiver::StaticClass))
		StoreDurationOrColor(reinterpret_cast<APowerupGiver *>(DefaultsBeingDefined), number, value);
	else
		DieWithoutField(number, "power-up");
}
}  // namespace

FActorClassInfo APowerupClassInfo = {&APowerup::StaticClass, nullptr, nullptr, nullptr, 0, GAMEFILTER_Any, 0, -1,
                                     nullptr, nullptr, nullptr, nullptr};
FActorClassInfo APowerupGiverClassInfo = {&APowerupGiver::StaticClass, nullptr, nullptr, nullptr, 0,
                                          GAMEFILTER_Any, 0, -1, nullptr, nullptr, nullptr,
                                          SetPowerupGiverClassDefaults};
FActorClassInfo APlayerSpeedTrailClassInfo = {&APlayerSpeedTrail::StaticClass, nullptr, nullptr, nullptr, 0,
                                              GAMEFILTER_Any, 0, -1, nullptr, nullptr, nullptr,
                                              SetSpeedTrailDefaults};

void SetPowerupDefault(EDefaultProperty number, const FDefaultValue &value)
{
	if (number == DP_PowerupGiverType)
		SetGiverType(value);
	else if (number == DP_PowerupDuration || number == DP_PowerupColor)
		SetDurationOrColor(number, value.Int);
}

// ---- The power-up -----------------------------------------------------------

int32_t APowerup::ColormapOfMarker(uint32_t color)
{
	for (const FColormapMarker &marker : ColormapMarkers)
	{
		if (marker.Color == color)
			return marker.Colormap;
	}
	return 0;
}

int32_t APowerup::DurationOf(int32_t effectTics)
{
	if (effectTics == INT32_MIN)
		return INT32_MAX;
	return effectTics < 0 ? -effectTics : effectTics;
}

bool APowerup::BlendShown() const
{
	return EffectTics > BlinkTics || (EffectTics & BlendShownMask) != 0;
}

bool APowerup::IconShown() const
{
	return EffectTics > BlinkTics || (EffectTics & IconHiddenMask) == 0;
}

void APowerup::Serialize(FArchive &arc)
{
	Super::Serialize(arc);
	arc.SerializeInt32(EffectTics);
	SerializeBlendColor(arc, BlendColor);
	arc.SerializeName(Mode);
}

// The countdown and the clean-up of an unowned power-up may both ask for
// the end in one tic; the effect was started on an owner and is stopped on
// that owner, once.
void APowerup::Destroy()
{
	if (IsDestroyed(this))
		return;
	if (Owner != nullptr)
		StopEffect();
	Super::Destroy();
}

void APowerup::Tick()
{
	if (Owner == nullptr)
	{
		Destroy();
		return;
	}
	if (EffectTics > 0 && --EffectTics == 0)
		Destroy();
}

bool APowerup::DrawPowerupIcon(int x, int y)
{
	if (Icon <= 0)
		return false;
	if (!IconShown())
		return true;
	V_DrawTagged(ScreenFrameBuffer, R_GetTexture(Icon), x, y, DRAW_HudRules, 0, DRAW_End);
	return true;
}

// Only a fixed colormap of this power-up's own marker is taken back in the
// off phase: another power-up may have set a different one.
void APowerup::TickEffect()
{
	Super::TickEffect();
	FPlayer *player = Owner != nullptr ? Owner->playerrecord : nullptr;
	if (player == nullptr || EffectTics <= 0)
		return;
	const int32_t colormap = ColormapOfMarker(BlendColor);
	if (colormap == 0)
		return;
	if (BlendShown())
		player->fixedLightmap = colormap;
	else if (player->fixedLightmap == colormap)
		player->fixedLightmap = 0;
}

// The owner is set only for the start: the pickup then joins the power-up
// to the toucher's chain, which a set owner would skip.
AInventory *APowerup::CopyForToucher(AActor *toucher)
{
	EffectTics = DurationOf(EffectTics);
	Owner = toucher;
	StartEffect();
	Owner = nullptr;
	return this;
}

AInventory *APowerup::CreateDropCopy()
{
	return nullptr;
}

// The offered duration counts as it will run: a negative one by its
// absolute value.
bool APowerup::MergePickup(AInventory *offered)
{
	if (offered->FetchClass() != FetchClass())
		return invchain != nullptr && invchain->MergePickup(offered);
	auto *power = static_cast<APowerup *>(offered);
	if (power->EffectTics == 0)
	{
		offered->ItemFlags |= PICKUPGOOD;
		return true;
	}
	if (EffectTics > BlinkTics && (offered->ItemFlags & ALWAYSPICKUP) == 0)
		return true;
	const int32_t duration = DurationOf(power->EffectTics);
	if (EffectTics < duration)
	{
		EffectTics = duration;
		BlendColor = power->BlendColor;
	}
	offered->ItemFlags |= PICKUPGOOD;
	return true;
}

void APowerup::OnOwnerDeath()
{
	Destroy();
}

uint32_t APowerup::ScreenBlend()
{
	if (!BlendShown() || ColormapOfMarker(BlendColor) != 0)
		return 0;
	return BlendColor;
}

void APowerup::StartEffect() {}

void APowerup::StopEffect() {}

// ---- The giver ---------------------------------------------------------------

void APowerupGiver::Serialize(FArchive &arc)
{
	Super::Serialize(arc);
	SerializePowerupType(arc, PowerupType, this);
	arc.SerializeInt32(EffectTics);
	SerializeBlendColor(arc, BlendColor);
	arc.SerializeName(Mode);
}

// A giver without a type (the base class, or a definition that named none)
// gives nothing and stays.
bool APowerupGiver::UseItem(bool)
{
	if (Owner == nullptr || !IsPowerupClass(PowerupType))
		return false;
	auto *power = static_cast<APowerup *>(P_CreateActor(PowerupType, 0, 0, 0, false));
	if (EffectTics != 0)
		power->EffectTics = EffectTics;
	if (BlendColor != 0)
		power->BlendColor = BlendColor;
	if (Mode.GetIndex() != 0)
		power->Mode = Mode;
	power->ItemFlags |= ItemFlags & ALWAYSPICKUP;
	if (power->PickUpBy(Owner))
		return true;
	power->VanishAfterPickup();
	return false;
}

// ---- The speed trail ---------------------------------------------------------

void APlayerSpeedTrail::Tick()
{
	if (alpha <= FadeStep)
	{
		Destroy();
		return;
	}
	alpha -= FadeStep;
}
