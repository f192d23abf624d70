// Sector actions. Each sector keeps its actions in a chain, newest first;
// the movement, use and player code call the chain with the event bits and
// the actor that caused them.
//
// The chain is walked in a loop rather than by recursion, so that a sector
// with thousands of actions cannot overflow the stack, and the next link is
// read before an action's special runs: a special may remove the action that
// runs it or the one after it (by TID), and an action destroyed that way is
// skipped while the walk goes on past it.
#include "objects/a_sectoraction.h"

#include "actordefs/defaults.h"
#include "actordefs/info.h"
#include "core/dobject.h"
#include "maps/r_defs.h"
#include "play/world/p_lnspec.h"

DEFINE_OBJECT_CLASS(ASectorAction)
DEFINE_OBJECT_CLASS(ASecActEnter)
DEFINE_OBJECT_CLASS(ASecActExit)
DEFINE_OBJECT_CLASS(ASecActHitFloor)
DEFINE_OBJECT_CLASS(ASecActHitCeil)
DEFINE_OBJECT_CLASS(ASecActUse)
DEFINE_OBJECT_CLASS(ASecActUseWall)
DEFINE_OBJECT_CLASS(ASecActEyesDive)
DEFINE_OBJECT_CLASS(ASecActEyesSurface)
DEFINE_OBJECT_CLASS(ASecActEyesBelowC)
DEFINE_OBJECT_CLASS(ASecActEyesAboveC)
DEFINE_OBJECT_CLASS(ASecActHitFakeFloor)

namespace
{
// The style index that draws nothing.
constexpr int32_t InvisibleRenderStyle = 0;

bool IsGone(const AActor *actor)
{
	return (actor->ObjectFlags & OF_PendingDestroy) != 0;
}

void SetSectorActionDefaults()
{
	SetDefaultInt(DP_FlagsSet1, int32_t(AActor::MF_NOSECTOR | AActor::MF_NOBLOCKMAP | AActor::MF_NOGRAVITY));
	SetDefaultInt(DP_FlagsSet3, int32_t(AActor::MF3_DONTSPLASH));
	SetDefaultInt(DP_RenderStyle, InvisibleRenderStyle);
	// The actor's own spawn state removes it after a tic; an action stays.
	SetDefaultInt(DP_SpawnState, AActor::S_ActorNone);
}

// The editor numbers of the event classes.
enum : int16_t
{
	SecActEnterNumber = 9998,
	SecActExitNumber = 9997,
	SecActHitFloorNumber = 9999,
	SecActHitCeilNumber = 9996,
	SecActUseNumber = 9995,
	SecActUseWallNumber = 9994,
	SecActEyesDiveNumber = 9993,
	SecActEyesSurfaceNumber = 9992,
	SecActEyesBelowCNumber = 9983,
	SecActEyesAboveCNumber = 9982,
	SecActHitFakeFloorNumber = 9989,
};

constexpr FActorClassInfo ActionInfo(FObjectClass *type, int16_t editorNumber)
{
	return FActorClassInfo{type, nullptr, nullptr, nullptr, 0, GAMEFILTER_Any, 0, editorNumber, nullptr,
	                       nullptr, nullptr, SetSectorActionDefaults};
}

FActorClassInfo SectorActionInfo = ActionInfo(&ASectorAction::StaticClass, -1);
FActorClassInfo SecActEnterInfo = ActionInfo(&ASecActEnter::StaticClass, SecActEnterNumber);
FActorClassInfo SecActExitInfo = ActionInfo(&ASecActExit::StaticClass, SecActExitNumber);
FActorClassInfo SecActHitFloorInfo = ActionInfo(&ASecActHitFloor::StaticClass, SecActHitFloorNumber);
FActorClassInfo SecActHitCeilInfo = ActionInfo(&ASecActHitCeil::StaticClass, SecActHitCeilNumber);
FActorClassInfo SecActUseInfo = ActionInfo(&ASecActUse::StaticClass, SecActUseNumber);
FActorClassInfo SecActUseWallInfo = ActionInfo(&ASecActUseWall::StaticClass, SecActUseWallNumber);
FActorClassInfo SecActEyesDiveInfo = ActionInfo(&ASecActEyesDive::StaticClass, SecActEyesDiveNumber);
FActorClassInfo SecActEyesSurfaceInfo = ActionInfo(&ASecActEyesSurface::StaticClass, SecActEyesSurfaceNumber);
FActorClassInfo SecActEyesBelowCInfo = ActionInfo(&ASecActEyesBelowC::StaticClass, SecActEyesBelowCNumber);
FActorClassInfo SecActEyesAboveCInfo = ActionInfo(&ASecActEyesAboveC::StaticClass, SecActEyesAboveCNumber);
FActorClassInfo SecActHitFakeFloorInfo = ActionInfo(&ASecActHitFakeFloor::StaticClass, SecActHitFakeFloorNumber);
FNativeActorClassInfo SectorActionEntry(&SectorActionInfo);
FNativeActorClassInfo SecActEnterEntry(&SecActEnterInfo);
FNativeActorClassInfo SecActExitEntry(&SecActExitInfo);
FNativeActorClassInfo SecActHitFloorEntry(&SecActHitFloorInfo);
FNativeActorClassInfo SecActHitCeilEntry(&SecActHitCeilInfo);
FNativeActorClassInfo SecActUseEntry(&SecActUseInfo);
FNativeActorClassInfo SecActUseWallEntry(&SecActUseWallInfo);
FNativeActorClassInfo SecActEyesDiveEntry(&SecActEyesDiveInfo);
FNativeActorClassInfo SecActEyesSurfaceEntry(&SecActEyesSurfaceInfo);
FNativeActorClassInfo SecActEyesBelowCEntry(&SecActEyesBelowCInfo);
FNativeActorClassInfo SecActEyesAboveCEntry(&SecActEyesAboveCInfo);
FNativeActorClassInfo SecActHitFakeFloorEntry(&SecActHitFakeFloorInfo);
}  // namespace

uint32_t ASectorAction::EventBit() const { return 0; }
uint32_t ASecActEnter::EventBit() const { return SECSPAC_Enter; }
uint32_t ASecActExit::EventBit() const { return SECSPAC_Exit; }
uint32_t ASecActHitFloor::EventBit() const { return SECSPAC_HitFloor; }
uint32_t ASecActHitCeil::EventBit() const { return SECSPAC_HitCeiling; }
uint32_t ASecActUse::EventBit() const { return SECSPAC_Use; }
uint32_t ASecActUseWall::EventBit() const { return SECSPAC_UseWall; }
uint32_t ASecActEyesDive::EventBit() const { return SECSPAC_EyesDive; }
uint32_t ASecActEyesSurface::EventBit() const { return SECSPAC_EyesSurface; }
uint32_t ASecActEyesBelowC::EventBit() const { return SECSPAC_EyesBelowC; }
uint32_t ASecActEyesAboveC::EventBit() const { return SECSPAC_EyesAboveC; }
uint32_t ASecActHitFakeFloor::EventBit() const { return SECSPAC_HitFakeFloor; }

ASectorAction *ASectorAction::NextAction() const
{
	return static_cast<ASectorAction *>(seektarget);
}

// The chain's links come back from savegames: a chain that loops back on
// itself is walked once round. The second cursor runs two links per step
// and meets the walk before any action comes round again.
static ASectorAction *RunAhead(ASectorAction *hare)
{
	for (int step = 0; step < 2 && hare != nullptr; ++step)
		hare = hare->NextAction();
	return hare;
}

bool ASectorAction::TriggerAction(AActor *triggerer, uint32_t events)
{
	bool ran = false;
	ASectorAction *hare = this;
	for (ASectorAction *action = this; action != nullptr;)
	{
		ASectorAction *next = action->NextAction();
		if (!IsGone(action) && (events & action->EventBit()) != 0 && action->CheckTrigger(triggerer))
			ran = true;
		action = next;
		hare = RunAhead(hare);
		if (hare != nullptr && hare == action)
			break;
	}
	return ran;
}

bool ASectorAction::MayTrigger(const AActor *triggerer) const
{
	if (triggerer == nullptr)
		return false;
	if (triggerer->playerrecord != nullptr)
		return true;
	if ((flagword1 & MF_AMBUSH) != 0 && (triggerer->flagword2 & MF2_ACTIVATEMCROSS) != 0)
		return true;
	return (flagword2 & MF2_DORMANT) != 0 && (triggerer->flagword2 & MF2_ACTIVATEPCROSS) != 0;
}

bool ASectorAction::CheckTrigger(AActor *triggerer)
{
	if (Special == 0 || !MayTrigger(triggerer))
		return false;
	return P_ExecuteLineSpecial(Special, nullptr, triggerer, false, args[0], args[1], args[2], args[3], args[4]) != 0;
}

void ASectorAction::BeginPlay()
{
	Super::BeginPlay();
	if (cursector == nullptr)
		return;
	seektarget = cursector->ActionChain;
	cursector->ActionChain = this;
}

void ASectorAction::UnlinkFromSector()
{
	if (cursector == nullptr)
		return;
	if (cursector->ActionChain == this)
	{
		cursector->ActionChain = NextAction();
		return;
	}
	ASectorAction *hare = cursector->ActionChain;
	for (ASectorAction *action = cursector->ActionChain; action != nullptr; action = action->NextAction())
	{
		if (action->seektarget == this)
		{
			action->seektarget = seektarget;
			return;
		}
		hare = RunAhead(hare);
		if (hare != nullptr && hare == action->NextAction())
			return;
	}
}

void ASectorAction::Destroy()
{
	UnlinkFromSector();
	Super::Destroy();
}

void ASectorAction::Activate(AActor *)
{
	flagword2 &= ~MF2_DORMANT;
}

void ASectorAction::Deactivate(AActor *)
{
	flagword2 |= MF2_DORMANT;
}
