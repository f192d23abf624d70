// Monsters turned into other creatures and back. The true form keeps its
// place in the thinker lists, out of sight and out of the way; every link to
// it is moved to the morphed form, so scripts and hunters follow the new body.
#include "objects/mapthings/a_morphedmonster.h"

#include "actordefs/defaults.h"
#include "actordefs/info.h"
#include "core/d_teardown.h"
#include "core/farchive.h"
#include "core/m_random.h"
#include "game/d_gameprofile.h"
#include "game/g_level.h"
#include "objects/a_morph.h"
#include "play/actors/p_map.h"
#include "play/actors/p_maputl.h"
#include "play/actors/p_mobj.h"
#include "play/actors/p_moveshared.h"
#include "play/world/a_teleport.h"
#include "render/r_things.h"

DEFINE_OBJECT_CLASS(AMorphedMonster, TrueForm)

using MoveShared::Has1;
using MoveShared::Has2;
using MoveShared::Has3;
using MoveShared::IsDestroyed;
using MoveShared::BodyPlayer;

namespace
{
FRandomStream MorphMonsterRandom("MorphMonster");

void SetMorphedMonsterDefaults()
{
	SetDefaultInt(DP_Flags1, int32_t(AActor::MF_SOLID | AActor::MF_SHOOTABLE));
	SetDefaultInt(DP_Flags2, int32_t(AActor::MF2_FLOORCLIP | AActor::MF2_CANPASS | AActor::MF2_CANPUSHWALLS |
	                                 AActor::MF2_ACTIVATEMCROSS));
	SetDefaultInt(DP_Flags3, int32_t(AActor::MF3_ISMONSTER | AActor::MF3_DONTMORPH));
}

FActorClassInfo MorphedMonsterInfo = {&AMorphedMonster::StaticClass, nullptr, nullptr, nullptr, 0, GAMEFILTER_Any, 0,
                                      -1, nullptr, nullptr, nullptr, SetMorphedMonsterDefaults};
FNativeActorClassInfo MorphedMonsterInfoEntry(&MorphedMonsterInfo);

int32_t PlayTime()
{
	return LevelState.HubTime;
}

void SpawnMorphFog(const AActor *at)
{
	const int64_t z = int64_t(at->Z) + GameProfile.TeleportFogHeight;
	P_CreateActor(&ATeleportFog::StaticClass, at->X, at->Y, fixed_t(uint32_t(z)), true);
}

// Swaps solidity for the room test; on failure the true form stays hidden
// and the morphed form keeps blocking.
bool TrueFormFits(AActor *trueForm, AActor *morphed)
{
	P_MoveThingTo(trueForm, morphed->X, morphed->Y, morphed->Z);
	trueForm->flagword1 |= AActor::MF_SOLID;
	morphed->flagword1 &= ~AActor::MF_SOLID;
	if (P_ActorFitsHere(trueForm))
		return true;
	trueForm->flagword1 &= ~AActor::MF_SOLID;
	morphed->flagword1 |= AActor::MF_SOLID;
	return false;
}

// Side, sight and hate bits the morphed form may have gained; they go back
// to the true form with it.
constexpr uint32_t RestoredSides1 = AActor::MF_FRIENDLY | AActor::MF_SHADOW;
constexpr uint32_t RestoredSides3 = AActor::MF3_GHOST | AActor::MF3_NOSIGHTCHECK | AActor::MF3_HUNTPLAYERS;
constexpr uint32_t RestoredSides4 = AActor::MF4_NOHATEPLAYERS;

}  // namespace

DEFAULTS_ACCESS int32_t ClassDefaultHealth(AActor *actor)
{
	const uint8_t *defaults = actor->FetchClass()->Defaults;
	return defaults != nullptr ? reinterpret_cast<const AActor *>(defaults)->health : actor->health;
}

namespace
{
void HandBackTrueForm(AMorphedMonster *morphed, AActor *trueForm)
{
	trueForm->Angle = morphed->Angle;
	trueForm->allyplayer = morphed->allyplayer;
	trueForm->flagword1 = (morphed->SavedFlags & ~(MorphSavedInvisible | RestoredSides1)) |
	                      (morphed->flagword1 & RestoredSides1);
	trueForm->flagword3 = (trueForm->flagword3 & ~RestoredSides3) | (morphed->flagword3 & RestoredSides3);
	trueForm->flagword4 = (trueForm->flagword4 & ~RestoredSides4) | (morphed->flagword4 & RestoredSides4);
	if ((morphed->SavedFlags & MorphSavedInvisible) == 0)
		trueForm->drawflags &= ~RF_Invisible;
	trueForm->target = morphed->target;
	for (int i = 0; i < 5; ++i)
		trueForm->args[i] = morphed->args[i];
	trueForm->MomX = morphed->MomX;
	trueForm->MomY = morphed->MomY;
	trueForm->MomZ = morphed->MomZ;
	trueForm->Special = morphed->Special;
	const int16_t tid = morphed->TID;
	morphed->UnlinkFromTIDHash();
	trueForm->TID = tid;
	trueForm->LinkToTIDHash();
	trueForm->health = ClassDefaultHealth(trueForm);
}
}  // namespace

bool P_TransformMonster(AActor *actor, FObjectClass *morphClass)
{
	if (actor == nullptr || actor->playerrecord != nullptr || morphClass == nullptr)
		return false;
	if (!Has3(actor, AActor::MF3_ISMONSTER) || Has3(actor, AActor::MF3_DONTMORPH))
		return false;
	if (!morphClass->IsDescendantOf(&AMorphedMonster::StaticClass))
		return false;
	auto *morphed = static_cast<AMorphedMonster *>(P_CreateActor(morphClass, actor->X, actor->Y, actor->Z, false));
	if (morphed == nullptr)
		return false;
	// The substitution comes before the new links: afterwards it would turn
	// the true-form link into a link to the morphed form itself.
	DObject::SubstitutePointers(actor, morphed);
	morphed->TrueForm = actor;
	morphed->Angle = actor->Angle;
	morphed->alpha = actor->alpha;
	morphed->renderstyle = actor->renderstyle;
	morphed->RestoreTime = PlayTime() + MorphTics + MorphMonsterRandom.NextByte();
	morphed->SavedFlags = actor->flagword1 & ~MorphSavedInvisible;
	morphed->CopyFriendliness(actor, true);
	if ((actor->drawflags & RF_Invisible) != 0)
		morphed->SavedFlags |= MorphSavedInvisible;
	morphed->flagword1 |= actor->flagword1 & AActor::MF_SHADOW;
	morphed->flagword3 |= actor->flagword3 & AActor::MF3_GHOST;
	const int16_t tid = actor->TID;
	actor->UnlinkFromTIDHash();
	morphed->TID = tid;
	morphed->LinkToTIDHash();
	actor->drawflags |= RF_Invisible;
	actor->flagword1 = (actor->flagword1 & ~(AActor::MF_SOLID | AActor::MF_SHOOTABLE)) | AActor::MF_SUSPENDED;
	SpawnMorphFog(actor);
	return true;
}

bool P_RestoreMonsterForm(AMorphedMonster *morphed)
{
	if (morphed->RestoreTime == 0 || morphed->RestoreTime > PlayTime())
		return false;
	AActor *trueForm = morphed->TrueForm;
	if (trueForm == nullptr || Has3(morphed, AActor::MF3_STAYMORPHED))
		return false;
	if (!TrueFormFits(trueForm, morphed))
	{
		morphed->RestoreTime = PlayTime() + MonsterRestoreRetryTics;
		return false;
	}
	HandBackTrueForm(morphed, trueForm);
	// The link goes first: destroying the morphed form destroys its true form.
	morphed->TrueForm = nullptr;
	DObject::SubstitutePointers(morphed, trueForm);
	morphed->Destroy();
	SpawnMorphFog(morphed);
	return true;
}

void AMorphedMonster::Serialize(FArchive &arc)
{
	AActor::Serialize(arc);
	arc.ArchiveObjectRef(TrueForm);
	arc.SerializeInt32(RestoreTime).SerializeInt32(SavedFlags);
}

void AMorphedMonster::Tick()
{
	if (P_RestoreMonsterForm(this))
		return;
	AActor::Tick();
}

void AMorphedMonster::Die(AActor *source, AActor *inflictor)
{
	flagword3 |= MF3_STAYMORPHED;
	// Held apart while the morph dies: a death that removes the morph at
	// once must not take the true form along before its own death counts.
	AActor *trueForm = TrueForm;
	TrueForm = nullptr;
	AActor::Die(source, inflictor);
	if (trueForm == nullptr || IsDestroyed(trueForm))
		return;
	if (!Has1(trueForm, MF_SUSPENDED))
	{
		TrueForm = trueForm;
		return;
	}
	trueForm->health = health;
	trueForm->Die(source, inflictor);
}

// A level teardown destroys every thinker anyway; taking the true form along
// there could free the very thinker the teardown visits next.
void AMorphedMonster::Destroy()
{
	if (TrueForm != nullptr && !D_TearingDown())
	{
		AActor *trueForm = TrueForm;
		TrueForm = nullptr;
		trueForm->Destroy();
	}
	AActor::Destroy();
}
