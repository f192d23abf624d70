// The action table: every action function a definition can name, with the
// parameter letters its body reads. Rows are kept in family order, as the
// bodies are grouped; the first lookup sorts them by name once, and every
// lookup is a binary search that ignores case.
#include "actordefs/d_actions.h"

#include <strings.h>

#include <algorithm>
#include <span>

#include "actordefs/d_genericactions.h"
#include "games/talvo/a_talvoactions.h"
#include "games/tesk/a_teskactions.h"
#include "games/vendil/a_vendilactions.h"
#include "objects/a_commonactions.h"
#include "play/actors/actor.h"
#include "play/actors/p_actionfunctions.h"
#include "play/actors/p_playerpawn.h"

namespace
{
// Two names share a body where one action was once known by another name.
FActionRow ActionRows[] = {
	{"A_PlaySound", A_PlaySound, "S"},
	{"A_PlayWeaponSound", A_PlayWeaponSound, "S"},
	{"A_StopSoundEx", A_StopSoundEx, "T"},
	{"A_PlaySoundEx", A_PlaySoundEx, "STix"},
	{"A_CallSpecial", A_CallSpecial, "Ixxxxx"},
	{"A_Print", A_Print, "Txt"},
	{"A_SetBlend", A_SetBlend, "CXXc"},
	{"A_SpawnItem", A_SpawnItem, "Mxxyx"},
	{"A_SpawnItemEx", A_SpawnItemEx, "Mxxxxxxxxx"},
	{"A_SpawnDebris", A_SpawnDebris, "Mxxx"},
	{"A_ThrowGrenade", A_ThrowGrenade, "Mxxxy"},
	{"A_Burst", A_Burst, "M"},
	{"A_CustomMissile", A_CustomMissile, "Mxxxxx"},
	{"A_CustomBulletAttack", A_CustomBulletAttack, "XXXXmxx"},
	{"A_CustomRailgun", A_CustomRailgun, "Xxccxxxm"},
	{"A_CustomMeleeAttack", A_CustomMeleeAttack, "Xssty"},
	{"A_CustomComboAttack", A_CustomComboAttack, "MXXsty"},
	{"A_BasicAttack", A_BasicAttack, "ISMF"},
	{"A_ComboAttack", A_BasicAttack, "ISMF"},
	{"A_Explode", A_Explode, "xxy"},
	{"A_ExplodeParms", A_Explode, "xxy"},
	{"A_RadiusThrust", A_RadiusThrust, "xxy"},
	{"A_FireBullets", A_FireBullets, "XXXXmyx"},
	{"A_FireCustomMissile", A_FireCustomMissile, "Mxyxxx"},
	{"A_CustomPunch", A_CustomPunch, "Xxymx"},
	{"A_RailAttack", A_RailAttack, "Xxyccxxm"},
	{"A_Jump", A_Jump, "XL+"},
	{"A_JumpIf", A_JumpIf, "XL"},
	{"A_JumpIfCloser", A_JumpIfCloser, "XL"},
	{"A_JumpIfHealthLower", A_JumpIfHealthLower, "XL"},
	{"A_JumpIfInventory", A_JumpIfInventory, "MXL"},
	{"A_JumpIfInTargetInventory", A_JumpIfInTargetInventory, "MXL"},
	{"A_JumpIfTargetInLOS", A_JumpIfTargetInLOS, "Lx"},
	{"A_JumpIfNoAmmo", A_JumpIfNoAmmo, "L"},
	{"A_CheckFloor", A_CheckFloor, "L"},
	{"A_CheckSight", A_CheckSight, "L"},
	{"A_PlayerSkinCheck", A_PlayerSkinCheck, "L"},
	{"A_GiveInventory", A_GiveInventory, "Mx"},
	{"A_GiveToTarget", A_GiveToTarget, "Mx"},
	{"A_TakeInventory", A_TakeInventory, "Mx"},
	{"A_TakeFromTarget", A_TakeFromTarget, "Mx"},
	{"A_DropInventory", A_DropInventory, "M"},
	{"A_SelectWeapon", A_SelectWeapon, "M"},
	{"A_FadeIn", A_FadeIn, "x"},
	{"A_FadeOut", A_FadeOut, "x"},
	{"A_Recoil", A_Recoil, "X"},
	{"A_SetGravity", A_SetGravity, "X"},
	{"A_SetTranslucent", A_SetTranslucent, "Xx"},
	{"A_SeekerMissile", A_SeekerMissile, "XX"},
	{"A_CountdownArg", A_CountdownArg, "X"},
	{"A_Respawn", A_Respawn, "y"},
	{"A_ChangeFlag", A_ChangeFlag, "TX"},
	{"A_Light", A_Light, "X"},
	{"A_Chase", A_Chase, "llx"},
	{"A_ExtChase", A_ExtChase, "XXyx"},
	{"A_LookEx", A_LookEx, "xxxxxl"},
	{"A_Saw", A_Saw, "ssxm"},
	{"A_BFGSpray", A_BFGSpray, "mxx"},
	{"A_Mushroom", A_Mushroom, "mx"},
	{"A_SkullPop", A_SkullPop, "m"},
	{"A_FatAttack1", A_FatAttack1, "m"},
	{"A_FatAttack2", A_FatAttack2, "m"},
	{"A_FatAttack3", A_FatAttack3, "m"},
	{"A_PainAttack", A_PainAttack, "m"},
	{"A_PainDie", A_PainDie, "m"},
	{"A_DualPainAttack", A_DualPainAttack, "m"},
	{"A_SetSolid", A_SetSolid, ""},
	{"A_UnsetSolid", A_UnsetSolid, ""},
	{"A_SetFloat", A_SetFloat, ""},
	{"A_UnsetFloat", A_UnsetFloat, ""},
	{"A_Stop", A_Stop, ""},
	{"A_ClearTarget", A_ClearTarget, ""},
	{"A_StopSound", A_StopSound, ""},
	{"A_BulletAttack", A_BulletAttack, ""},
	{"A_KillChildren", A_KillChildren, ""},
	{"A_KillMaster", A_KillMaster, ""},
	{"A_MeleeAttack", A_MeleeAttack, ""},
	{"A_MissileAttack", A_MissileAttack, ""},
	{"A_LightInverse", A_LightInverse, ""},
	{"A_ScreamAndUnblock", A_ScreamAndUnblock, ""},
	{"A_ActiveAndUnblock", A_ActiveAndUnblock, ""},
	{"A_ActiveSound", A_ActiveSound, ""},
	{"A_FastChase", A_FastChase, ""},
	{"A_CentaurDefend", A_CentaurDefend, ""},
	{"A_FreezeDeath", A_FreezeDeath, ""},
	{"A_FreezeDeathChunks", A_FreezeDeathChunks, ""},
	{"A_GenericFreezeDeath", A_GenericFreezeDeath, ""},
	{"A_IceGuyDie", A_IceGuyDie, ""},
	{"A_M_Saw", A_M_Saw, ""},
	{"A_Wander", A_Wander, ""},
	{"A_Look2", A_Look2, ""},
	{"A_TossGib", A_TossGib, ""},
	{"A_SentinelBob", A_SentinelBob, ""},
	{"A_SentinelRefire", A_SentinelRefire, ""},
	{"A_Tracer2", A_Tracer2, ""},
	{"A_SetShadow", A_SetShadow, ""},
	{"A_ClearShadow", A_ClearShadow, ""},
	{"A_GetHurt", A_GetHurt, ""},
	{"A_TurretLook", A_TurretLook, ""},
	{"A_KlaxonBlare", A_KlaxonBlare, ""},
	{"A_CheckTerrain", A_CheckTerrain, ""},
	{"A_Countdown", A_Countdown, ""},
	{"A_AlertMonsters", A_AlertMonsters, ""},
	{"A_ClearSoundTarget", A_ClearSoundTarget, ""},
	{"A_FireAssaultGun", A_FireAssaultGun, ""},
	{"A_FLoopActiveSound", A_FLoopActiveSound, ""},
	{"A_LoopActiveSound", A_LoopActiveSound, ""},
	{"A_BishopMissileWeave", A_BishopMissileWeave, ""},
	{"A_CStaffMissileSlither", A_CStaffMissileSlither, ""},
	{"A_SPosAttackUseAtkSound", A_SPosAttackUseAtkSound, ""},
	{"A_BarrelDestroy", A_BarrelDestroy, ""},
	{"A_CheckPlayerDone", A_CheckPlayerDone, ""},
	{"A_QueueCorpse", A_QueueCorpse, ""},
	{"A_DeQueueCorpse", A_DeQueueCorpse, ""},
	{"A_ItBurnsItBurns", A_ItBurnsItBurns, ""},
	{"A_CrispyPlayer", A_CrispyPlayer, ""},
	{"A_DropFire", A_DropFire, ""},
	{"A_MonsterRail", A_MonsterRail, ""},
	{"A_FireRailgun", A_FireRailgun, ""},
	{"A_FireRailgunLeft", A_FireRailgunLeft, ""},
	{"A_FireRailgunRight", A_FireRailgunRight, ""},
	{"A_RailWait", A_RailWait, ""},
	{"A_Light0", A_Light0, ""},
	{"A_Light1", A_Light1, ""},
	{"A_Light2", A_Light2, ""},
	{"A_WeaponReady", A_WeaponReady, ""},
	{"A_Lower", A_Lower, ""},
	{"A_Raise", A_Raise, ""},
	{"A_Punch", A_Punch, ""},
	{"A_ReFire", A_ReFire, ""},
	{"A_FirePistol", A_FirePistol, ""},
	{"A_FireShotgun", A_FireShotgun, ""},
	{"A_FireShotgun2", A_FireShotgun2, ""},
	{"A_CheckReload", A_CheckReload, ""},
	{"A_OpenShotgun2", A_OpenShotgun2, ""},
	{"A_LoadShotgun2", A_LoadShotgun2, ""},
	{"A_CloseShotgun2", A_CloseShotgun2, ""},
	{"A_FireCGun", A_FireCGun, ""},
	{"A_GunFlash", A_GunFlash, ""},
	{"A_FireMissile", A_FireMissile, ""},
	{"A_FirePlasma", A_FirePlasma, ""},
	{"A_BFGsound", A_BFGsound, ""},
	{"A_FireBFG", A_FireBFG, ""},
	{"A_Pain", A_Pain, ""},
	{"A_PlayerScream", A_PlayerScream, ""},
	{"A_NoBlocking", A_NoBlocking, ""},
	{"A_Fall", A_NoBlocking, ""},
	{"A_XScream", A_XScream, ""},
	{"A_Look", A_Look, ""},
	{"A_FaceTarget", A_FaceTarget, ""},
	{"A_Scream", A_Scream, ""},
	{"A_PosAttack", A_PosAttack, ""},
	{"A_SPosAttack", A_SPosAttack, ""},
	{"A_VileChase", A_VileChase, ""},
	{"A_VileStart", A_VileStart, ""},
	{"A_VileTarget", A_VileTarget, ""},
	{"A_VileAttack", A_VileAttack, ""},
	{"A_StartFire", A_StartFire, ""},
	{"A_Fire", A_Fire, ""},
	{"A_FireCrackle", A_FireCrackle, ""},
	{"A_Tracer", A_Tracer, ""},
	{"A_SkelWhoosh", A_SkelWhoosh, ""},
	{"A_SkelFist", A_SkelFist, ""},
	{"A_SkelMissile", A_SkelMissile, ""},
	{"A_FatRaise", A_FatRaise, ""},
	{"A_BossDeath", A_BossDeath, ""},
	{"A_CPosAttack", A_CPosAttack, ""},
	{"A_CPosRefire", A_CPosRefire, ""},
	{"A_TroopAttack", A_TroopAttack, ""},
	{"A_SargAttack", A_SargAttack, ""},
	{"A_HeadAttack", A_HeadAttack, ""},
	{"A_BruisAttack", A_BruisAttack, ""},
	{"A_SkullAttack", A_SkullAttack, ""},
	{"A_Metal", A_Metal, ""},
	{"A_SpidRefire", A_SpidRefire, ""},
	{"A_BabyMetal", A_BabyMetal, ""},
	{"A_BspiAttack", A_BspiAttack, ""},
	{"A_Hoof", A_Hoof, ""},
	{"A_CyberAttack", A_CyberAttack, ""},
	{"A_KeenDie", A_KeenDie, ""},
	{"A_BrainPain", A_BrainPain, ""},
	{"A_BrainScream", A_BrainScream, ""},
	{"A_BrainDie", A_BrainDie, ""},
	{"A_BrainAwake", A_BrainAwake, ""},
	{"A_BrainSpit", A_BrainSpit, ""},
	{"A_SpawnSound", A_SpawnSound, ""},
	{"A_SpawnFly", A_SpawnFly, ""},
	{"A_BrainExplode", A_BrainExplode, ""},
	{"A_Die", A_Die, ""},
	{"A_Detonate", A_Detonate, ""},
	{"A_SetFloorClip", A_SetFloorClip, ""},
	{"A_UnSetFloorClip", A_UnSetFloorClip, ""},
	{"A_HideThing", A_HideThing, ""},
	{"A_UnHideThing", A_UnHideThing, ""},
	{"A_SetInvulnerable", A_SetInvulnerable, ""},
	{"A_UnSetInvulnerable", A_UnSetInvulnerable, ""},
	{"A_SetReflective", A_SetReflective, ""},
	{"A_UnSetReflective", A_UnSetReflective, ""},
	{"A_SetReflectiveInvulnerable", A_SetReflectiveInvulnerable, ""},
	{"A_UnSetReflectiveInvulnerable", A_UnSetReflectiveInvulnerable, ""},
	{"A_SetShootable", A_SetShootable, ""},
	{"A_UnSetShootable", A_UnSetShootable, ""},
	{"A_NoGravity", A_NoGravity, ""},
	{"A_Gravity", A_Gravity, ""},
	{"A_LowGravity", A_LowGravity, ""},
};

// Orders two rows by name alone, ignoring case. The one-time sort and the binary search must use
// this same order, because a search under a different rule would miss rows that are present. The
// function pointer and the parameter letters play no part, which is why a search key can leave
// them null. Both names must be non-null, since strcasecmp reads them unchecked.
bool RowNameLess(const FActionRow &a, const FActionRow &b)
{
	// Case matters here because the table mixes spellings. Byte order would put "A_UnSetShootable"
	// before "A_UnsetFloat", as 'S' sorts below 's'; without case the two prefixes are equal and
	// 'f' against 's' puts A_UnsetFloat first. The strict "< 0" makes a row not less than itself,
	// as std::sort and std::lower_bound require.
	return strcasecmp(a.Name, b.Name) < 0;
}

// The one way to the table that the functions below use: it sorts the rows in place on the first
// call and hands out the same array on every call. Code added here should go through it too,
// because reading ActionRows directly before the first lookup would see the family order and break
// a binary search.
std::span<FActionRow> SortedRows()
{
	// A function-local static is initialised once, when control first reaches it, and the language
	// makes other threads wait until that is finished. The sort therefore runs before any caller
	// receives a row, and no later call moves rows under a pointer already handed out.
	static const bool sorted = [] {
		// std::sort does not keep the relative order of equal elements. If two rows were given
		// names that differ only in case, which of them a lookup returns would be unspecified, so
		// a new row needs a name that is distinct without case.
		std::sort(std::begin(ActionRows), std::end(ActionRows), RowNameLess);
		// The value carries no information; the lambda returns something only so that it can
		// initialise the static, which is what ties the sort to a single run.
		return true;
	}();
	(void)sorted;
	// The span refers to the static array and copies nothing, so it stays usable after the return.
	return ActionRows;
}
}  // namespace

// Finds a row by binary search and then confirms the match, since the search yields only a
// position. Shared bodies need no special handling: "a_fall" finds the row "A_Fall", whose
// function is A_NoBlocking.
const FActionRow *DEF_FindActionFunction(const char *name)
{
	// Null has to be turned away before the search, because the comparison would pass it to
	// strcasecmp. An empty name needs no such check: it sorts before every row, and the equality
	// test below rejects it.
	if (name == nullptr)
		return nullptr;
	const std::span<FActionRow> rows = SortedRows();
	const FActionRow key{name, nullptr, nullptr};
	// Gives the first row whose name is not less than the key, which is where the name would
	// stand, whether or not it is there.
	const auto found = std::lower_bound(rows.begin(), rows.end(), key, RowNameLess);
	// Both tests are needed, in this order. "A_Zoom" sorts after the last row and gives
	// rows.end(), which must not be dereferenced. "A_Jum" stops at "A_Jump", a real row with a
	// different name, and only the comparison turns that into null.
	if (found == rows.end() || strcasecmp(found->Name, name) != 0)
		return nullptr;
	// Converts the iterator into a plain pointer to the row inside the static table. The caller
	// does not own it and may keep it for the rest of the run, as the rows no longer move.
	return &*found;
}

// Goes through the same one-time sort, so the order holds even when this is called before any
// lookup. Callers get a read-only view, which keeps them from disturbing the order the search
// depends on. An action with two names appears as two rows: A_Explode and A_ExplodeParms carry the
// same function.
std::span<const FActionRow> DEF_ActionRows()
{
	return SortedRows();
}
