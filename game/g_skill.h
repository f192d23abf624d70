// Skill definitions: the difficulty levels that MAPINFO's skill blocks define
// and that the skill variable selects, and the properties the game asks of
// the current one.
#pragma once

#include <cstdint>

#include "core/name.h"
#include "core/refstring.h"
#include "core/thashtable.h"

class FScriptScanner;

// Bits of the spawn filter: which map things appear.
enum ESpawnFilter : int32_t
{
	SPAWNFILTER_Easy = 1,
	SPAWNFILTER_Normal = 2,
	SPAWNFILTER_Hard = 4,
};

// What G_GetSkillValue can be asked.
enum ESkillProperty
{
	SKILLP_AmmoFactor,
	SKILLP_DamageFactor,
	SKILLP_FastMonsters,
	SKILLP_RespawnTime,
	SKILLP_RespawnLimit,
	SKILLP_Aggressiveness,
	SKILLP_DisableCheats,
	SKILLP_AutoUseHealth,
	SKILLP_SpawnFilter,
	SKILLP_EasyBossBrain,
	SKILLP_ACSReturn,
};

struct FSkillDef
{
	FNameRef Name;
	int32_t AmmoFactor = 0x10000;        // 16.16
	int32_t DoubleAmmoFactor = 0x20000;  // 16.16, while sv_doubleammo is set
	int32_t DamageFactor = 0x10000;      // 16.16, of damage players take
	uint8_t FastMonsters = 0;
	uint8_t DisableCheats = 0;
	uint8_t AutoUseHealth = 0;
	uint8_t EasyBossBrain = 0;
	int32_t RespawnCounter = 0;  // tics; 0 never
	int32_t RespawnLimit = 0;    // 0 no limit
	int32_t Aggressiveness = 0x10000;  // 16.16, 1.0 minus the text's value
	int32_t SpawnFilter = 0;
	int32_t ACSReturn = 0;
	FRefString MenuName;
	// Menu text by player class, keyed by the class's name index.
	THashTable<int32_t, FRefString> MenuNamesForPlayerClass;
	uint8_t MenuNameIsPic = 0;
	uint8_t MustConfirm = 0;
	FRefString MustConfirmText;
	uint8_t Shortcut = 0;  // lower case; 0 none
	FRefString TextColorName;  // "[" name "]", or empty

	FSkillDef() = default;
	FSkillDef(const FSkillDef &other) { *this = other; }
	// Every field; strings are shared, the per-class names copied one by one.
	FSkillDef &operator=(const FSkillDef &other);

	// The text colour number of the menu entry; 11 (no change) when none is
	// given or the colour is not defined.
	int TextColor() const;
};

// Reads one skill block (after its keyword) and stores it; a block of a name
// already defined replaces that definition in its place.
void G_ReadSkillBlock(FScriptScanner &sc);
// Deletes every skill definition.
void G_FreeSkillDefs();
// The number of skills defined.
int G_SkillCount();
// A skill definition by index, or null.
const FSkillDef *G_SkillDef(int index);
// A property (0..10) of the current skill; 0 with no skill defined or for an
// unknown property.
int32_t G_GetSkillValue(int property);
