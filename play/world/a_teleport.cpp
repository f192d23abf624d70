// The teleport markers and the flash. The markers draw nothing and stay
// out of the blockmap and the sectors' thing lists: only the teleport
// specials look for them, through the thinker lists and the TID hash.
#include "play/world/a_teleport.h"

#include "actordefs/defaults.h"
#include "actordefs/info.h"
#include "core/name.h"
#include "game/d_gameprofile.h"
#include "render/r_blendstyle.h"
#include "sound/s_sound.h"

DEFINE_OBJECT_CLASS(ATeleportFog)
DEFINE_OBJECT_CLASS(ATeleportDest)
DEFINE_OBJECT_CLASS(ATeleportDest2)
DEFINE_OBJECT_CLASS(ATeleportDest3)

namespace
{
constexpr int32_t AddStyleIndex = 7;
static_assert(RenderStyleTable[AddStyleIndex] == STYLE_Add);

// Each state of a sequence leads to the next; the last of each ends the
// fog.
#define FOG_STATE(sprite, frame, index) \
	NativeState(sprite, frame, ATeleportFog::FrameTics, nullptr, &FogStates[(index) + 1], true)
#define FOG_LAST(sprite, frame) NativeState(sprite, frame, ATeleportFog::FrameTics, nullptr, nullptr, true)

FActorState FogStates[ATeleportFog::NumFogStates] = {
	// The first game: A B A B C D E F G H I J.
	FOG_STATE("TFOG", 'A', 0), FOG_STATE("TFOG", 'B', 1), FOG_STATE("TFOG", 'A', 2), FOG_STATE("TFOG", 'B', 3),
	FOG_STATE("TFOG", 'C', 4), FOG_STATE("TFOG", 'D', 5), FOG_STATE("TFOG", 'E', 6), FOG_STATE("TFOG", 'F', 7),
	FOG_STATE("TFOG", 'G', 8), FOG_STATE("TFOG", 'H', 9), FOG_STATE("TFOG", 'I', 10), FOG_LAST("TFOG", 'J'),
	// The second and third games: A B C D E F G H G F E D C.
	FOG_STATE("TELE", 'A', 12), FOG_STATE("TELE", 'B', 13), FOG_STATE("TELE", 'C', 14), FOG_STATE("TELE", 'D', 15),
	FOG_STATE("TELE", 'E', 16), FOG_STATE("TELE", 'F', 17), FOG_STATE("TELE", 'G', 18), FOG_STATE("TELE", 'H', 19),
	FOG_STATE("TELE", 'G', 20), FOG_STATE("TELE", 'F', 21), FOG_STATE("TELE", 'E', 22), FOG_STATE("TELE", 'D', 23),
	FOG_LAST("TELE", 'C'),
	// The fourth game: A B C D E F E D C B.
	FOG_STATE("TFOG", 'A', 25), FOG_STATE("TFOG", 'B', 26), FOG_STATE("TFOG", 'C', 27), FOG_STATE("TFOG", 'D', 28),
	FOG_STATE("TFOG", 'E', 29), FOG_STATE("TFOG", 'F', 30), FOG_STATE("TFOG", 'E', 31), FOG_STATE("TFOG", 'D', 32),
	FOG_STATE("TFOG", 'C', 33), FOG_LAST("TFOG", 'B'),
};
#undef FOG_STATE
#undef FOG_LAST
static_assert(ATeleportFog::SEQ_SecondAndThird == 12 && ATeleportFog::SEQ_FourthGame == 25);

void SetFogDefaults()
{
	SetDefaultInt(DP_SpawnState, ATeleportFog::SEQ_FirstGame);
	SetDefaultInt(DP_Flags1, int32_t(AActor::MF_NOBLOCKMAP | AActor::MF_NOGRAVITY));
	SetDefaultInt(DP_Flags2, int32_t(AActor::MF2_NOTELEPORT));
	SetDefaultInt(DP_RenderStyle, AddStyleIndex);
}

void SetDestDefaults()
{
	SetDefaultInt(DP_Flags1, int32_t(AActor::MF_NOBLOCKMAP | AActor::MF_NOSECTOR));
	SetDefaultInt(DP_Flags3, int32_t(AActor::MF3_DONTSPLASH));
}

void SetDest2Defaults()
{
	SetDefaultInt(DP_FlagsSet1, int32_t(AActor::MF_NOGRAVITY));
}

void SetDest3Defaults()
{
	SetDefaultInt(DP_FlagsClear1, int32_t(AActor::MF_NOGRAVITY));
}

}  // namespace

FActorClassInfo ATeleportFogClassInfo = {&ATeleportFog::StaticClass, FogStates, nullptr, nullptr,
                                         ATeleportFog::NumFogStates, GAMEFILTER_Any, 0, -1, nullptr, nullptr,
                                         nullptr, SetFogDefaults};
FActorClassInfo ATeleportDestClassInfo = {&ATeleportDest::StaticClass, nullptr, nullptr, nullptr, 0,
                                          GAMEFILTER_Any, 0, ATeleportDest::EditorNumber, nullptr, nullptr,
                                          nullptr, SetDestDefaults};
FActorClassInfo ATeleportDest2ClassInfo = {&ATeleportDest2::StaticClass, nullptr, nullptr, nullptr, 0,
                                           GAMEFILTER_Any, 0, ATeleportDest2::EditorNumber, nullptr, nullptr,
                                           nullptr, SetDest2Defaults};
FActorClassInfo ATeleportDest3ClassInfo = {&ATeleportDest3::StaticClass, nullptr, nullptr, nullptr, 0,
                                           GAMEFILTER_Any, 0, ATeleportDest3::EditorNumber, nullptr, nullptr,
                                           nullptr, SetDest3Defaults};

namespace
{
FNativeActorClassInfo FogEntry(&ATeleportFogClassInfo);
FNativeActorClassInfo DestEntry(&ATeleportDestClassInfo);
FNativeActorClassInfo Dest2Entry(&ATeleportDest2ClassInfo);
FNativeActorClassInfo Dest3Entry(&ATeleportDest3ClassInfo);
}  // namespace

FActorState *P_TeleportFogSequence(uint32_t gameType)
{
	if (gameType == GAME_Tesk)
		return &FogStates[ATeleportFog::SEQ_FirstGame];
	if (gameType == GAME_Vendil)
		return &FogStates[ATeleportFog::SEQ_FourthGame];
	return &FogStates[ATeleportFog::SEQ_SecondAndThird];
}

DEFAULTS_ACCESS void P_ApplyTeleportFogForGame()
{
	FActorState *start = P_TeleportFogSequence(GameProfile.GameType);
	ATeleportFogClassInfo.ChangeLabelState(NAME_Spawn, start);
	auto *defaults = reinterpret_cast<AActor *>(ATeleportFog::StaticClass.Defaults);
	if (defaults != nullptr)
		defaults->spawnlabelstate = start;
}

namespace
{
FGameSetFunction FogSequenceEntry(P_ApplyTeleportFogForGame);
}  // namespace

void ATeleportFog::BeforeFirstTick()
{
	Super::BeforeFirstTick();
	S_PlayNamed(this, SoundChannel, "misc/teleport", 1.0f, ATTN_NORM);
}
