// The line-special table and the activation rule. The rule is a pure test
// (the bots ask it too); running a special adds the line's aftermath: a
// one-shot special goes, a used or shot switch flips.
#include "play/world/p_lnspec.h"

#include "core/m_print.h"
#include "game/g_level.h"
#include "game/g_levelflags.h"
#include "maps/p_level.h"
#include "maps/r_defs.h"
#include "play/actors/actor.h"
#include "play/world/p_ceilings.h"
#include "play/world/p_elevators.h"
#include "play/world/p_exitspecials.h"
#include "play/world/p_floors.h"
#include "play/world/p_lightspecials.h"
#include "play/world/p_moverspecials.h"
#include "play/world/p_propertyspecials.h"
#include "play/world/p_quakespecials.h"
#include "play/world/p_scriptspecials.h"
#include "play/world/p_sectorspecials.h"
#include "play/world/p_specials.h"
#include "play/world/p_spotspecials.h"
#include "play/world/p_tagiterate.h"
#include "play/world/p_teleportspecials.h"
#include "play/world/p_thingspecials.h"
#include "play/world/po_actions.h"

// Turns a special number into a handler call and decides which triggers a line answers to. A table
// built at compile time holds one handler per number, and P_ExecuteLineSpecial calls through it
// without asking whether the activator is allowed. P_CanTriggerLine first reduces the line's
// stored activation to the one that counts for this trigger, then tests the activator against it.
// P_TriggerLineSpecial runs that test, then the handler, then the aftermath, in that order. The
// handler's result steers the aftermath: nonzero spends a one-shot line and flips its switch,
// while zero leaves the line live except for certain shot switches in classic maps.
int32_t LS_DoNothing(FLine *, AActor *, bool, int32_t, int32_t, int32_t, int32_t, int32_t)
{
	return 0;
}

int32_t LS_PointPusher(FLine *, AActor *, bool, int32_t, int32_t, int32_t, int32_t, int32_t)
{
	return 0;
}

namespace
{
struct FSpecialRange
{
	// Both ends are inclusive, so {50, 59} covers ten numbers and a single number is written
	// twice.
	uint8_t First, Last;
};

// The numbers whose lines act only when the level is set up, or are read by
// map loading and the renderer: setting them off does nothing.
constexpr FSpecialRange DoNothingSpecials[] = {
	{0, 0},     {1, 1},     {5, 5},     {9, 9},     {16, 16},   {48, 48},   {50, 59},
	{79, 79},   {86, 89},   {97, 108},  {118, 118}, {121, 124}, {126, 126}, {141, 169},
	{181, 182}, {190, 190}, {209, 211}, {222, 222}, {225, 225},
};

struct FOwnHandler
{
	// A byte here keeps each index within 0..255. An entry beyond the table's size would fail
	// constant evaluation and stop the build.
	uint8_t Special;
	LineSpecialFunc Handler;
};

// The numbers with a handler of their own; the rest wait on LS_Standin.
constexpr FOwnHandler OwnHandlers[] = {
	{10, LS_DoorClose},
	{11, LS_DoorOpen},
	{LSN_DoorRaise, LS_DoorRaise},
	{13, LS_DoorLockedRaise},
	{60, LS_PlatPerpetualRaise},
	{61, LS_PlatStop},
	{LSN_PlatDownWaitUpStay, LS_PlatDownWaitUpStay},
	{63, LS_PlatDownByValue},
	{64, LS_PlatUpWaitDownStay},
	{65, LS_PlatUpByValue},
	{172, LS_PlatUpNearestWaitDownStay},
	{202, LS_GenericDoor},
	{203, LS_GenericLift},
	{LSN_PlatDownWaitUpStayLip, LS_PlatDownWaitUpStayLip},
	{207, LS_PlatPerpetualRaiseLip},
	{LSN_PointPusher, LS_PointPusher},
	{228, LS_PlatRaiseAndStayTx0},
	{230, LS_PlatUpByValueStayTx},
	{231, LS_PlatToggleCeiling},
	{249, LS_DoorCloseWaitOpen},
	{14, LS_DoorAnimated},
	{40, LS_CeilingLowerByValue},
	{41, LS_CeilingRaiseByValue},
	{42, LS_CeilingCrushAndRaise},
	{43, LS_CeilingLowerAndCrush},
	{44, LS_CeilingCrushStop},
	{45, LS_CeilingCrushRaiseAndStay},
	{47, LS_CeilingMoveToValue},
	{69, LS_CeilingMoveToValueTimes8},
	{192, LS_CeilingLowerToHighestFloor},
	{193, LS_CeilingLowerInstant},
	{194, LS_CeilingRaiseInstant},
	{195, LS_CeilingCrushRaiseAndStayA},
	{196, LS_CeilingCrushAndRaiseA},
	{197, LS_CeilingCrushAndRaiseSilentA},
	{198, LS_CeilingRaiseByValueTimes8},
	{199, LS_CeilingLowerByValueTimes8},
	{201, LS_GenericCeiling},
	{205, LS_GenericCrusher},
	{252, LS_CeilingRaiseToNearest},
	{253, LS_CeilingLowerToLowest},
	{254, LS_CeilingLowerToFloor},
	{255, LS_CeilingCrushRaiseAndStaySilA},
	{20, LS_FloorLowerByValue},
	{21, LS_FloorLowerToLowest},
	{22, LS_FloorLowerToNearest},
	{23, LS_FloorRaiseByValue},
	{24, LS_FloorRaiseToHighest},
	{25, LS_FloorRaiseToNearest},
	{28, LS_FloorRaiseAndCrush},
	{35, LS_FloorRaiseByValueTimes8},
	{36, LS_FloorLowerByValueTimes8},
	{37, LS_FloorMoveToValue},
	{46, LS_FloorCrushStop},
	{66, LS_FloorLowerInstant},
	{67, LS_FloorRaiseInstant},
	{68, LS_FloorMoveToValueTimes8},
	{200, LS_GenericFloor},
	{235, LS_FloorTransferTrigger},
	{236, LS_FloorTransferNumeric},
	{238, LS_FloorRaiseToLowestCeiling},
	{239, LS_FloorRaiseByValueTxTy},
	{240, LS_FloorRaiseByTexture},
	{241, LS_FloorLowerToLowestTxTy},
	{242, LS_FloorLowerToHighest},
	{250, LS_FloorDonut},
	{251, LS_FloorAndCeilingLowerRaise},
	{110, LS_LightRaiseByValue},
	{111, LS_LightLowerByValue},
	{112, LS_LightChangeToValue},
	{113, LS_LightFade},
	{114, LS_LightGlow},
	{115, LS_LightFlicker},
	{116, LS_LightStrobe},
	{117, LS_LightStop},
	{232, LS_LightStrobeClassic},
	{233, LS_LightMinNeighbor},
	{234, LS_LightMaxNeighbor},
	{38, LS_CeilingWaggle},
	{138, LS_FloorWaggle},
	{245, LS_ElevatorRaiseToNearest},
	{246, LS_ElevatorMoveToFloor},
	{247, LS_ElevatorLowerToNearest},
	{95, LS_FloorAndCeilingLowerByValue},
	{96, LS_FloorAndCeilingRaiseByValue},
	{26, LS_StairsBuildDown},
	{27, LS_StairsBuildUp},
	{31, LS_StairsBuildDownSync},
	{32, LS_StairsBuildUpSync},
	{LSN_GenericStairs, LS_GenericStairs},
	{217, LS_StairsBuildUpTesk},
	{29, LS_PillarBuild},
	{30, LS_PillarOpen},
	{94, LS_PillarBuildAndCrush},
	{109, LS_LightForceLightning},
	{LSN_Teleport, LS_Teleport},
	{LSN_TeleportNoFog, LS_TeleportNoFog},
	{39, LS_TeleportZombieChanger},
	{76, LS_TeleportOther},
	{77, LS_TeleportGroup},
	{78, LS_TeleportInSector},
	{LSN_TeleportLine, LS_TeleportLine},
	{2, LS_PolyRotateLeft},
	{3, LS_PolyRotateRight},
	{4, LS_PolyMove},
	{6, LS_PolyMoveTimes8},
	{7, LS_PolyDoorSwing},
	{8, LS_PolyDoorSlide},
	{90, LS_PolyOrRotateLeft},
	{91, LS_PolyOrRotateRight},
	{92, LS_PolyOrMove},
	{93, LS_PolyOrMoveTimes8},
	// Things at map spots.
	{135, LS_ThingSpawn},
	{137, LS_ThingSpawnNoFog},
	{139, LS_ThingSpawnFacing},
	{125, LS_ThingMove},
	{134, LS_ThingProjectile},
	{136, LS_ThingProjectileGravity},
	{175, LS_ThingProjectileIntercept},
	{178, LS_ThingProjectileAimed},
	{119, LS_ThingDamage},
	// Things by thing id.
	{17, LS_ThingRaise},
	{18, LS_StartConversation},
	{19, LS_ThingStop},
	{33, LS_ForceField},
	{72, LS_ThrustThing},
	{73, LS_DamageThing},
	{127, LS_ThingSetSpecial},
	{128, LS_ThrustThingZ},
	{129, LS_UsePuzzleItem},
	{130, LS_ThingActivate},
	{131, LS_ThingDeactivate},
	{132, LS_ThingRemove},
	{133, LS_ThingDestroy},
	{173, LS_NoiseAlert},
	{174, LS_CommunicatorMessage},
	{176, LS_ThingChangeTid},
	{177, LS_ThingHate},
	{180, LS_ThingSetTranslation},
	{191, LS_SetPlayerProperty},
	{229, LS_ThingSetGoal},
	{237, LS_ChangeCamera},
	{248, LS_HealThing},
	{LSN_ExitNormal, LS_ExitNormal},
	{LSN_ExitSecret, LS_ExitSecret},
	{LSN_TeleportNewMap, LS_TeleportNewMap},
	{LSN_TeleportEndGame, LS_TeleportEndGame},
	{179, LS_ChangeSkill},
	{15, LS_CheckAutosave},
	{80, LS_ScriptExecute},
	{81, LS_ScriptSuspend},
	{82, LS_ScriptTerminate},
	{83, LS_ScriptLockedExecute},
	{84, LS_ScriptExecuteWithResult},
	{85, LS_ScriptLockedExecuteDoor},
	{226, LS_ScriptExecuteAlways},
	{185, LS_SectorSetRotation},
	{186, LS_SectorSetCeilingPanning},
	{187, LS_SectorSetFloorPanning},
	{188, LS_SectorSetCeilingScale},
	{189, LS_SectorSetFloorScale},
	{170, LS_SectorSetCeilingScale2},
	{171, LS_SectorSetFloorScale2},
	{216, LS_SectorSetGravity},
	{214, LS_SectorSetDamage},
	{212, LS_SectorSetColor},
	{213, LS_SectorSetFade},
	{140, LS_SectorChangeSound},
	{219, LS_SectorSetFriction},
	{218, LS_SectorSetWind},
	{220, LS_SectorSetCurrent},
	{223, LS_ScrollFloor},
	{224, LS_ScrollCeiling},
	{221, LS_ScrollTextureBoth},
	{208, LS_TranslucentLine},
	{183, LS_LineAlignCeiling},
	{184, LS_LineAlignFloor},
	{34, LS_ClearForceField},
	{49, LS_GlassBreak},
	{120, LS_RadiusQuake},
};

// Fills in three layers, each overwriting the one before: LS_Standin everywhere, then the
// do-nothing ranges, then the own handlers. A number in both lists therefore ends with its own
// handler, and the last of two entries for one number wins. The first layer leaves no entry null,
// which P_ExecuteLineSpecial relies on when it calls without a check.
constexpr std::array<LineSpecialFunc, LineSpecialCount> BuildHandlerTable()
{
	std::array<LineSpecialFunc, LineSpecialCount> table{};
	for (LineSpecialFunc &entry : table)
		entry = LS_Standin;
	for (const FSpecialRange &range : DoNothingSpecials)
	{
		// The counter is an int because a byte counter would wrap from 255 to 0 and never finish a
		// range that ends at 255.
		for (int special = range.First; special <= range.Last; ++special)
			table[size_t(special)] = LS_DoNothing;
	}
	for (const FOwnHandler &own : OwnHandlers)
		table[own.Special] = own.Handler;
	return table;
}
}  // namespace

// constinit makes the table ready before any dynamic initialisation runs, so static constructors
// may use it. It is not const, so entries can still be assigned at run time.
constinit std::array<LineSpecialFunc, LineSpecialCount> LineSpecialHandlers = BuildHandlerTable();

int32_t P_ExecuteLineSpecial(int32_t special, FLine *line, AActor *activator, bool backSide, int32_t arg0,
                             int32_t arg1, int32_t arg2, int32_t arg3, int32_t arg4)
{
	// The range test must come before the cast to size_t, which would turn a negative number into
	// a huge index. An unknown number gives 0, the same answer as a handler that did nothing.
	if (special < 0 || special >= LineSpecialCount)
		return 0;
	return LineSpecialHandlers[size_t(special)](line, activator, backSide, arg0, arg1, arg2, arg3, arg4);
}

namespace
{
// A missing activator has no flags.
bool HasFlag1(const AActor *actor, uint32_t flag)
{
	return actor != nullptr && (actor->flagword1 & flag) != 0;
}

// MF2_ flags belong to this word and MF_ flags to the one HasFlag1 reads; a flag passed to the
// wrong helper tests an unrelated bit.
bool HasFlag2(const AActor *actor, uint32_t flag)
{
	return actor != nullptr && (actor->flagword2 & flag) != 0;
}

bool HasLineFlag(const FLine *line, uint32_t flag)
{
	return (line->Flags & flag) != 0;
}

ELineActivation StoredActivation(const FLine *line)
{
	return ELineActivation((line->Flags & LF_ActivationMask) >> LF_ActivationShift);
}

bool IsGenericMover(int32_t special)
{
	return special >= LSN_GenericFirst && special <= LSN_GenericLast;
}

bool IsTeleport(int32_t special)
{
	// LSN_TeleportLine is left out on purpose of use and push: LaxMonsterMay names it separately,
	// for crossing alone.
	return special == LSN_Teleport || special == LSN_TeleportNoFog;
}

// The activation the line answers to for this trigger.
ELineActivation EffectiveActivation(const FLine *line, const AActor *activator, ELineActivation kind)
{
	const ELineActivation stored = StoredActivation(line);
	// A stored ACT_ProjectileHit stands for two triggers, so it takes the form of whichever
	// arrived and matches it in MayTrigger. For another kind, such as ACT_Use, it stays
	// ACT_ProjectileHit and the match fails.
	if (stored == ACT_ProjectileHit)
		return kind == ACT_Impact || kind == ACT_ProjectileCross ? kind : ACT_ProjectileHit;
	// Use-through lines answer to a plain use, so callers ask with ACT_Use; asking with
	// ACT_UsePass matches no line.
	if (stored == ACT_UsePass)
		return ACT_Use;
	// A cross-activated teleport also takes the projectiles that cross it.
	if (stored == ACT_Cross && line->Special == LSN_Teleport && kind == ACT_ProjectileCross &&
	    HasFlag1(activator, AActor::MF_MISSILE))
		return ACT_ProjectileCross;
	return stored;
}

// What a monster may set off on a line not marked for monsters: nothing in
// a strict level and no secret line by use or push; by use or push a slow
// door of its own sector or a teleport; by crossing a slow door, a lift or
// a teleport; and whatever a monster-cross, impact or projectile line does.
bool LaxMonsterMay(const FLine *line, ELineActivation effective, ELineActivation kind)
{
	if ((LevelState.Flags2 & LEVEL2_LaxMonsterActivation) == 0)
		return false;
	if ((kind == ACT_Use || kind == ACT_Push) && HasLineFlag(line, LF_Secret))
		return false;
	const int32_t special = line->Special;
	const bool slowDoor = special == LSN_DoorRaise && line->Args[1] <= MonsterDoorSpeedMax;
	switch (effective)
	{
	case ACT_Use:
	case ACT_Push:
		// Args[0] must be 0 here, which limits use and push to the door's own sector. The
		// ACT_Cross case below has no such test, so a crossed slow door may name any tag.
		return (slowDoor && line->Args[0] == 0) || IsTeleport(special);
	case ACT_MonsterCross:
	case ACT_Impact:
	case ACT_ProjectileCross:
		return true;
	case ACT_Cross:
		return slowDoor || special == LSN_PlatDownWaitUpStay || IsTeleport(special) ||
		       special == LSN_PlatDownWaitUpStayLip || special == LSN_TeleportLine;
	default:
		return false;
	}
}

bool MayTrigger(const FLine *line, const AActor *activator, ELineActivation effective, ELineActivation kind)
{
	if (kind == ACT_GenericMonsterCross)
	{
		// This trigger is settled before the comparison of effective and kind, which it could not
		// pass. The null test is needed because HasFlag2 is false for a missing activator, which
		// would otherwise get through the negated flag test.
		return activator != nullptr && effective == ACT_Cross && IsGenericMover(line->Special) &&
		       !HasFlag2(activator, AActor::MF2_NOTELEPORT) && HasLineFlag(line, LF_MonstersActivate);
	}
	// The one mismatch let through is a monster crossing an ACT_Cross line. The reverse fails: an
	// ACT_Cross trigger does not set off an ACT_MonsterCross line.
	if (effective != kind && !(effective == ACT_Cross && kind == ACT_MonsterCross))
		return false;
	const bool monstersMarked = HasLineFlag(line, LF_MonstersActivate);
	// An activator that is neither player nor missile, on an unmarked line, falls through to
	// LaxMonsterMay unless both activations are ACT_MonsterCross. So a monster that crosses an
	// unmarked ACT_Cross line is judged there, while on a marked line it passes here. The negated
	// return refuses a missing, player or missile activator that arrives as ACT_MonsterCross on an
	// unmarked ACT_Cross line.
	if (activator == nullptr || activator->playerrecord != nullptr || HasFlag1(activator, AActor::MF_MISSILE) ||
	    monstersMarked || (effective == ACT_MonsterCross && kind == ACT_MonsterCross))
	{
		// A monster crossing a line meant for players still needs the mark.
		return !(kind == ACT_MonsterCross && effective == ACT_Cross && !monstersMarked);
	}
	return LaxMonsterMay(line, effective, kind);
}

FSide *FrontSide(const FLine *line)
{
	// A line may lack a front side; the null result makes FlipFrontSwitch do nothing.
	if (line->SideFront < 0 || line->SideFront >= Level.Sides.Size())
		return nullptr;
	return &Level.Sides[size_t(line->SideFront)];
}

// The special comes as a parameter because P_TriggerLineSpecial may already have set line->Special
// to 0 by the time it calls this.
void FlipFrontSwitch(const FLine *line, bool useAgain, int32_t special)
{
	FSide *front = FrontSide(line);
	if (front != nullptr)
		P_FlipSwitchTexture(front, useAgain, special, nullptr);
}

bool IsSwitchKind(ELineActivation kind)
{
	// ACT_UsePass has to be listed because the caller passes the stored activation, which
	// EffectiveActivation has not reduced to ACT_Use.
	return kind == ACT_Use || kind == ACT_Impact || kind == ACT_UsePass;
}

// In classic maps a shot switch whose special found nothing to act on (no
// sector has its tag) still counts as used, as those maps expect.
bool SpendsFailedShotSwitch(const FLine *line, ELineActivation switchKind)
{
	if (switchKind != ACT_Impact || (LevelState.Flags & LEVEL_ExtendedMap) != 0)
		return false;
	// The special can be 0 here if the handler cleared it itself, and then there is nothing left
	// to spend.
	if (HasLineFlag(line, LF_Repeatable) || line->Special == 0 || IsGenericMover(line->Special) || line->Id == 0)
		return false;
	// A sector with the tag means the special failed for some other reason, so the line stays live
	// for another shot.
	return P_NextSectorWithTag(line->Args[0], -1) < 0;
}
}  // namespace

bool P_CanTriggerLine(const FLine *line, const AActor *activator, ELineActivation kind)
{
	// P_TriggerLineSpecial also depends on this test, as it reads the line's fields straight after
	// this function accepts it.
	if (line == nullptr)
		return false;
	return MayTrigger(line, activator, EffectiveActivation(line, activator, kind), kind);
}

bool P_TriggerLineSpecial(FLine *line, AActor *activator, int side, ELineActivation kind)
{
	if (!P_CanTriggerLine(line, activator, kind))
		return false;
	// Read before the handler runs, since the handler may change the line's flags.
	const ELineActivation stored = StoredActivation(line);
	// A stored ACT_ProjectileHit gives way to the actual trigger, so a projectile that hits the
	// line flips the switch as ACT_Impact, while one that crosses it as ACT_ProjectileCross does
	// not.
	const ELineActivation switchKind = stored == ACT_ProjectileHit ? kind : stored;
	const int32_t *args = line->Args;
	const int32_t result = P_ExecuteLineSpecial(line->Special, line, activator, side == 1, args[0], args[1],
	                                            args[2], args[3], args[4]);
	// The handler may have changed the line; the flip and the message name
	// the special as it stood when the handler returned.
	const int32_t special = line->Special;
	const bool repeatable = HasLineFlag(line, LF_Repeatable);
	if (result != 0 && !repeatable)
		line->Special = 0;

	if (result != 0 && IsSwitchKind(switchKind))
		FlipFrontSwitch(line, repeatable, special);
	if (result == 0 && SpendsFailedShotSwitch(line, switchKind))
	{
		// The result was 0, so the special has not been cleared yet and can be read from the line.
		// It must be passed on before the next statement clears it. useAgain is false because
		// SpendsFailedShotSwitch refuses repeatable lines.
		FlipFrontSwitch(line, false, line->Special);
		line->Special = 0;
	}
	if (result != 0)
		C_DebugPrint("Line special %d activated\n", special);
	// True means the activation was accepted, even when the handler returned 0; callers cannot
	// tell from it whether anything moved.
	return true;
}
