// The recorders of the monster attack tests (see monsterrecorders.h).
#include "tests/games/tesk/monsters/monsterrecorders.h"

#include <cstdint>

#include "core/name.h"
#include "core/objectclass.h"
#include "play/actors/actor.h"
#include "play/world/p_doors.h"

// The one object that every wrapper below reads and writes. FMonsterRecording replaces it whole at
// both ends of a recording, so no answer or log line carries over to the next.
FMonsterCalls MonsterCalls;

namespace
{
// Adds one line to the end of the log. The wrappers call it only after their Recording check,
// which keeps the log empty while calls pass through.
void Note(const std::string &line)
{
	MonsterCalls.Log.push_back(line);
}
}  // namespace

extern "C" {
// The linker's --wrap option sends calls of a symbol to __wrap_ plus its name and leaves the
// original under __real_ plus its name. The names here hold the engine's mangled names, and extern
// "C" keeps them from being mangled a second time. When a parameter type of an engine function
// changes, its mangled name changes too, and both declarations must follow.
AActor *__real__Z22P_FireHitscanNamedPuffP6AActorjiji8FNameRefPKc(AActor *, angle_t, fixed_t, angle_t, int32_t,
                                                                   FNameRef, const char *);
// A plain function's mangled name leaves out the return type, so the linker cannot notice a wrong
// one here; it must be matched by hand.
angle_t __real__Z15P_FindAimTargetP6AActorjijb(AActor *, angle_t, fixed_t, angle_t, bool);
AActor *__real__Z18P_FireProjectileAtP6AActorS0_PK12FObjectClass(AActor *, AActor *, const FObjectClass *);
void __real__Z11S_PlayNamedP6AActoriPKcfi(AActor *, int, const char *, float, int);
void __real__Z8S_PlayIdP6AActoriifi(AActor *, int, int, float, int);
void __real__Z15P_InflictDamageP6AActorS0_S0_i8FNameRefj(AActor *, AActor *, AActor *, int32_t, FNameRef, uint32_t);
void __real__Z16P_TraceBleedFromiP6AActorS0_(int32_t, AActor *, AActor *);
bool __real__Z16P_HasLineOfSightP6AActorS0_j(AActor *, AActor *, uint32_t);
bool __real__Z20P_FriendlyAimBlockedP6AActor(AActor *);
void __real__Z7A_ChaseP6AActor(AActor *);
void __real__Z12A_NoBlockingP6AActor(AActor *);
bool __real__Z12EV_StartDoor9EDoorKindP5FLineP6AActoriiiii(EDoorKind, FLine *, AActor *, int32_t, fixed_t, int32_t,
                                                            int32_t, int32_t);

// Records a shot without tracing it. The angle goes to ShotAngles and the rest into the log line,
// so each recorded shot adds one entry to both.
AActor *__wrap__Z22P_FireHitscanNamedPuffP6AActorjiji8FNameRefPKc(AActor *shooter, angle_t angle, fixed_t distance,
                                                                   angle_t pitch, int32_t damage, FNameRef type,
                                                                   const char *puff)
{
	if (!MonsterCalls.Recording)
		return __real__Z22P_FireHitscanNamedPuffP6AActorjiji8FNameRefPKc(shooter, angle, distance, pitch, damage,
		                                                                  type, puff);
	MonsterCalls.ShotAngles.push_back(angle);
	// The distance is 16.16 fixed point and the shift keeps whole units: 2048 * 65536 is logged as
	// 2048, and 64.5 units as 64. A default name is logged as "untyped", and a null puff gets
	// words of its own because a null pointer cannot be added to a string.
	Note("shot " + std::to_string(damage) + " over " + std::to_string(distance >> 16) + " pitch " +
	     std::to_string(pitch) + " " + (type == FNameRef() ? "untyped" : type.GetText()) + " " +
	     (puff != nullptr ? puff : "no puff"));
	// The caller gets no actor from a recorded shot.
	return nullptr;
}

angle_t __wrap__Z15P_FindAimTargetP6AActorjijb(AActor *shooter, angle_t angle, fixed_t distance, angle_t vrange,
                                               bool friends)
{
	if (!MonsterCalls.Recording)
		return __real__Z15P_FindAimTargetP6AActorjijb(shooter, angle, distance, vrange, friends);
	// Only an angle exactly equal to the shooter's facing counts as along it; the smallest
	// difference is logged as "aside".
	Note("aim over " + std::to_string(distance >> 16) + (angle == shooter->Angle ? " along the facing" : " aside"));
	// A shot fired with this answer shows the pitch in decimal: the default 0x1234 appears as
	// "pitch 4660".
	return MonsterCalls.AimPitch;
}

AActor *__wrap__Z18P_FireProjectileAtP6AActorS0_PK12FObjectClass(AActor *shooter, AActor *destination,
                                                                  const FObjectClass *type)
{
	if (!MonsterCalls.Recording)
		return __real__Z18P_FireProjectileAtP6AActorS0_PK12FObjectClass(shooter, destination, type);
	// The class must not be null, since its name is read. The ending is added when the destination
	// is the shooter's own target, which is also so when both are null.
	Note(std::string("missile ") + type->TypeName.GetText() + (destination == shooter->target ? " at the target" : ""));
	// No missile is spawned, so code that goes on to use the result has to cope with null.
	return nullptr;
}

void __wrap__Z11S_PlayNamedP6AActoriPKcfi(AActor *actor, int flags, const char *name, float volume, int attenuation)
{
	if (!MonsterCalls.Recording)
		return __real__Z11S_PlayNamedP6AActoriPKcfi(actor, flags, name, volume, attenuation);
	// The whole flags value is logged as the channel, so any further bits set in it change the
	// number a test must expect.
	Note(std::string("sound ") + name + " channel " + std::to_string(flags) + " attenuation " +
	     std::to_string(attenuation) + (volume == 1.0f ? "" : " quieter"));
}

void __wrap__Z8S_PlayIdP6AActoriifi(AActor *actor, int flags, int id, float volume, int attenuation)
{
	if (!MonsterCalls.Recording)
		return __real__Z8S_PlayIdP6AActoriifi(actor, flags, id, volume, attenuation);
	// The '#' keeps a sound played by number apart from one played by name in the log.
	Note("sound #" + std::to_string(id) + " channel " + std::to_string(flags) + " attenuation " +
	     std::to_string(attenuation) + (volume == 1.0f ? "" : " quieter"));
}

void __wrap__Z15P_InflictDamageP6AActorS0_S0_i8FNameRefj(AActor *target, AActor *inflictor, AActor *source,
                                                          int32_t damage, FNameRef type, uint32_t flags)
{
	if (!MonsterCalls.Recording)
		return __real__Z15P_InflictDamageP6AActorS0_S0_i8FNameRefj(target, inflictor, source, damage, type, flags);
	// These hold the last hit only, while the log keeps a line for each one.
	MonsterCalls.Inflictor = inflictor;
	MonsterCalls.Source = source;
	// The target loses no health while recording, so a test reads the damage from the log and not
	// from the actor.
	Note("damage " + std::to_string(damage) + " " + (type == FNameRef() ? "untyped" : type.GetText()) +
	     (flags != 0 ? " flagged" : ""));
}

void __wrap__Z16P_TraceBleedFromiP6AActorS0_(int32_t damage, AActor *actor, AActor *attacker)
{
	if (!MonsterCalls.Recording)
		return __real__Z16P_TraceBleedFromiP6AActorS0_(damage, actor, attacker);
	// The attacker is checked for null before its target is read.
	Note("bleed " + std::to_string(damage) + (attacker != nullptr && actor == attacker->target ? " from the target" : ""));
}

bool __wrap__Z16P_HasLineOfSightP6AActorS0_j(AActor *looker, AActor *target, uint32_t flags)
{
	if (!MonsterCalls.Recording)
		return __real__Z16P_HasLineOfSightP6AActorS0_j(looker, target, flags);
	// Answers without a log line, so a test that compares the whole log need not list sight
	// checks. Setting Sight to false takes the action down its path for an unseen target.
	return MonsterCalls.Sight;
}

bool __wrap__Z20P_FriendlyAimBlockedP6AActor(AActor *actor)
{
	if (!MonsterCalls.Recording)
		return __real__Z20P_FriendlyAimBlockedP6AActor(actor);
	// Also answers silently; the default false lets the attack go ahead.
	return MonsterCalls.FriendInTheWay;
}

void __wrap__Z7A_ChaseP6AActor(AActor *actor)
{
	if (!MonsterCalls.Recording)
		return __real__Z7A_ChaseP6AActor(actor);
	// The actor neither moves nor changes state here; the line only shows that the action handed
	// over to the chase, and at which point.
	Note("chase");
}

void __wrap__Z12A_NoBlockingP6AActor(AActor *actor)
{
	if (!MonsterCalls.Recording)
		return __real__Z12A_NoBlockingP6AActor(actor);
	Note("no blocking");
}

bool __wrap__Z12EV_StartDoor9EDoorKindP5FLineP6AActoriiiii(EDoorKind kind, FLine *line, AActor *activator,
                                                            int32_t tag, fixed_t speed, int32_t openWait,
                                                            int32_t lock, int32_t lightTag)
{
	if (!MonsterCalls.Recording)
		return __real__Z12EV_StartDoor9EDoorKindP5FLineP6AActoriiiii(kind, line, activator, tag, speed, openWait,
		                                                             lock, lightTag);
	// The speed is fixed point, turned into a decimal number and cut to four characters: 131072
	// gives "2.00" and 16 * 65536 gives "16.0".
	Note("door kind " + std::to_string(int(kind)) + " tag " + std::to_string(tag) + " speed " +
	     std::to_string(speed / 65536.0).substr(0, 4) + " wait " + std::to_string(openWait) + " lock " +
	     std::to_string(lock) + " light " + std::to_string(lightTag) +
	     (line == nullptr && activator == nullptr ? "" : " with a line or thing"));
	// Reports a started door although none moves.
	return true;
}
}
