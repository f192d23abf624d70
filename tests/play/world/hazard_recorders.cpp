// The recorders the linker puts in front of the sector code's calls. While
// recording, the calls are only logged: a test sees what would be hurt or
// ended without a level exit or a death running.
#include "tests/play/world/hazard_recorders.h"

#include <cstdint>

#include "core/name.h"

// Each wrapper stands in front of one game function and looks at HazardRecorder.Recording before
// anything else. When it is off, the call is forwarded with its arguments unchanged; when it is
// on, the real function is skipped and a line of text is appended to HazardRecorder.Calls. The
// shared list therefore shows damage, healing, splashes, exits, sounds and messages in the order
// they were requested.
class AActor;

FHazardRecorder HazardRecorder;

extern "C" {
// FNameRef travels by value, so its full definition from core/name.h is needed here, while AActor
// can stay a forward declaration.
void __real__Z15P_InflictDamageP6AActorS0_S0_i8FNameRefj(AActor *target, AActor *inflictor, AActor *source,
                                                    int32_t damage, FNameRef type, uint32_t flags);
bool __real__Z11P_AddHealthP6AActori(AActor *actor, int32_t amount);
void __real__Z19P_FloorImpactSplashP6AActor(AActor *actor);
void __real__Z12G_LeaveLevelib(int startPosition, bool keepFacing);
void __real__Z12S_LocalSoundiPKcfi(int flags, const char *name, float volume, int attenuation);
void __real__Z19C_ShowCenterMessagePKc(const char *text);

void __wrap__Z15P_InflictDamageP6AActorS0_S0_i8FNameRefj(AActor *target, AActor *inflictor, AActor *source,
                                                    int32_t damage, FNameRef type, uint32_t flags)
{
	if (!HazardRecorder.Recording)
		return __real__Z15P_InflictDamageP6AActorS0_S0_i8FNameRefj(target, inflictor, source, damage, type, flags);
	// Plain damage has no inflictor, no source and zero flags. Any one of them being set adds the
	// same suffix, which doesn't tell which it was.
	const bool bare = inflictor == nullptr && source == nullptr && flags == 0;
	HazardRecorder.Calls.push_back("damage " + std::to_string(damage) + " " + type.GetText() +
	                               (bare ? "" : " (with inflictor, source or flags)"));
}

bool __wrap__Z11P_AddHealthP6AActori(AActor *actor, int32_t amount)
{
	if (!HazardRecorder.Recording)
		return __real__Z11P_AddHealthP6AActori(actor, amount);
	HazardRecorder.Calls.push_back("heal " + std::to_string(amount));
	// While recording, the caller gets true for any amount, although no health has changed.
	return true;
}

void __wrap__Z19P_FloorImpactSplashP6AActor(AActor *actor)
{
	if (!HazardRecorder.Recording)
		return __real__Z19P_FloorImpactSplashP6AActor(actor);
	HazardRecorder.Calls.push_back("splash");
}

void __wrap__Z12G_LeaveLevelib(int startPosition, bool keepFacing)
{
	if (!HazardRecorder.Recording)
		return __real__Z12G_LeaveLevelib(startPosition, keepFacing);
	// Start position 3 gives "leave 3", or "leave 3 facing" when keepFacing is set.
	HazardRecorder.Calls.push_back("leave " + std::to_string(startPosition) + (keepFacing ? " facing" : ""));
}

void __wrap__Z12S_LocalSoundiPKcfi(int flags, const char *name, float volume, int attenuation)
{
	if (!HazardRecorder.Recording)
		return __real__Z12S_LocalSoundiPKcfi(flags, name, volume, attenuation);
	// std::to_string writes a float with six decimals, so a volume of 1 is logged as "1.000000"
	// and expected lines must spell it that way.
	HazardRecorder.Calls.push_back("sound " + std::string(name) + " " + std::to_string(flags) + " " +
	                               std::to_string(volume) + " " + std::to_string(attenuation));
}

void __wrap__Z19C_ShowCenterMessagePKc(const char *text)
{
	if (!HazardRecorder.Recording)
		return __real__Z19C_ShowCenterMessagePKc(text);
	// The text must not be null, as it is appended as a C string.
	HazardRecorder.Calls.push_back(std::string("message ") + text);
}
}
