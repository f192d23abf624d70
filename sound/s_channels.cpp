// The sound core: sounds started at actors, origins and points become voices
// of the sound renderer, one channel record each; every frame the records
// follow their sources, and volume, separation and priority are worked out
// again from the listener.
//
// Ids and handles come from data (actor fields, patches), so both are
// checked here: an id outside the table plays and matches nothing, and link
// chains are followed a bounded number of steps, since definitions can make
// cycles.
#include "sound/s_channels.h"

#include <algorithm>
#include <cstdlib>

#include "console/c_cvars.h"
#include "console/c_dispatch.h"
#include "core/m_exitlist.h"
#include "core/m_print.h"
#include "core/m_random.h"
#include "core/w_lump.h"
#include "core/w_wad.h"
#include "game/d_gameflags.h"
#include "game/g_game.h"
#include "maps/r_defs.h"
#include "play/actors/actor.h"
#include "play/actors/p_player.h"
#include "render/r_main.h"
#include "render/r_tables.h"
#include "sound/music/i_music.h"
#include "sound/music/i_soundrenderer.h"
#include "sound/s_sndinfo.h"
#include "sound/s_sndseq.h"
#include "sound/s_sound.h"
#include "sound/s_soundtable.h"

// Requests to play a sound funnel into S_PlaySoundCore, which checks the range, resolves the id to
// a playable entry, picks a channel record and starts a renderer voice for it. The records, the
// distance curve and the rotation index live in this one shared state, so S_Init must fill it
// before a sound can find a channel. S_RefreshChannels then frees records whose voice has ended
// and updates the positional ones. An actor about to go away must pass through
// S_ReleaseActorSounds first, because records keep pointing at it. Halts and queries scan the same
// records.
FSoundChannelState SoundChannels;

// Read in S_Init, so a new value does not resize the channel table until that runs again.
CVAR(Int, snd_channels, 12, CVF_Saved | CVF_Global)
CVAR(Bool, snd_surround, true, CVF_Saved | CVF_Global)
CVAR(Bool, snd_matrix, false, CVF_Saved | CVF_Global)
CVAR(Bool, snd_flipstereo, false, CVF_Saved | CVF_Global)

namespace
{
constexpr uint32_t CompatSoundSlots = 32;
constexpr uint32_t CompatSilentPickup = 8;
// Both negative values are markers handed to the renderer in place of a real separation, which
// runs from 0 to 255 with 128 in the middle.
constexpr int NoSeparation = -2;
constexpr int SurroundSeparation = -1;
constexpr int CentreSeparation = 128;
constexpr int UnitPitch = 128;

FRandomStream PitchRandom;

// While this is on, S_PlaySoundCore files each sound under channel number 1, so a source has one
// voice at a time and halts and queries must ignore the channel number they are given.
bool CompatSoundSlotsOn()
{
	return (EffectiveCompatFlags & CompatSoundSlots) != 0;
}

// The listener is whatever the console player is viewing through, which need not be the player's
// own body. It can be null, and callers test for that.
AActor *ListenerCamera()
{
	return G_Players[Game.ConsolePlayerNumber].viewTarget;
}

// |dx| + |dy| - min / 2 over 16.16 differences, in 64 bits: far sounds
// would overflow 32.
int64_t ApproxDistance(fixed_t x1, fixed_t y1, fixed_t x2, fixed_t y2)
{
	const int64_t dx = std::llabs(int64_t(x1) - x2);
	const int64_t dy = std::llabs(int64_t(y1) - y2);
	// For example, offsets of 300 and 400 units give 300 + 400 - 150 = 550, where the true
	// distance is 500.
	return dx + dy - (std::min(dx, dy) >> 1);
}

// The curve's length is cut into ten steps and each step takes one base priority off. With a curve
// of 1200 entries a step is 120, so a base of 50 scores 500 at distance 0 and (10 - 3) * 50 = 350
// at distance 360.
int ScaledPriority(int basePriority, int distance)
{
	// A SNDCURVE of fewer than 10 bytes would divide by zero.
	const int divisor = std::max(1, SoundChannels.CurveLength() / 10);
	return (10 - distance / divisor) * basePriority;
}

// The sine of the source's angle relative to the listener's facing swings the result about 96
// either side of 128, so roughly 32 to 224. A caller that passes attenuation lets a source behind
// the listener become a surround sound for good; RefreshRecord passes null, so there only the
// separation of that update changes.
int SeparationTo(AActor *listener, fixed_t x, fixed_t y, float *attenuation)
{
	const angle_t direction = R_VectorAngle(listener->X, listener->Y, x, y);
	const angle_t facing = listener->Angle;
	const angle_t relative = direction > facing ? direction - facing : direction - facing - 1;
	const int index = int(relative >> AngleToFineShift);
	int separation = CentreSeparation - ((96 * FineSineTable[index]) >> 16);
	if (snd_flipstereo)
		separation = 255 - separation;
	// Reading a quarter turn further along the sine table gives the cosine, which is negative when
	// the source is behind. The table must therefore extend a quarter turn past the full circle.
	if (snd_matrix && CentreSeparation - ((96 * FineSineTable[index + FineAngles / 4]) >> 16) > CentreSeparation)
	{
		separation = SurroundSeparation;
		if (attenuation != nullptr)
			*attenuation = -1.0f;
	}
	return separation;
}

// The 64-bit parameter takes both signed ids from actors and unsigned table ids without wrapping,
// so a negative id fails the range test. Id 0 means no sound.
FSoundInfo *EntryOf(int64_t id)
{
	if (id < 1 || id >= int64_t(SoundTable.Count()))
		return nullptr;
	return SoundTable.Record(uint32_t(id));
}

// Follows player-sound, random and alias links to the entry that plays; 0
// for a bad id or a chain that does not end. anyMember: a random list was
// met (queries then match any sound).
uint32_t ResolveSound(uint32_t id, AActor *actor, bool *anyMember)
{
	for (int step = 0; step <= MaxSoundLinkSteps; ++step)
	{
		FSoundInfo *entry = EntryOf(id);
		if (entry == nullptr)
			return 0;
		if (!entry->HasLink())
			return id;
		if (entry->IsPlayerSound())
			id = S_ResolveActorPlayerSound(actor, id);
		else if (entry->IsRandom())
		{
			// The member drawn here is a fresh random choice, so a query cannot compare it with
			// the one that is already playing.
			if (anyMember != nullptr)
				*anyMember = true;
			id = S_ChooseRandomMember(id);
		}
		else
			id = entry->Link;
	}
	C_DebugPrint("Sound %s links too deep\n", SoundTable.Records[id].Name.GetChars());
	return 0;
}

// Stops the voice and clears what ties the record to its source. Without a renderer the record is
// still cleared. SourceActor is left as it was, which is why S_ReleaseActorSounds also looks at
// idle records.
void StopRecord(FSoundChannel &channel)
{
	if (SoundRenderer *renderer = I_SoundRenderer())
		renderer->StopVoice(channel.Handle);
	channel.FollowActor = nullptr;
	channel.Origin = nullptr;
	channel.Sound = nullptr;
	channel.Handle = 0;
	channel.SoundId = -1;
}

int FirstFree()
{
	for (size_t k = 0; k < SoundChannels.Channels.size(); ++k)
		if (!SoundChannels.Channels[k].IsBusy())
			return int(k);
	return -1;
}

int LastFree()
{
	// The index is tested before it is decremented, so the unsigned counter ends cleanly at 0 and
	// an empty table skips the loop.
	for (size_t k = SoundChannels.Channels.size(); k-- > 0;)
		if (!SoundChannels.Channels[k].IsBusy())
			return int(k);
	return -1;
}

// Takes a channel from a sound of strictly lower priority, so equal sounds do not push each other
// out. The starting point moves on by one per call, which spreads the losses over the table. A
// result of -1 means the new sound is dropped.
int Rotate(int priority)
{
	const int count = int(SoundChannels.Channels.size());
	if (count == 0)
		return -1;
	SoundChannels.RotationIndex = (SoundChannels.RotationIndex + 1) % count;
	for (int k = 0; k < count; ++k)
	{
		const int index = (SoundChannels.RotationIndex + k) % count;
		FSoundChannel &channel = SoundChannels.Channels[size_t(index)];
		if (channel.Priority < priority)
		{
			StopRecord(channel);
			return index;
		}
	}
	return -1;
}

struct FStartRequest
{
	const void *Key;  // the position followed; null for none or fixed
	fixed_t X, Y, Z;
	const FSoundInfo *Entry;
	// The id after links are followed. The near limit compares this one, so different names that
	// lead to the same entry count together.
	int ResolvedId;
	int Priority;
	// ChooseAutomatic replaces a 0 here with the number it picked, so the record must be filled
	// from the request after the channel is chosen.
	int ChannelNumber;
};

// False when the near limit refuses the sound.
bool PassNearLimit(const FStartRequest &request)
{
	const int limit = request.Entry->NearLimit;
	if (limit == 0)
		return true;
	const bool singular = (request.Entry->Flags2 & SNDF2_Singular) != 0;
	int count = 0;
	FSoundChannel *weakest = nullptr;
	for (FSoundChannel &channel : SoundChannels.Channels)
	{
		if (!channel.IsBusy() || channel.SoundId != request.ResolvedId)
			continue;
		// A singular sound is refused if a copy is playing at any distance; the range test below
		// applies to the others.
		if (singular)
			return false;
		fixed_t x, y, z;
		channel.Where(x, y, z);
		if (ApproxDistance(x, y, request.X, request.Y) >= int64_t(NearLimitRange) << 16)
			continue;
		++count;
		// Only copies weaker than the new sound may give way. With a limit of 2, copies in range
		// at priorities 400 and 300 and a request at 350, the one at 300 is stopped and the
		// request passes; a request at 300 would be refused.
		if (channel.Priority < request.Priority && (weakest == nullptr || channel.Priority < weakest->Priority))
			weakest = &channel;
	}
	if (count < limit)
		return true;
	if (weakest == nullptr)
		return false;
	StopRecord(*weakest);
	return true;
}

// Gives the sound a number its source is not using, from 7 down, so that it does not cut off the
// source's other sounds. If all eight are taken the sound is refused. The record comes from the
// far end of the table, while numbered sounds fill it from the front.
int ChooseAutomatic(FStartRequest &request)
{
	bool used[8] = {};
	for (const FSoundChannel &channel : SoundChannels.Channels)
		if (channel.IsBusy() && channel.PositionKey() == request.Key)
			used[channel.ChannelNumber & SNDF_CHANNEL_MASK] = true;
	int number = -1;
	for (int k = 7; k >= 0 && number < 0; --k)
		if (!used[k])
			number = k;
	if (number < 0)
		return -1;
	request.ChannelNumber = number;
	const int index = LastFree();
	return index >= 0 ? index : Rotate(request.Priority);
}

int ChooseChannel(FStartRequest &request)
{
	// A sound without a key follows nothing, so it skips the near limit and replaces nothing from
	// the same source; it needs just a free or weaker record.
	if (request.Key != nullptr)
	{
		if (!PassNearLimit(request))
			return -1;
		if (request.ChannelNumber == 0)
			return ChooseAutomatic(request);
		for (size_t k = 0; k < SoundChannels.Channels.size(); ++k)
		{
			FSoundChannel &channel = SoundChannels.Channels[k];
			if (channel.IsBusy() && channel.PositionKey() == request.Key &&
				channel.ChannelNumber == request.ChannelNumber)
			{
				// One source has one voice per channel number. The old sound is cut whatever its
				// priority, and its slot is reused.
				StopRecord(channel);
				return int(k);
			}
		}
	}
	const int index = FirstFree();
	return index >= 0 ? index : Rotate(request.Priority);
}

// Sounds without distance get 200, above the highest positional sum of 100 + 50 + 30 = 180, so at
// full scale they score 2000 against 1800 and positional sounds cannot displace them.
int BasePriorityOf(float attenuation, int channelNumber, int distance)
{
	if (attenuation <= 0)
		return 200;
	static const int ByChannel[8] = {50, 100, 75, 25, 50, 50, 50, 50};
	int priority = ByChannel[channelNumber & SNDF_CHANNEL_MASK];
	if (attenuation == 1.0f)
		priority += 50;
	if (distance == 0)
		priority += 30;
	return priority;
}

float AttenuationOf(int code)
{
	switch (code)
	{
	case ATTN_NONE:
		return 0.0f;
	case ATTN_STATIC:
		return 3.0f;
	case ATTN_SURROUND:
		return -1.0f;
	default:
		return 1.0f;
	}
}

bool InSilentSector(const AActor *actor)
{
	return actor != nullptr && actor->cursector != nullptr && (actor->cursector->MoreFlags & SECF_SilentOrigin) != 0;
}

int CurveAt(int distance)
{
	if (SoundChannels.Curve.empty())
		return 255;
	return SoundChannels.Curve[size_t(std::clamp(distance, 0, SoundChannels.CurveLength() - 1))];
}

// Turns 16.16 map units into floats, where 65536 becomes 1.0, and puts the height second, since
// the renderer's vectors take it there.
FSoundVector MapVector(fixed_t x, fixed_t y, fixed_t z)
{
	return {float(x) / 65536.0f, float(z) / 65536.0f, float(y) / 65536.0f};
}
}  // namespace

// Origin is read through the caller's pointer on each call, so that memory must stay valid while
// the record uses it.
void FSoundChannel::Where(fixed_t &x, fixed_t &y, fixed_t &z) const
{
	if (FollowActor != nullptr)
	{
		x = FollowActor->X;
		y = FollowActor->Y;
		z = FollowActor->Z;
		return;
	}
	const fixed_t *at = Origin != nullptr ? Origin : OwnCopy;
	x = at[0];
	y = at[1];
	z = at[2];
}

// The cheap refusals come first: an inaudible sound returns before links are resolved, a sample is
// loaded or a channel is taken. Once ChooseChannel has succeeded an older voice may already be
// stopped, so no later step backs out.
void S_PlaySoundCore(const fixed_t *position, AActor *actor, int flags, int id, float volume, float attenuation,
	bool looping)
{
	SoundRenderer *renderer = I_SoundRenderer();
	if (id < 1 || volume <= 0 || renderer == nullptr || EntryOf(id) == nullptr)
		return;
	// The actor's own position is followed through the actor itself.
	const bool followsActor = actor != nullptr && position == &actor->X;
	fixed_t x = 0, y = 0, z = 0;
	if (followsActor)
	{
		x = actor->X;
		y = actor->Y;
		z = actor->Z;
	}
	else if (position != nullptr)
	{
		x = position[0];
		y = position[1];
		z = position[2];
	}
	else if (attenuation > 0)
		attenuation = 0;
	// The key decides which sounds share a source. A fixed position has none, so the record keeps
	// its own copy of the coordinates.
	const void *key = followsActor ? static_cast<const void *>(actor) : static_cast<const void *>(position);
	if (flags & SNDF_FIXED_POSITION)
		key = nullptr;

	int channelNumber = 1;
	if (!CompatSoundSlotsOn())
	{
		if ((flags & SNDF_PICKUP) && (EffectiveCompatFlags & CompatSilentPickup) && actor != nullptr &&
			actor != ListenerCamera())
			return;
		channelNumber = flags & SNDF_CHANNEL_MASK;
	}

	AActor *listener = ListenerCamera();
	int distance = 0;
	int separation = NoSeparation;
	bool separationPending = false;
	if (attenuation < 0)
		separation = snd_surround ? SurroundSeparation : NoSeparation;
	else if (attenuation > 0)
	{
		// Attenuation stretches the distance before the curve is read: a static sound with 3.0 at
		// 100 units counts as 300.
		if (listener != nullptr)
			distance = int(attenuation * float(ApproxDistance(listener->X, listener->Y, x, y)) / 65536.0f);
		if (distance >= SoundChannels.CurveLength())
			return;
		distance = std::max(distance, 0);
		separationPending = true;
	}

	uint32_t resolved = ResolveSound(uint32_t(id), actor, nullptr);
	FSoundInfo *entry = EntryOf(resolved);
	if (entry == nullptr)
		return;
	if (entry->Sample == nullptr)
	{
		renderer->LoadSample(*entry);
		// Loading may have turned the entry into a link.
		if (entry->HasLink())
		{
			resolved = ResolveSound(resolved, actor, nullptr);
			entry = EntryOf(resolved);
			if (entry == nullptr)
				return;
		}
	}
	if (entry->Lump == SoundChannels.EmptyLump)
		return;

	// Worked out before SeparationTo can change the attenuation to surround, so a sound behind the
	// listener keeps the priority of a positional one.
	const int basePriority = BasePriorityOf(attenuation, channelNumber, distance);
	FStartRequest request{key, x, y, z, entry, int(resolved), ScaledPriority(basePriority, distance), channelNumber};
	const int index = ChooseChannel(request);
	if (index < 0)
		return;
	FSoundChannel &channel = SoundChannels.Channels[size_t(index)];

	if (separationPending)
	{
		if (listener == nullptr)
			separation = NoSeparation;
		else if (distance == 0)
			separation = CentreSeparation;
		else
			separation = SeparationTo(listener, x, y, &attenuation);
	}
	channel.Pitch = UnitPitch;
	if (entry->PitchMask != 0)
		channel.Pitch = UnitPitch + PitchRandom.SignedSpreadMask(entry->PitchMask);
	volume = std::min(volume, 1.0f);

	const bool pausable = (flags & SNDF_UNPAUSABLE) == 0;
	// Tested after the separation step, because a sound that step turned into surround must take
	// the plain path below.
	if (renderer->PositionsVoices && attenuation > 0)
	{
		const fixed_t height = (flags & SNDF_LISTENER_HEIGHT) && listener != nullptr ? listener->Z : z;
		channel.Handle = renderer->PlayVoiceAt(*entry, volume, channel.Pitch, index, looping, MapVector(x, y, height),
			FSoundVector{}, pausable);
		channel.Positioned = true;
		channel.ListenerHeight = (flags & SNDF_LISTENER_HEIGHT) != 0;
	}
	else
	{
		// The curve's value is scaled by the sound's own volume: 127 at half volume gives 63.
		channel.Handle = renderer->PlayVoice(*entry, int(float(CurveAt(distance)) * volume), separation, channel.Pitch,
			index, looping, pausable);
		channel.Positioned = false;
		channel.ListenerHeight = true;
	}

	channel.SourceActor = actor;
	channel.SoundId = int(resolved);
	// The id as asked for is kept beside the resolved one, so S_OriginHasSound and S_ActorHasSound
	// can match a random or alias sound by the number its caller knows.
	channel.RequestedId = id;
	channel.BasePriority = basePriority;
	channel.Priority = request.Priority;
	channel.ChannelNumber = request.ChannelNumber;
	channel.OwnCopy[0] = x;
	channel.OwnCopy[1] = y;
	channel.OwnCopy[2] = z;
	channel.FollowActor = key == actor && actor != nullptr ? actor : nullptr;
	// OwnCopy lies inside the record itself, so a busy record must not be copied or moved: the
	// copy's Origin would still point into the old one.
	channel.Origin = channel.FollowActor != nullptr ? nullptr : (key != nullptr ? position : channel.OwnCopy);
	channel.Sound = entry;
	channel.Attenuation = attenuation;
	channel.Volume = volume;
	channel.Looping = looping;
}

// A null actor is allowed here and falls back to the origin; if that is null too, the sound plays
// without a position. S_PlayId and S_LoopedSoundID instead play nothing for a null actor.
void S_PlayNamedCore(AActor *actor, const fixed_t *origin, int flags, const char *name, float volume,
	float attenuation, bool looping)
{
	if (name == nullptr || InSilentSector(actor))
		return;
	const uint32_t id = S_SoundIdOf(name);
	if (id == 0)
	{
		C_DebugPrint("Unknown sound %s\n", name);
		return;
	}
	S_PlaySoundCore(actor != nullptr ? &actor->X : origin, actor, flags, int(id), volume, attenuation, looping);
}

void S_PlayNamed(AActor *actor, int flags, const char *name, float volume, int attenuation)
{
	S_PlayNamedCore(actor, nullptr, flags, name, volume, AttenuationOf(attenuation), false);
}

void S_PlayNamedLooping(AActor *actor, int flags, const char *name, float volume, int attenuation)
{
	S_PlayNamedCore(actor, nullptr, flags, name, volume, AttenuationOf(attenuation), true);
}

void S_LocalSound(int flags, const char *name, float volume, int attenuation)
{
	S_PlayNamedCore(nullptr, nullptr, flags, name, volume, AttenuationOf(attenuation), false);
}

void S_NamedSoundAtOrigin(const fixed_t *origin, int flags, const char *name, float volume, int attenuation)
{
	S_PlayNamedCore(nullptr, origin, flags, name, volume, AttenuationOf(attenuation), false);
}

void S_NamedSoundAtPoint(fixed_t x, fixed_t y, int flags, const char *name, float volume, int attenuation)
{
	// The array is gone when this function returns, so SNDF_FIXED_POSITION is required: it makes
	// the record use its own copy instead of keeping this pointer. The height of 0 is a filler, as
	// the listener's height replaces it.
	const fixed_t point[3] = {x, y, 0};
	S_PlayNamedCore(nullptr, point, flags | SNDF_LISTENER_HEIGHT | SNDF_FIXED_POSITION, name, volume,
		AttenuationOf(attenuation), false);
}

void S_PlayId(AActor *actor, int flags, int id, float volume, int attenuation)
{
	if (actor == nullptr || InSilentSector(actor))
		return;
	S_PlaySoundCore(&actor->X, actor, flags, id, volume, AttenuationOf(attenuation), false);
}

void S_LoopedSoundID(AActor *actor, int flags, int id, float volume, int attenuation)
{
	if (actor == nullptr || InSilentSector(actor))
		return;
	S_PlaySoundCore(&actor->X, actor, flags, id, volume, AttenuationOf(attenuation), true);
}

void S_LocalSoundID(int flags, int id, float volume, int attenuation)
{
	S_PlaySoundCore(nullptr, nullptr, flags, id, volume, AttenuationOf(attenuation), false);
}

// The pointer is kept and read on later refreshes, so the origin must outlive the sound. For a
// temporary point use S_SoundAtPosition.
void S_SoundAtOrigin(const fixed_t *origin, int flags, int id, float volume, int attenuation)
{
	S_PlaySoundCore(origin, nullptr, flags, id, volume, AttenuationOf(attenuation), false);
}

void S_LoopedSoundAtOrigin(const fixed_t *origin, int flags, int id, float volume, int attenuation)
{
	S_PlaySoundCore(origin, nullptr, flags, id, volume, AttenuationOf(attenuation), true);
}

void S_SoundAtPosition(fixed_t x, fixed_t y, fixed_t z, int flags, int id, float volume, int attenuation)
{
	// As this array is local, the fixed-position flag must stay, or the record would point at dead
	// stack memory.
	const fixed_t point[3] = {x, y, z};
	S_PlaySoundCore(point, nullptr, flags | SNDF_FIXED_POSITION, id, volume, AttenuationOf(attenuation), false);
}

void S_HaltActorSound(AActor *actor, int channel)
{
	const bool anyChannel = CompatSoundSlotsOn();
	for (FSoundChannel &record : SoundChannels.Channels)
		if (record.IsBusy() && record.FollowActor == actor && (anyChannel || record.ChannelNumber == channel))
			StopRecord(record);
}

void S_HaltOriginSound(const fixed_t *origin, int channel)
{
	const bool anyChannel = CompatSoundSlotsOn();
	for (FSoundChannel &record : SoundChannels.Channels)
	{
		if (!record.IsBusy() || !(anyChannel || record.ChannelNumber == channel))
			continue;
		// A null origin selects the sounds that follow nothing: local ones, fixed points and those
		// left behind by a released actor.
		const bool followsNothing = record.FollowActor == nullptr && (record.Origin == nullptr || record.Origin == record.OwnCopy);
		if (origin == nullptr ? followsNothing : (record.FollowActor == nullptr && record.Origin == origin))
			StopRecord(record);
	}
}

void S_HaltAllChannels()
{
	// Sequences end before the records are scanned, so a voice started while they end is stopped
	// as well.
	SN_HaltAllSequences();
	for (FSoundChannel &record : SoundChannels.Channels)
		if (record.IsBusy())
			StopRecord(record);
}

bool S_IsActorPlayingSound(AActor *actor, int channel, int id)
{
	if (CompatSoundSlotsOn())
		channel = 0;
	// An id of -1 asks whether the actor is playing anything. A random sound sets the same flag
	// during resolving, and then even a member that resolves to nothing does not end the query.
	bool any = id == -1;
	uint32_t resolved = 0;
	if (!any)
	{
		resolved = ResolveSound(uint32_t(std::max(id, 0)), actor, &any);
		if (resolved == 0 && !any)
			return false;
	}
	for (const FSoundChannel &record : SoundChannels.Channels)
	{
		if (!record.IsBusy() || record.FollowActor != actor || actor == nullptr)
			continue;
		if (channel != 0 && record.ChannelNumber != channel)
			continue;
		return any || record.SoundId == int(resolved);
	}
	return false;
}

bool S_OriginHasSound(const fixed_t *origin, int requestedId)
{
	for (const FSoundChannel &record : SoundChannels.Channels)
		if (record.IsBusy() && record.FollowActor == nullptr && record.Origin == origin &&
			record.RequestedId == requestedId)
			return true;
	return false;
}

bool S_ActorHasSound(AActor *actor, int requestedId)
{
	for (const FSoundChannel &record : SoundChannels.Channels)
		if (record.IsBusy() && actor != nullptr && record.FollowActor == actor && record.RequestedId == requestedId)
			return true;
	return false;
}

void S_ReleaseActorSounds(AActor *actor)
{
	S_ReleaseActorSounds(actor, nullptr);
}

// With a successor, the actor's voices carry on from the new actor. Without one, looping voices
// stop, since nothing would be left to halt them by actor, and the others play out at the actor's
// last position.
void S_ReleaseActorSounds(AActor *actor, AActor *successor)
{
	if (actor == nullptr)
		return;
	for (FSoundChannel &record : SoundChannels.Channels)
	{
		// The source pointer must not outlive the actor either.
		if (record.SourceActor == actor)
			record.SourceActor = successor;
		if (!record.IsBusy() || record.FollowActor != actor)
			continue;
		// Copied while the actor can still be read; Where falls back on this copy once FollowActor
		// is null.
		record.OwnCopy[0] = actor->X;
		record.OwnCopy[1] = actor->Y;
		record.OwnCopy[2] = actor->Z;
		if (successor != nullptr)
		{
			record.FollowActor = successor;
			continue;
		}
		if (record.Looping)
		{
			StopRecord(record);
			continue;
		}
		record.FollowActor = nullptr;
		record.Origin = record.OwnCopy;
	}
}

namespace
{
void RefreshRecord(SoundRenderer *renderer, FSoundChannel &record, AActor *listener)
{
	if (!renderer->IsVoiceActive(record.Handle))
	{
		StopRecord(record);
		return;
	}
	// Surround and full-volume sounds do not depend on distance, so they keep the volume and
	// priority they started with.
	if (record.SoundId < 0 || record.Attenuation <= 0)
		return;
	// The listener's own sounds stay centred and at their nearest volume, so the plain mixer needs
	// no update for them.
	if (!renderer->PositionsVoices && listener != nullptr && record.FollowActor == listener)
		return;
	fixed_t x, y, z;
	record.Where(x, y, z);
	int distance = 0;
	if (listener != nullptr)
		distance = int(record.Attenuation / 65536.0f * float(ApproxDistance(listener->X, listener->Y, x, y)));
	if (distance >= SoundChannels.CurveLength())
	{
		// A sound that moves out of range is ended rather than muted, looping or not, which frees
		// its channel; coming back into range does not restart it here.
		StopRecord(record);
		return;
	}
	distance = std::max(distance, 0);
	if (record.Positioned)
	{
		const fixed_t height = record.ListenerHeight && listener != nullptr ? listener->Z : z;
		renderer->MoveVoice(record.Handle, MapVector(x, y, height), FSoundVector{});
	}
	else
	{
		const int volume = int(float(CurveAt(distance)) * record.Volume);
		int separation = CentreSeparation;
		if (listener == nullptr)
			separation = NoSeparation;
		else if (distance != 0)
			separation = SeparationTo(listener, x, y, nullptr);
		renderer->AdjustVoice(record.Handle, volume, separation, record.Pitch);
	}
	// Rotate compares stored priorities, so they must follow the distance or a sound that has
	// moved away would keep its channel against nearer ones.
	record.Priority = ScaledPriority(record.BasePriority, distance);
}
}  // namespace

void S_RefreshChannels(AActor *listener)
{
	SoundRenderer *renderer = I_SoundRenderer();
	if (renderer == nullptr)
		return;
	for (FSoundChannel &record : SoundChannels.Channels)
		if (record.IsBusy())
			RefreshRecord(renderer, record, listener);
	// Runs after the records are refreshed, so channels whose sounds have ended are free for what
	// the sequences start. The commit comes last, once voices and listener are in place for this
	// tic.
	SN_RunSequences();
	if (renderer->PositionsVoices && ListenerCamera() != nullptr)
		renderer->PlaceListener(ListenerCamera());
	renderer->CommitTic();
}

namespace
{
void BuildCurve()
{
	SoundChannels.Curve.clear();
	const int lump = W_FindLumpNum("SNDCURVE");
	// An empty lump would leave no volume for even the nearest sound.
	if (lump >= 0 && W_LumpLength(lump) > 0)
	{
		const FLumpData data = W_LoadWholeLump(lump);
		SoundChannels.Curve.resize(data.Len());
		// Scales lump values of 0 to 127 up to 0 to 255; 64 becomes 64 * 255 / 127 = 128.
		for (size_t k = 0; k < data.Len(); ++k)
			SoundChannels.Curve[k] = uint8_t(uint8_t(data.GetChars()[k]) * 255 / 127);
		return;
	}
	SoundChannels.Curve.resize(RuleCurveLength);
	// The formula gives full volume up to distance 160, where (306000 - 40800) / 1040 is exactly
	// 255, then falls in a straight line; at 680 it gives 127.
	for (int k = 0; k < RuleCurveLength; ++k)
		SoundChannels.Curve[size_t(k)] = uint8_t(std::min(255, (306000 - 255 * k) / 1040));
}
}  // namespace

void S_Init()
{
	M_AddExitFunction(S_Shutdown, "S_Shutdown");
	BuildCurve();
	int granted = 0;
	if (SoundRenderer *renderer = I_SoundRenderer())
		granted = renderer->AllocateVoices(std::clamp<int>(snd_channels, MinSoundChannels, MaxSoundChannels));
	// Record indices are passed to the renderer as voice numbers, so the table has as many records
	// as voices were granted, which may differ from the setting. With no renderer it is empty and
	// sounds are refused.
	SoundChannels.Channels.assign(size_t(std::max(granted, 0)), FSoundChannel{});
	SoundChannels.RotationIndex = 0;
	SoundChannels.EffectsPaused = false;
	SoundChannels.MusicPaused = false;
	SoundChannels.EmptyLump = W_FindLumpNum("dsempty", NSP_SOUNDS);
}

void S_Shutdown()
{
	// With no records left, FirstFree, LastFree and Rotate return -1, so a later request finds no
	// channel.
	SoundChannels.Channels.clear();
	SoundChannels.Curve.clear();
}

CONSOLE_COMMAND(playsound)
{
	// Argument 0 is the command's own name. An attenuation of 0 plays the sound at full volume
	// wherever the listener is.
	if (args.ArgCount() > 1)
		S_PlayNamedCore(nullptr, nullptr, 0, args.Arg(1), 1.0f, 0.0f, false);
}
