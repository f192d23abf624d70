// The actions that make an actor heard or seen without changing the world:
// sounds on the actor's channels, a centred message for the player who
// watches it, and a screen tint.
//
// Messages are shown as text, never as formats, and the font and centre
// message time they borrow are put back on every way out.
#include "actordefs/d_genericactions.h"

#include <algorithm>
#include <cmath>

#include "actordefs/d_actions.h"
#include "actordefs/d_expressions.h"
#include "console/c_cvars.h"
#include "console/c_print.h"
#include "core/name.h"
#include "game/g_gamestate.h"
#include "objects/a_flashfader.h"
#include "play/actors/actor.h"
#include "play/actors/p_inter.h"
#include "sound/s_sound.h"
#include "video/v_font.h"
#include "video/v_video.h"

EXTERN_CVAR(Float, con_midtime)

namespace
{
// The actor's sound channels, in the order of their names in the name table.
enum ESoundChannel : int
{
	CHANNEL_Auto = 0,
	CHANNEL_Weapon = 1,
	CHANNEL_Voice = 2,
	CHANNEL_Body = 4,
	CHANNEL_Last = 7,
};

// The attenuation arguments that choose something other than normal.
constexpr int32_t AttenuationArgNone = 1;
constexpr int32_t AttenuationArgSurround = 2;
constexpr int32_t AttenuationArgStatic = -1;

constexpr float FullVolume = 1.0f;
constexpr float ColorScale = 255.0f;

// The argument words of the running action, or null without a block.
const int32_t *ArgumentWords(int32_t count)
{
	const int32_t index = DEF_GetActionParamIndex(count);
	if (index < 0)
		return nullptr;
	return &ActionCallWords.ActionArgumentWords[unsigned(index)];
}

// The channel a channel name names, or -1 for any other name.
int ChannelOfName(int32_t name)
{
	const int32_t channel = name - NAME_Auto;
	if (channel < CHANNEL_Auto || channel > CHANNEL_Last)
		return -1;
	return channel;
}

int AttenuationOfArgument(int32_t argument)
{
	switch (argument)
	{
	case AttenuationArgNone:
		return ATTN_NONE;
	case AttenuationArgSurround:
		return ATTN_SURROUND;
	case AttenuationArgStatic:
		return ATTN_STATIC;
	default:
		return ATTN_NORM;
	}
}

const char *NameText(int32_t name)
{
	if (name < 0 || name >= NameTable.Count())
		return "";
	return NameTable.TextAt(name);
}

void PlayOnChannel(AActor *actor, int channel)
{
	const int32_t *words = ArgumentWords(1);
	if (words == nullptr)
		return;
	S_PlayId(actor, channel, words[0], FullVolume, ATTN_NORM);
}

bool WatchedByConsolePlayer(const AActor *actor)
{
	const int player = Game.ConsolePlayerNumber;
	if (P_IsPlayerViewActor(actor, player))
		return true;
	return actor->target != nullptr && P_IsPlayerViewActor(actor->target, player);
}

// Puts the screen's font and the centre message time back when it goes.
class FMessageLookScope
{
public:
	FMessageLookScope()
	    : Font(ScreenFrameBuffer != nullptr ? ScreenFrameBuffer->Font : nullptr), MidTime(*con_midtime)
	{
	}
	~FMessageLookScope()
	{
		if (ScreenFrameBuffer != nullptr)
			ScreenFrameBuffer->SetFont(Font);
		con_midtime = MidTime;
	}
	FMessageLookScope(const FMessageLookScope &) = delete;
	FMessageLookScope &operator=(const FMessageLookScope &) = delete;

private:
	FFont *const Font;
	const float MidTime;
};

// "none" tints black; a colour word keeps its colour in the low 24 bits.
int32_t BlendColor(int32_t word)
{
	return word == ColorNone ? 0 : word;
}

FFadeBlend BlendOf(int32_t color, float alpha)
{
	return {float((color >> 16) & 0xFF) / ColorScale, float((color >> 8) & 0xFF) / ColorScale,
	        float(color & 0xFF) / ColorScale, alpha};
}

// Above 1 it is 1, below 0 (and NaN) it is 0.
float BlendAlpha(double alpha)
{
	if (std::isnan(alpha))
		return 0.0f;
	return float(std::clamp(alpha, 0.0, 1.0));
}
}  // namespace

void A_PlaySound(AActor *actor)
{
	PlayOnChannel(actor, CHANNEL_Body);
}

void A_PlayWeaponSound(AActor *actor)
{
	PlayOnChannel(actor, CHANNEL_Weapon);
}

void A_StopSound(AActor *actor)
{
	S_HaltActorSound(actor, CHANNEL_Voice);
}

void A_StopSoundEx(AActor *actor)
{
	const int32_t *words = ArgumentWords(1);
	if (words == nullptr)
		return;
	// Stopping the automatic channel would stop whatever sound came first.
	const int channel = ChannelOfName(words[0]);
	if (channel <= CHANNEL_Auto)
		return;
	S_HaltActorSound(actor, channel);
}

void A_PlaySoundEx(AActor *actor)
{
	const int32_t *words = ArgumentWords(4);
	if (words == nullptr)
		return;
	const int32_t sound = words[0];
	const int channel = std::max(ChannelOfName(words[1]), int(CHANNEL_Auto));
	const bool looping = words[2] != 0;
	const int attenuation = AttenuationOfArgument(DEF_EvaluateExpressionInt(words[3], actor));
	if (!looping)
	{
		S_PlayId(actor, channel, sound, FullVolume, attenuation);
		return;
	}
	// Started again every tic, a looping sound keeps playing from where it is.
	if (S_IsActorPlayingSound(actor, channel, sound))
		return;
	S_LoopedSoundID(actor, channel, sound, FullVolume, attenuation);
}

void A_Print(AActor *actor)
{
	const int32_t *words = ArgumentWords(3);
	if (words == nullptr || !WatchedByConsolePlayer(actor))
		return;
	const double seconds = DEF_EvaluateExpressionFloat(words[1], actor);
	FMessageLookScope look;
	if (words[2] != NAME_None && ScreenFrameBuffer != nullptr)
	{
		if (FFont *font = V_FindFont(NameText(words[2])))
			ScreenFrameBuffer->SetFont(font);
	}
	if (seconds > 0)
		con_midtime = float(seconds);
	C_ShowCenterMessage(NameText(words[0]));
}

void A_SetBlend(AActor *actor)
{
	const int32_t *words = ArgumentWords(4);
	if (words == nullptr)
		return;
	const int32_t first = BlendColor(words[0]);
	const float alpha = BlendAlpha(DEF_EvaluateExpressionFloat(words[1], actor));
	const int32_t tics = DEF_EvaluateExpressionInt(words[2], actor);
	const int32_t second = (words[3] & ColorGivenBit) != 0 ? BlendColor(words[3]) : first;
	new DFlashFader(BlendOf(first, alpha), BlendOf(second, 0.0f), tics, actor);
}
