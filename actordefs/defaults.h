// Native class defaults: every native class describes what its default
// instance changes from its parent's by a list of numbered properties, set
// while FActorClassInfo::BuildDefaults runs the class's defaults function.
// Also the two lists of functions that adjust native defaults for the game
// being played and for the fast-monsters setting.
#pragma once

#include <cstdint>

class AActor;
class FObjectClass;

// A default instance is a block of field values that is never constructed,
// so it has no virtual table; code that reads or writes its fields through
// the class type says so, or the sanitizer's virtual-table check refuses it.
#define DEFAULTS_ACCESS __attribute__((no_sanitize("vptr")))

// The numbered default properties. 1..24 take a text, 25..125 an integer.
enum EDefaultProperty : int32_t
{
	DP_SeeSound = 1,
	DP_AttackSound,
	DP_PainSound,
	DP_DeathSound,
	DP_ActiveSound,
	DP_UseSound,
	DP_WeaponUpSound,
	DP_WeaponReadySound,
	DP_ItemPickupSound,
	DP_Tag,
	DP_WeaponAmmoType1,
	DP_WeaponAmmoType2,
	DP_WeaponSisterWeapon,
	DP_WeaponProjectileType,
	DP_PowerupGiverType,
	DP_ItemIcon,
	DP_Obituary,
	DP_HitObituary,
	DP_ItemPickupMessage,
	DP_PlayerCrouchSprite,
	DP_PlayerDisplayName,
	DP_PlayerSoundClass,
	DP_PlayerScoreIcon,
	DP_PlayerMorphWeapon,
	DP_XScale = 25,
	DP_YScale,
	DP_Health,
	DP_ReactionTime,
	DP_PainChance,
	DP_Speed,
	DP_Radius,
	DP_Height,
	DP_Mass,
	DP_Damage,
	DP_DamageType,
	DP_Flags1,
	DP_Flags2,
	DP_Flags3,
	DP_Flags4,
	DP_Flags5,
	DP_FlagsSet1,
	DP_FlagsSet2,
	DP_FlagsSet3,
	DP_FlagsSet4,
	DP_FlagsSet5,
	DP_FlagsClear1,
	DP_FlagsClear2,
	DP_FlagsClear3,
	DP_FlagsClear4,
	DP_FlagsClear5,
	DP_Alpha,
	DP_RenderStyle,
	DP_RenderFlags,
	DP_Translation,
	DP_MinMissileChance,
	DP_MeleeRange,
	DP_MaxDropOffHeight,
	DP_MaxStepHeight,
	DP_BounceFactor,
	DP_BounceCount,
	DP_FloatSpeed,
	DP_RadiusDamageFactor,
	DP_Effects,
	DP_Gravity,
	DP_SpawnState,
	DP_SeeState,
	DP_PainState,
	DP_MeleeState,
	DP_MissileState,
	DP_CrashState,
	DP_DeathState,
	DP_XDeathState,
	DP_BurnState,
	DP_IceState,
	DP_DisintegrateState,
	DP_RaiseState,
	DP_WoundState,
	DP_ConversationID,
	DP_ConversationIDDemoOld,
	DP_ConversationIDDemoNew,
	DP_ItemAmount,
	DP_ItemMaxAmount,
	DP_ItemDefMaxAmount,
	DP_ItemRespawnTics,
	DP_ItemFlagsSet,
	DP_ItemFlagsClear,
	DP_ItemWord1A,
	DP_ItemWord1B,
	DP_ItemWord2A,
	DP_ArmorBonusSavePercent,
	DP_ArmorBonusSaveAmount,
	DP_ArmorBonusMaxSaveAmount,
	DP_ItemAmountAlt,
	DP_PowerupDuration,
	DP_PowerupColor,
	DP_ItemWord2B,
	DP_ItemWord1C,
	DP_ItemWord2C,
	DP_AmmoDropAmount,
	DP_WeaponFlags,
	DP_WeaponFlagsSet,
	DP_WeaponAmmoGive1,
	DP_WeaponAmmoGive2,
	DP_WeaponAmmoUse1,
	DP_WeaponAmmoUse2,
	DP_WeaponKickback,
	DP_WeaponYAdjust,
	DP_WeaponSelectionOrder,
	DP_WeaponBotCombatDistance,
	DP_WeaponSelectState,
	DP_WeaponDeselectState,
	DP_WeaponReadyState,
	DP_WeaponFireState,
	DP_WeaponHoldState,
	DP_WeaponFlashState,
	DP_WeaponWord1,
	DP_PlayerJumpZ,
	DP_PlayerViewHeight,
	DP_PlayerForwardMove1,
	DP_PlayerForwardMove2,
	DP_PlayerSideMove1,
	DP_PlayerSideMove2,
	DP_PlayerColorRange,
	DP_PlayerSpawnMask,
	DP_PlayerAttackZOffset,
	DP_LastProperty = DP_PlayerAttackZOffset,
};
static_assert(DP_ItemWord2A == 89 && DP_AmmoDropAmount == 99 && DP_WeaponWord1 == 116, "numbers are fixed");

// A numbered property's value once converted from what the defaults
// function gave: a sound id, name index, picture or sprite number in Int, a
// class in Class, the text for texts.
struct FDefaultValue
{
	const char *Text;
	int32_t Int;
	FObjectClass *Class;
};

// The class whose defaults function runs now and its default instance.
extern FObjectClass *ClassBeingDefined;
extern AActor *DefaultsBeingDefined;

// Sets one numbered property of DefaultsBeingDefined (or of the class's
// metadata or labels); other numbers do nothing.
// Which of the three conversation-id numbers (DP_ConversationID and its two
// teaser forms) the running data set uses.
int32_t DEF_ConversationIdNumber();
void SetDefaultProperty(int32_t number, const char *text, int32_t value);
void SetDefaultInt(int32_t number, int32_t value);
void SetDefaultString(int32_t number, const char *text);
// What a number stores for the text or integer given (the first step of
// SetDefaultProperty). An unknown class name in 14 or 15 is fatal.
FDefaultValue ConvertDefaultValue(int32_t number, const char *text, int32_t value);

// The packed render styles property 52 selects (and the patch explosion
// style): entry 0 draws nothing.
constexpr int NumRenderStyles = 10;
constexpr uint32_t RenderStyleTable[NumRenderStyles] = {
	0x00000000, 0x02030201, 0x00030204, 0x01030201, 0x00030205,
	0x0A030201, 0x00030201, 0x00010201, 0x0C030201, 0x08030201,
};

// Registration lists: an object of these types at namespace scope adds its
// function, in the order of construction; the list heads are constant, so
// the order files initialise in does not matter for correctness.
class FGameSetFunction
{
public:
	explicit FGameSetFunction(void (*function)());
	~FGameSetFunction();  // leaves the list
	FGameSetFunction(const FGameSetFunction &) = delete;
	FGameSetFunction &operator=(const FGameSetFunction &) = delete;

	void (*const Function)();
	FGameSetFunction *Next = nullptr;
};

class FSpeedSetFunction
{
public:
	explicit FSpeedSetFunction(void (*function)(int32_t fast));
	~FSpeedSetFunction();  // leaves the list
	FSpeedSetFunction(const FSpeedSetFunction &) = delete;
	FSpeedSetFunction &operator=(const FSpeedSetFunction &) = delete;

	void (*const Function)(int32_t fast);
	FSpeedSetFunction *Next = nullptr;
};
