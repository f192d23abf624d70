// Monster voices: a see sound when a target is found, an active sound now
// and then, and a howl when hurt. Each keeps to its own channel so that one
// never cuts another short.
#include "play/actors/p_actorsounds.h"

#include "actordefs/classmeta.h"
#include "core/objectclass.h"
#include "maps/r_defs.h"
#include "play/actors/actor.h"
#include "sound/s_sound.h"

namespace
{
constexpr int BodyChannel = 1;   // a see sound played for a sound source
constexpr int VoiceChannel = 2;  // see and active sounds
constexpr int HowlChannel = 4;
constexpr int AnySound = -1;
}  // namespace

void P_PlaySeeSoundAt(AActor *actor, AActor *source)
{
	if (actor->seesound == 0)
		return;
	if ((actor->flagword1 & AActor::MF_SPAWNSOUNDSOURCE) == 0)
	{
		S_PlayId(actor, VoiceChannel, actor->seesound, 1.0f, ATTN_NORM);
		return;
	}
	if (source != nullptr)
	{
		S_PlayId(source, BodyChannel, actor->seesound, 1.0f, ATTN_NORM);
		return;
	}
	if (actor->cursector != nullptr && (actor->cursector->MoreFlags & SECF_SilentOrigin) != 0)
		return;
	S_SoundAtPosition(actor->X, actor->Y, actor->Z, BodyChannel, actor->seesound, 1.0f, ATTN_NORM);
}

void P_PlayActiveSound(AActor *actor)
{
	if (actor->activesound == 0 || S_IsActorPlayingSound(actor, VoiceChannel, AnySound))
		return;
	const int attenuation = (actor->flagword3 & AActor::MF3_FULLVOLACTIVE) != 0 ? ATTN_NONE : ATTN_IDLE;
	S_PlayId(actor, VoiceChannel, actor->activesound, 1.0f, attenuation);
}

void P_PlayHowlSound(AActor *actor)
{
	const int howl = actor->FetchClass()->Meta.GetInt(ACMETA_HowlSound, 0);
	if (howl == 0 || S_IsActorPlayingSound(actor, HowlChannel, howl))
		return;
	S_PlayId(actor, HowlChannel, howl, 1.0f, ATTN_NORM);
}
