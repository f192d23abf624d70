// The bits of the level's two flag words (LevelState.Flags and Flags2), each
// named once here: the map definitions set them, the level flow, the
// renderer, the map loader and the cheats read them.
#pragma once

#include <cstdint>

// Level flags, first word.
enum : uint32_t
{
	LEVEL_NoIntermission = 0x1,
	LEVEL_NoInventoryBar = 0x2,
	LEVEL_DoubleSky = 0x4,
	// The boss-death actions: which monster's last death sets them off.
	LEVEL_Map07Special = 0x10,
	LEVEL_BaronSpecial = 0x20,
	LEVEL_CyberdemonSpecial = 0x40,
	LEVEL_SpiderMastermindSpecial = 0x80,
	// What the boss death does besides ending the level: a two-bit choice.
	LEVEL_SpecialActionMask = 0x300,
	LEVEL_SpecialLowerFloor = 0x100,
	LEVEL_SpecialOpenDoor = 0x200,
	LEVEL_IronlichSpecial = 0x100000,
	LEVEL_MinotaurSpecial = 0x200000,
	LEVEL_DSparilSpecial = 0x400000,
	LEVEL_SpecialKillMonsters = 0x800000,
	LEVEL_AllowMonsterTelefrags = 0x400,
	LEVEL_ActivateOwnDeathSpecials = 0x800,  // a death special acts for the dying actor, not its killer
	LEVEL_HasFadeTable = 0x8,
	LEVEL_ForceNoSkyStretch = 0x2000,
	LEVEL_NoJump = 0x4000,
	LEVEL_AllowJump = 0x8000,
	LEVEL_NoFreelook = 0x10000,
	LEVEL_AllowFreelook = 0x20000,
	// The two falling-damage rules a map may choose; both together are the
	// third.
	LEVEL_FallingDamage = 0x40000,
	LEVEL_OldFallingDamage = 0x80000,
	LEVEL_Lightning = 0x1000000,
	LEVEL_LookupName = 0x4000000,
	// The map is in the extended (scripted) format.
	LEVEL_ExtendedMap = 0x8000000,
	// Monsters of the same side do not stand by each other (the fourth game's look).
	LEVEL_NoAllies = 0x20000000,
	// The level was left through a map-change command rather than an exit.
	LEVEL_ChangedByCommand = 0x40000000,
	LEVEL_Visited = 0x80000000,
};

// Level flags, second word.
enum : uint32_t
{
	// A player's death in a single-player game starts the slideshow finale.
	LEVEL2_DeathSlideshow = 0x1,
	LEVEL2_MapRevealed = 0x2,
	LEVEL2_LaxMonsterActivation = 0x4,
	LEVEL2_MissilesActivateImpact = 0x10,
	// The world stands still but for the players who used the time freeze.
	LEVEL2_TimeFreeze = 0x20,
	LEVEL2_KeepFullInventory = 0x40,
	LEVEL2_MusicGiven = 0x80,
	LEVEL2_MonsterFallingDamage = 0x100,
	LEVEL2_ClipMidTextures = 0x200,
	LEVEL2_WrapMidTextures = 0x400,
	LEVEL2_NoCrouch = 0x800,
	LEVEL2_AllowCrouch = 0x1000,
	LEVEL2_PauseMusicInMenus = 0x2000,
	LEVEL2_TotalInfighting = 0x4000,
	LEVEL2_NoInfighting = 0x8000,
	LEVEL2_NoMonsters = 0x10000,
	LEVEL2_InfiniteFlight = 0x20000,
	// A player who dies in a single-player game may respawn instead of
	// reloading.
	LEVEL2_AllowRespawn = 0x40000,
	LEVEL2_TeamplayOn = 0x80000,
	LEVEL2_TeamplayOff = 0x100000,
};
