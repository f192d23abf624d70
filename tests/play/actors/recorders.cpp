// The recorders the linker puts in front of the play code's calls.
#include "tests/play/actors/recorders.h"

#include <string>

#include "actordefs/info.h"
#include "play/actors/actor.h"
#include "play/actors/p_effect.h"
#include "play/actors/p_player.h"
#include "play/world/p_specials.h"

// Stands between callers and the engine functions they call, by the linker's wrap convention: a
// call to a wrapped function lands in the one prefixed __wrap_, and the name prefixed __real_
// reaches the engine's own. Some wrappers log a line and pass the call on; others, while
// recording, answer from PlayRecorder and leave the engine out. They share that one global, which
// FRecordingScope resets as it starts and ends, so a test must set its answers after making the
// scope. Tests compare log lines as text, so rewording one changes what they must expect.
FPlayRecorder PlayRecorder;

// The Recording check sits here so that wrappers can call this without testing it first. The text
// is still built by the caller when recording is off, then dropped.
void RecordPlayCall(const std::string &line)
{
	if (PlayRecorder.Recording)
		PlayRecorder.Log.push_back(line);
}

namespace
{
// Finds the index by pointer subtraction, so the pointer must lead into G_Players: &G_Players[2]
// gives 2. A copy of a player kept elsewhere would give a meaningless number.
int PlayerNumberOf(const FPlayer *player)
{
	return int(player - G_Players);
}
}  // namespace

// The name alone is enough, because the object only passes through as a pointer.
struct FLevelState;

extern "C" {
// What follows the prefix is the mangled C++ name, and extern "C" keeps it as spelled: 12 is the
// length of S_PauseAudio and b its bool parameter. A changed parameter list in the engine changes
// that name, so both declarations here and the linker's list must follow. The return type is not
// part of the name, so nothing reports a mismatch there.
void __real__Z12S_PauseAudiob(bool keepMusic);
void __real__Z13S_ResumeAudiov();
void __real__Z14P_RunPlayerTicP7FPlayer(FPlayer *player);
void __real__Z16P_CheckTimeLimitv();
void __real__Z17P_RunActorEffectsv();
void __real__Z17P_UpdateParticlesv();
void __real__Z20P_ResetSightCountersb(bool full);
void __real__Z22R_UpdateInterpolationsv();
// A member function: the object it is called on arrives as the first argument, so it is written
// out as a plain parameter although the mangled name lists none (v).
void __real__ZN11FLevelState18ClearSectorScrollsEv(FLevelState *level);
bool __real__Z12P_EnterStateP6AActorP11FActorState(AActor *actor, FActorState *state);
// S2_ in the name repeats an earlier type, here the AActor pointer, so both actor parameters are
// covered. The number depends on the types before it: P_InflictDamage, with no player in front,
// writes the same pointer as S0_.
void __real__Z14P_PoisonPlayerP7FPlayerP6AActorS2_i(FPlayer *player, AActor *poisoner, AActor *source,
                                                     int32_t amount);
void __real__Z15P_InflictDamageP6AActorS0_S0_i8FNameRefj(AActor *target, AActor *inflictor, AActor *source,
                                                    int32_t damage, FNameRef type, uint32_t flags);
bool __real__Z16P_HasLineOfSightP6AActorS0_j(AActor *looker, AActor *target, uint32_t flags);
bool __real__Z11P_AddHealthP6AActori(AActor *actor, int32_t amount);
void __real__Z14P_PoisonDamageP7FPlayerP6AActorib(FPlayer *player, AActor *source, int32_t damage, bool allowPain);
void __real__Z16P_TraceBleedFromiP6AActorS0_(int32_t damage, AActor *actor, AActor *attacker);
void __real__Z18P_SprayBloodDecalsiiiiP6AActorji(int32_t damage, fixed_t x, fixed_t y, fixed_t z, AActor *actor,
                                                  angle_t angle, int32_t pitch);
int32_t __real__Z25DEF_EvaluateExpressionIntiP6AActorP12FObjectClass(int32_t expression, AActor *actor,
                                                                     FObjectClass *cls);
void __real__Z20S_ReleaseActorSoundsP6AActor(AActor *actor);
void __real__Z13P_UnlinkThingP6AActor(AActor *actor);
bool __real__Z15P_ActorFitsHereP6AActor(AActor *actor);
bool __real__Z20P_TriggerLineSpecialP5FLineP6AActori15ELineActivation(FLine *line, AActor *activator, int side,
                                                                     ELineActivation kind);
void __real__Z20P_StartScriptsOfTypeiP6AActoriii(int type, AActor *activator, int arg0, int arg1, int arg2);
bool __real__Z13P_AttemptMoveP6AActoriibb(AActor *actor, fixed_t x, fixed_t y, bool dropoff, bool onfloor);
void __real__Z16P_SprayParticlesiiiijij(int32_t count, fixed_t x, fixed_t y, fixed_t z, angle_t angle,
                                         int32_t updown, uint32_t color);
void __real__Z20P_SprayPuffParticlesiiij12EPuffSurface(fixed_t x, fixed_t y, fixed_t z, angle_t angle,
                                                        EPuffSurface surface);
void __real__Z23DECAL_SpawnImpactByNamePKciiiP5FSidej(const char *name, fixed_t x, fixed_t y, fixed_t z, FSide *side,
                                                      uint32_t colour);
void __real__Z8S_PlayIdP6AActoriifi(AActor *actor, int flags, int id, float volume, int attenuation);
void __real__Z17S_SoundAtPositioniiiiifi(fixed_t x, fixed_t y, fixed_t z, int flags, int id, float volume,
                                          int attenuation);

void __wrap__Z12S_PauseAudiob(bool keepMusic)
{
	RecordPlayCall(keepMusic ? "pause sound, keep music" : "pause sound and music");
	__real__Z12S_PauseAudiob(keepMusic);
}

void __wrap__Z13S_ResumeAudiov()
{
	RecordPlayCall("resume sound");
	__real__Z13S_ResumeAudiov();
}

// The turn is logged before the test that may hold the think back, so the order of the players
// shows in the log either way: G_Players[1] gives "player 1".
void __wrap__Z14P_RunPlayerTicP7FPlayer(FPlayer *player)
{
	RecordPlayCall("player " + std::to_string(PlayerNumberOf(player)));
	if (PlayRecorder.Recording && !PlayRecorder.RunPlayerThinks)
		return;
	__real__Z14P_RunPlayerTicP7FPlayer(player);
}

void __wrap__Z16P_CheckTimeLimitv()
{
	RecordPlayCall("time limit");
	__real__Z16P_CheckTimeLimitv();
}

void __wrap__Z17P_RunActorEffectsv()
{
	RecordPlayCall("effects");
	__real__Z17P_RunActorEffectsv();
}

void __wrap__Z17P_UpdateParticlesv()
{
	RecordPlayCall("particles");
	__real__Z17P_UpdateParticlesv();
}

// The two wordings let a test tell a full reset from an ordinary one, as the flag is not logged in
// any other way.
void __wrap__Z20P_ResetSightCountersb(bool full)
{
	RecordPlayCall(full ? "sight reset full" : "sight reset");
	__real__Z20P_ResetSightCountersb(full);
}

void __wrap__Z22R_UpdateInterpolationsv()
{
	RecordPlayCall("interpolations");
	__real__Z22R_UpdateInterpolationsv();
}

void __wrap__ZN11FLevelState18ClearSectorScrollsEv(FLevelState *level)
{
	RecordPlayCall("sector scrolls");
	__real__ZN11FLevelState18ClearSectorScrollsEv(level);
}

// While recording, the engine's state change is replaced by storing the pointer: nothing else of
// the actor is touched here, and the answer is true even for a null state. Code that relies on
// other effects of entering a state will not see them in a recorded test.
bool __wrap__Z12P_EnterStateP6AActorP11FActorState(AActor *actor, FActorState *state)
{
	if (!PlayRecorder.Recording)
		return __real__Z12P_EnterStateP6AActorP11FActorState(actor, state);
	RecordPlayCall("enter state");
	actor->curstate = state;
	return true;
}

// Unlike damage, poison is recorded and still carried out. The arguments are stored before the
// engine runs, and a later call overwrites them, so they describe the last poisoning. The poisoner
// is passed on but not kept.
void __wrap__Z14P_PoisonPlayerP7FPlayerP6AActorS2_i(FPlayer *player, AActor *poisoner, AActor *source,
                                                     int32_t amount)
{
	RecordPlayCall("poison");
	if (PlayRecorder.Recording)
	{
		PlayRecorder.PoisonedPlayer = player;
		PlayRecorder.PoisonSource = source;
		PlayRecorder.PoisonAmount = amount;
	}
	__real__Z14P_PoisonPlayerP7FPlayerP6AActorS2_i(player, poisoner, source, amount);
}

// While recording, no damage is done by the engine: the target changes only if the test's Damage
// function changes it. Damage 20 of a type named Fire is logged as "damage 20 Fire".
void __wrap__Z15P_InflictDamageP6AActorS0_S0_i8FNameRefj(AActor *target, AActor *inflictor, AActor *source,
                                                    int32_t damage, FNameRef type, uint32_t flags)
{
	if (!PlayRecorder.Recording)
	{
		__real__Z15P_InflictDamageP6AActorS0_S0_i8FNameRefj(target, inflictor, source, damage, type, flags);
		return;
	}
	RecordPlayCall("damage " + std::to_string(damage) + " " + type.GetText());
	// Set before the callback runs, so the callback can read the flags, which are not among its
	// arguments.
	PlayRecorder.DamageFlags = flags;
	// Calling an empty std::function throws, so a test that sets no Damage just gets the log line.
	if (PlayRecorder.Damage)
		PlayRecorder.Damage(target, inflictor, source, damage, type.GetText());
}

// Replaced only when recording and a function is set. Without one the engine's function runs and
// no line is logged, so a missing "add health" line does not prove that no health was given.
bool __wrap__Z11P_AddHealthP6AActori(AActor *actor, int32_t amount)
{
	if (!PlayRecorder.Recording || !PlayRecorder.AddHealth)
		return __real__Z11P_AddHealthP6AActori(actor, amount);
	RecordPlayCall("add health " + std::to_string(amount));
	PlayRecorder.AddHealth(actor, amount);
	// The callback returns nothing, so the caller is told that the health was taken whatever the
	// callback did.
	return true;
}

void __wrap__Z14P_PoisonDamageP7FPlayerP6AActorib(FPlayer *player, AActor *source, int32_t damage, bool allowPain)
{
	RecordPlayCall("poison damage " + std::to_string(damage) + (allowPain ? " with pain" : ""));
	__real__Z14P_PoisonDamageP7FPlayerP6AActorib(player, source, damage, allowPain);
}

// The log does not say who looked at whom, and SightAnswer holds for both directions and any flags
// until the test changes it.
bool __wrap__Z16P_HasLineOfSightP6AActorS0_j(AActor *looker, AActor *target, uint32_t flags)
{
	if (!PlayRecorder.Recording)
		return __real__Z16P_HasLineOfSightP6AActorS0_j(looker, target, flags);
	RecordPlayCall("sight");
	return PlayRecorder.SightAnswer;
}

void __wrap__Z16P_TraceBleedFromiP6AActorS0_(int32_t damage, AActor *actor, AActor *attacker)
{
	RecordPlayCall("bleed " + std::to_string(damage));
	__real__Z16P_TraceBleedFromiP6AActorS0_(damage, actor, attacker);
}

void __wrap__Z18P_SprayBloodDecalsiiiiP6AActorji(int32_t damage, fixed_t x, fixed_t y, fixed_t z, AActor *actor,
                                                  angle_t angle, int32_t pitch)
{
	// The angle is logged as the raw unsigned number, not in degrees: a quarter turn, 0x40000000,
	// reads 1073741824.
	RecordPlayCall("blood decals " + std::to_string(damage) + " angle " + std::to_string(angle) + " pitch " +
	               std::to_string(pitch));
	__real__Z18P_SprayBloodDecalsiiiiP6AActorji(damage, x, y, z, actor, angle, pitch);
}

int32_t __wrap__Z25DEF_EvaluateExpressionIntiP6AActorP12FObjectClass(int32_t expression, AActor *actor,
                                                                     FObjectClass *cls)
{
	RecordPlayCall("expression " + std::to_string(expression));
	// Comparing with end() rather than testing the value lets a stored 0 count as an answer. With
	// Expressions[3] = 12, expression 3 gives 12 while recording, and expression 4 goes to the
	// engine.
	const auto found = PlayRecorder.Expressions.find(expression);
	if (PlayRecorder.Recording && found != PlayRecorder.Expressions.end())
		return found->second;
	return __real__Z25DEF_EvaluateExpressionIntiP6AActorP12FObjectClass(expression, actor, cls);
}

void __wrap__Z20S_ReleaseActorSoundsP6AActor(AActor *actor)
{
	RecordPlayCall("release sounds");
	__real__Z20S_ReleaseActorSoundsP6AActor(actor);
}

void __wrap__Z13P_UnlinkThingP6AActor(AActor *actor)
{
	RecordPlayCall("unlink thing");
	__real__Z13P_UnlinkThingP6AActor(actor);
}

// Logged but not started while recording, so no script can add calls of its own to the log.
void __wrap__Z20P_StartScriptsOfTypeiP6AActoriii(int type, AActor *activator, int arg0, int arg1, int arg2)
{
	RecordPlayCall("scripts of type " + std::to_string(type));
	if (!PlayRecorder.Recording)
		__real__Z20P_StartScriptsOfTypeiP6AActoriii(type, activator, arg0, arg1, arg2);
}

bool __wrap__Z15P_ActorFitsHereP6AActor(AActor *actor)
{
	if (!PlayRecorder.Recording)
		return __real__Z15P_ActorFitsHereP6AActor(actor);
	RecordPlayCall("fits here");
	return PlayRecorder.FitsAnswer;
}

bool __wrap__Z13P_AttemptMoveP6AActoriibb(AActor *actor, fixed_t x, fixed_t y, bool dropoff, bool onfloor)
{
	if (!PlayRecorder.Recording)
		return __real__Z13P_AttemptMoveP6AActoriibb(actor, x, y, dropoff, onfloor);
	// The shift drops the fraction and rounds down, so 1.5 units reads 1 and -1.5 reads -2. Two
	// moves less than a unit apart can give the same line.
	RecordPlayCall("attempt move " + std::to_string(x >> FRACBITS) + " " + std::to_string(y >> FRACBITS) +
	               (dropoff ? " dropoff" : "") + (onfloor ? " onfloor" : ""));
	// The optional separates an answer of false, which refuses the move, from no answer, which
	// lets the engine make it.
	if (PlayRecorder.MoveAnswer.has_value())
		return *PlayRecorder.MoveAnswer;
	return __real__Z13P_AttemptMoveP6AActoriibb(actor, x, y, dropoff, onfloor);
}

// The count and colour keep this line apart from the bare "particles" that P_UpdateParticles logs.
void __wrap__Z16P_SprayParticlesiiiijij(int32_t count, fixed_t x, fixed_t y, fixed_t z, angle_t angle,
                                         int32_t updown, uint32_t color)
{
	RecordPlayCall("particles " + std::to_string(count) + " colour " + std::to_string(color));
	__real__Z16P_SprayParticlesiiiijij(count, x, y, z, angle, updown, color);
}

void __wrap__Z20P_SprayPuffParticlesiiij12EPuffSurface(fixed_t x, fixed_t y, fixed_t z, angle_t angle,
                                                        EPuffSurface surface)
{
	RecordPlayCall("puff particles " + std::to_string(int(surface)));
	__real__Z20P_SprayPuffParticlesiiij12EPuffSurface(x, y, z, angle, surface);
}

// The volume is passed on but not logged, so a test cannot check it through the log.
void __wrap__Z8S_PlayIdP6AActoriifi(AActor *actor, int flags, int id, float volume, int attenuation)
{
	RecordPlayCall("sound " + std::to_string(flags) + " " + std::to_string(id) + " attenuation " +
	               std::to_string(attenuation));
	__real__Z8S_PlayIdP6AActoriifi(actor, flags, id, volume, attenuation);
}

void __wrap__Z17S_SoundAtPositioniiiiifi(fixed_t x, fixed_t y, fixed_t z, int flags, int id, float volume,
                                          int attenuation)
{
	RecordPlayCall("sound at point " + std::to_string(flags) + " " + std::to_string(id) + " attenuation " +
	               std::to_string(attenuation));
	__real__Z17S_SoundAtPositioniiiiifi(x, y, z, flags, id, volume, attenuation);
}

bool __wrap__Z20P_TriggerLineSpecialP5FLineP6AActori15ELineActivation(FLine *line, AActor *activator, int side,
                                                                     ELineActivation kind)
{
	if (!PlayRecorder.Recording)
		return __real__Z20P_TriggerLineSpecialP5FLineP6AActori15ELineActivation(line, activator, side, kind);
	// An activator may be null, and its class is read only when there is one.
	const char *by = activator != nullptr ? activator->FetchClass()->TypeName.GetText() : "nobody";
	RecordPlayCall("line special " + std::to_string(int(kind)) + " by " + by + " from side " + std::to_string(side));
	// Runs after the line is logged, so calls the callback makes are logged behind the special
	// that caused them.
	if (PlayRecorder.OnLineSpecial)
		PlayRecorder.OnLineSpecial(line, activator, side, int(kind));
	// The special itself is not run while recording, and the caller is told that nothing was set
	// off.
	return false;
}

void __wrap__Z23DECAL_SpawnImpactByNamePKciiiP5FSidej(const char *name, fixed_t x, fixed_t y, fixed_t z, FSide *side,
                                                      uint32_t colour)
{
	if (!PlayRecorder.Recording)
	{
		__real__Z23DECAL_SpawnImpactByNamePKciiiP5FSidej(name, x, y, z, side, colour);
		return;
	}
	// The name is copied into the record, so it outlives the caller's buffer; it must not be null
	// while recording. The decal is then still put on the wall by the engine.
	PlayRecorder.Decals.push_back({name, x, y, z, side, colour});
	__real__Z23DECAL_SpawnImpactByNamePKciiiP5FSidej(name, x, y, z, side, colour);
}
}
