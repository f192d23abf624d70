// The movement tests' map, classes and recorders.
#include "tests/play/actors/movement_support.h"

#include "actordefs/defaults.h"
#include "actordefs/info.h"
#include "game/g_level.h"
#include "play/actors/p_player.h"
#include "play/actors/p_trymove.h"
#include "tests/support/levelfixture.h"
#include "tests/support/mapwriter.h"
#include "tests/play/actors/recorders.h"

// Sets up what the movement tests run against: a small map of rooms, a set of native actor classes
// and a log of what movement sets off. While an FMoveRecording lives, line specials reach
// MoveRecorder through the hook it installs in PlayRecorder, and sounds reach it through the
// wrapped S_PlayNamed. Sector actions write to the static Events list instead, which a new
// recording clears, so start the recording before the move under test. FMoveLevel loads the map,
// registers the classes and spawns the actors.
DEFINE_OBJECT_CLASS(AMoveWalker)
DEFINE_OBJECT_CLASS(AMovePawn)
DEFINE_OBJECT_CLASS(AMoveBouncer)
DEFINE_OBJECT_CLASS(AMoveFloater)
DEFINE_OBJECT_CLASS(AMoveStacker)
DEFINE_OBJECT_CLASS(AMoveStomper)
DEFINE_OBJECT_CLASS(AMoveSectorAction)

std::vector<uint32_t> AMoveSectorAction::Events;
FMoveRecorder MoveRecorder;

FMoveRecording::FMoveRecording()
{
	MoveRecorder = FMoveRecorder{};
	MoveRecorder.Recording = true;
	AMoveSectorAction::Events.clear();
	// This assignment replaces the whole recorder, so it has to come before the hook is installed
	// below, or it would wipe the hook.
	PlayRecorder = FPlayRecorder{};
	PlayRecorder.Recording = true;
	PlayRecorder.OnLineSpecial = [](FLine *line, AActor *activator, int side, int kind) {
		const FLineTrigger trigger{line, activator, side, ELineActivation(kind)};
		// The trigger is logged before OnLine runs, so a callback finds its own trigger as the
		// last entry. OnLine is looked up at each call, so a test may set it after the recording
		// has begun.
		MoveRecorder.Lines.push_back(trigger);
		if (MoveRecorder.OnLine)
			MoveRecorder.OnLine(trigger);
	};
}

FMoveRecording::~FMoveRecording()
{
	// Resets to defaults and not to earlier contents, so recordings do not nest: the end of an
	// inner one also switches off the outer one.
	MoveRecorder = FMoveRecorder{};
	PlayRecorder = FPlayRecorder{};
}

void AMoveBouncer::BouncePlane(const FSectorPlane *plane)
{
	// The base class is not called, so this override only notes the plane and leaves the momentum
	// as it is.
	LastPlane = plane;
}

bool AMoveSectorAction::TriggerAction(AActor *, uint32_t events)
{
	Events.push_back(events);
	return true;
}

extern "C" {
// With the linker's --wrap option, calls to the mangled S_PlayNamed land in the __wrap_ function,
// and the __real_ name reaches the original. The parameters must keep matching the mangled
// signature, and extern "C" keeps these names from being mangled again.
void __real__Z11S_PlayNamedP6AActoriPKcfi(AActor *actor, int flags, const char *name, float volume,
                                            int attenuation);

void __wrap__Z11S_PlayNamedP6AActoriPKcfi(AActor *actor, int flags, const char *name, float volume, int attenuation)
{
	if (MoveRecorder.Recording)
		MoveRecorder.Sounds.push_back(name);
	__real__Z11S_PlayNamedP6AActoriPKcfi(actor, flags, name, volume, attenuation);
}
}

namespace
{
void Size(double radius, double height)
{
	SetDefaultInt(DP_Radius, Units(radius));
	SetDefaultInt(DP_Height, Units(height));
}

void SlidingWalkerDefaults()
{
	SetDefaultInt(DP_FlagsSet2, int32_t(AActor::MF2_SLIDESONWALLS));
}

void PawnDefaults()
{
	Size(16, 56);
	SetDefaultInt(DP_Health, 100);
	SetDefaultInt(DP_Mass, 100);
	SetDefaultInt(DP_FlagsSet1, int32_t(AActor::MF_SOLID | AActor::MF_SHOOTABLE | AActor::MF_DROPOFF));
	SetDefaultInt(DP_FlagsSet2, int32_t(AActor::MF2_SLIDESONWALLS | AActor::MF2_CANPASS));
}

void BouncerDefaults()
{
	Size(8, 8);
	SetDefaultInt(DP_Damage, 0);
	SetDefaultInt(DP_FlagsSet1, int32_t(AActor::MF_MISSILE | AActor::MF_NOGRAVITY | AActor::MF_DROPOFF));
	SetDefaultInt(DP_FlagsSet2, int32_t(AActor::MF2_TESKBOUNCE));
}

void FloaterDefaults()
{
	Size(10, 20);
	SetDefaultInt(DP_FlagsSet1, int32_t(AActor::MF_NOGRAVITY));
	SetDefaultInt(DP_FlagsSet2, int32_t(AActor::MF2_FLOATBOB));
}

void StackerDefaults()
{
	Size(16, 16);
	SetDefaultInt(DP_FlagsSet1, int32_t(AActor::MF_SOLID));
	SetDefaultInt(DP_FlagsSet2, int32_t(AActor::MF2_CANPASS));
}

void StomperDefaults()
{
	SetDefaultInt(DP_FlagsSet2, int32_t(AActor::MF2_TELESTOMP));
}

void SectorActionDefaults()
{
	SetDefaultInt(DP_FlagsSet1, int32_t(AActor::MF_NOSECTOR | AActor::MF_NOBLOCKMAP | AActor::MF_NOGRAVITY));
}

FActorClassInfo MoveWalkerInfo = TestClassInfo(AMoveWalker::StaticClass, SlidingWalkerDefaults);
FActorClassInfo MovePawnInfo = TestClassInfo(AMovePawn::StaticClass, PawnDefaults);
FActorClassInfo MoveBouncerInfo = TestClassInfo(AMoveBouncer::StaticClass, BouncerDefaults);
FActorClassInfo MoveFloaterInfo = TestClassInfo(AMoveFloater::StaticClass, FloaterDefaults);
FActorClassInfo MoveStackerInfo = TestClassInfo(AMoveStacker::StaticClass, StackerDefaults);
FActorClassInfo MoveStomperInfo = TestClassInfo(AMoveStomper::StaticClass, StomperDefaults);
FActorClassInfo MoveSectorActionInfo = TestClassInfo(AMoveSectorAction::StaticClass, SectorActionDefaults);

}  // namespace

FMapFixture MovementMap()
{
	// The floors straddle the classic step limit of 24: A to B rises exactly 24, B to C rises 49 -
	// 24 = 25, and NE to CN rises 50 - 24 = 26.
	std::vector<FMapPolygon> rooms = {TestRoom(0, 0, 256, 256, 0),      TestRoom(256, 0, 384, 256, 24),
	                                  TestRoom(384, 0, 512, 256, 49),   TestRoom(0, 256, 256, 512, 0),
	                                  TestRoom(256, 256, 384, 512, 24), TestRoom(384, 256, 512, 512, 50),
	                                  TestRoom(0, -128, 256, 0, -30),   TestRoom(-256, 0, 0, 256, 0)};
	return FMapFixture{"movement", rooms, MapFromPolygons(rooms, "WALL")};
}

FMoveLevel::FMoveLevel() : FMoveLevel(MovementMap()) {}

FMoveLevel::FMoveLevel(const FMapFixture &map) : FLevelFixture(map)
{
	State.Hold(G_Players).Hold(G_PlayerInGame).Keep(AMoveSectorAction::Events);
	// The level's physics as a level entry leaves them.
	LevelState.Gravity = 800;
	LevelState.AirFriction = FRACUNIT;
	for (FActorClassInfo *info : {&MoveWalkerInfo, &MovePawnInfo, &MoveBouncerInfo, &MoveFloaterInfo,
	                              &MoveStackerInfo, &MoveStomperInfo, &MoveSectorActionInfo})
		UseClass(*info);
}

AMovePawn *FMoveLevel::SpawnPlayer(double x, double y)
{
	auto *body = Spawn<AMovePawn>(x, y);
	// Record and body must point at each other. Only slot 0 is used, so a second call moves the
	// record to the new body.
	FPlayer &player = G_Players[0];
	G_PlayerInGame[0] = 1;
	player.body = body;
	player.eyeHeight = 41 * FRACUNIT;
	player.crouchScale = FRACUNIT;
	player.lifeState = PST_Live;
	body->playerrecord = &player;
	body->reactiontime = 0;
	return body;
}

AMoveSectorAction *FMoveLevel::AttachAction(FSector &sector)
{
	auto *action = Spawn<AMoveSectorAction>(0, 0, 0);
	// Beginning play put it at the head of its own sector's chain.
	if (action->cursector != nullptr && action->cursector->ActionChain == action)
		action->cursector->ActionChain = action->NextAction();
	action->seektarget = nullptr;
	// Replaces the sector's chain instead of adding to it, so this action is the one at its head.
	sector.ActionChain = action;
	return action;
}

void GiveRestingState(AActor *actor)
{
	// One state shared by every resting actor. It can only link to itself once the static has its
	// final address, which is why NextState is set after the initializer.
	static FActorState resting = [] {
		FActorState state{};
		state.SetTics(MaxStateTics);
		state.NextState = nullptr;
		return state;
	}();
	resting.NextState = &resting;
	actor->curstate = &resting;
	actor->statetics = MaxStateTics;
}

bool TryMoveTo(AActor *actor, double x, double y, bool dropoff)
{
	return P_AttemptMove(actor, Units(x), Units(y), dropoff, false);
}
