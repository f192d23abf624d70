// What players look and sound like: skins on crouching bodies, the sound
// class of player sounds, the death scream, and the head that comes off a
// body in some deaths.
#include "play/actors/p_playerpawn.h"

#include "actordefs/classmeta.h"
#include "actordefs/defaults.h"
#include "actordefs/info.h"
#include "core/m_random.h"
#include "core/objectclass.h"
#include "game/d_gameflags.h"
#include "game/g_level.h"
#include "game/g_levelflags.h"
#include "objects/inventory/a_inventory.h"
#include "play/actors/actor.h"
#include "play/actors/p_mobj.h"
#include "play/actors/p_player.h"
#include "render/r_sprites.h"
#include "sound/s_sndinfo.h"
#include "sound/s_sound.h"
#include "sound/s_soundtable.h"

namespace
{
constexpr int ChannelVoice = 2;
// A scream that is the body's last word silences what else it plays.
constexpr int ChannelLastWord = 4;
// These stop before the scream starts, its own channel 4 included. Channels 1 and 2 are not in the
// list, so a voice sound already playing carries on.
constexpr int ChannelsSilencedByLastWord[] = {0, 3, 4, 5, 6, 7};
constexpr fixed_t SplatSpeed = -39 * FRACUNIT;
constexpr int32_t WimpyDamage = 9;
// Health from which on down a death is a gibbing, and down to which a
// gibbing may be a crazy one.
constexpr int32_t GibbedHealth = -50;
// Both bounds belong to the crazy range: health -50 down to -99 can give *crazydeath, while -100
// goes on to *xdeath.
constexpr int32_t CrazyHealth = -99;
constexpr fixed_t HeadHeight = 48 * FRACUNIT;
constexpr int32_t HeadPainFlash = 32;

FRandomStream SkullPopRandom("SkullPop");

DEFAULTS_ACCESS fixed_t ClassYScale(const FObjectClass *type)
{
	// The class's default object is read in place, so type->Defaults must not be null; ApplySkin
	// returns early when it is.
	return reinterpret_cast<const AActor *>(type->Defaults)->yscale;
}

DEFAULTS_ACCESS int32_t ClassCrouchSprite(const FObjectClass *type)
{
	// The crouch sprite exists only in player pawns, so the cast is valid only after the descent
	// check. The 0 for other classes reads as "no crouch picture" in ApplySkin.
	return type->IsDescendantOf(&APlayerPawn::StaticClass)
	           ? reinterpret_cast<const APlayerPawn *>(type->Defaults)->crouchsprite
	           : 0;
}

const FSkinRecord *SkinOf(const FPlayer &player)
{
	const int32_t skin = player.playerInfo.Skin;
	if (skin < 0 || uint32_t(skin) >= Skins.Size())
		return nullptr;
	return &Skins[unsigned(skin)];
}

// Swaps the sprite only when the body shows one of the pictures known here (the class's standing
// or crouching one, or the skin's pair). A body showing some other sprite keeps it and only has
// its yscale set.
void ApplySkin(const FPlayer &player, APlayerPawn *body)
{
	const FObjectClass *type = body->FetchClass();
	if (type->Defaults == nullptr)
		return;
	const FSkinRecord *skin = SkinOf(player);
	// Skin 0 keeps the class's own scale; a valid skin with another number brings its own.
	const fixed_t scale = skin != nullptr && player.playerInfo.Skin != 0 ? skin->YScale : ClassYScale(type);
	const int32_t classCrouch = ClassCrouchSprite(type);
	const FActorState *spawn = body->spawnlabelstate;
	// Without a spawn state this is -1, which must never be stored: as a uint16_t it would become
	// sprite 65535. The standing >= 0 test below keeps it out.
	const int32_t standing = spawn != nullptr ? int32_t(spawn->Sprite) : -1;
	const int32_t sprite = body->spriteindex;
	const bool showsSkin = skin != nullptr && (sprite == skin->Sprite || sprite == skin->CrouchSprite);
	if (player.crouchScale < APlayerPawn::CrouchSpriteScale)
	{
		// The class's crouch picture goes before the skin's. Accepting classCrouch itself as the
		// current sprite keeps a body that is already crouching at full scale on later calls.
		if (classCrouch > 0 && (sprite == standing || sprite == classCrouch))
		{
			body->spriteindex = uint16_t(classCrouch);
			body->yscale = scale;
			return;
		}
		if (showsSkin && skin->CrouchSprite > 0)
		{
			body->spriteindex = uint16_t(skin->CrouchSprite);
			body->yscale = scale;
			return;
		}
		// Without a crouch picture a living body is squashed instead.
		body->yscale = body->health > 0 ? scale / 2 : scale;
		return;
	}
	// Back above the crouch limit, each crouch picture returns to its standing partner, and yscale
	// is set again to undo an earlier squash.
	if (classCrouch > 0 && sprite == classCrouch && standing >= 0)
		body->spriteindex = uint16_t(standing);
	else if (showsSkin && sprite == skin->CrouchSprite)
		body->spriteindex = uint16_t(skin->Sprite);
	body->yscale = scale;
}

// A player sound that this body's class or skin defines.
bool PlayerSoundFound(AActor *body, const char *name)
{
	// The name needs a sound id, and that id must resolve for this body; a 0 from either step
	// counts as not found.
	const uint32_t id = S_SoundIdOf(name);
	return id != 0 && S_ResolveActorPlayerSound(body, id) != 0;
}

bool FallingDamageOn()
{
	return sv_falldamage || sv_oldfalldamage ||
	       (LevelState.Flags & (LEVEL_FallingDamage | LEVEL_OldFallingDamage)) != 0;
}

void PlayScream(AActor *body, const FDeathScream &scream)
{
	if (scream.Sound == nullptr)
		return;
	if (scream.Channel == ChannelLastWord)
		for (int channel : ChannelsSilencedByLastWord)
			S_HaltActorSound(body, channel);
	S_PlayNamed(body, scream.Channel, scream.Sound, 1.0f, ATTN_NORM);
}
}  // namespace

void P_ApplyPlayerSkins()
{
	for (int i = 0; i < MAXPLAYERS; ++i)
		if (G_PlayerInGame[i] && G_Players[i].body != nullptr)
			ApplySkin(G_Players[i], G_Players[i].body);
}

const char *AActor::GetSoundClass() const
{
	if (playerrecord != nullptr)
	{
		const int32_t skin = playerrecord->playerInfo.Skin;
		// Skin numbers below the class count fall through to the class's own sound class. With
		// three player classes, skins 0 to 2 do so and skin 3 is the first to use its skin record.
		// The count is never negative, so a negative skin fails here before the unsigned cast.
		if (skin >= P_PlayerClassCount() && uint32_t(skin) < Skins.Size())
			return Skins[unsigned(skin)].SoundClass;
	}
	const FObjectClass *type = const_cast<AActor *>(this)->FetchClass();
	if (const char *own = type->Meta.GetString(APMETA_SoundClass))
		return own;
	return "player";
}

// Tests run from the most special scream to the plainest and the first match wins. The sound
// lookup is passed in; A_PlayerScream hands over PlayerSoundFound.
FDeathScream P_ChooseDeathScream(AActor *body, const FSoundFinder &found)
{
	// A null Sound tells A_PlayerScream to play by id instead of by name. Bodies without a player
	// record and those with a death sound of their own go this way.
	if (body->playerrecord == nullptr || body->deathsound != 0)
		return {nullptr, ChannelVoice, body->deathsound};
	if (FallingDamageOn() && body->MomZ <= SplatSpeed && found(body, "*splat"))
		return {"*splat", ChannelLastWord, 0};
	// This comes before the health tests, so a small counter1 picks *wimpydeath even at gibbing
	// health if that sound exists.
	if (body->counter1 <= WimpyDamage && found(body, "*wimpydeath"))
		return {"*wimpydeath", ChannelVoice, 0};
	if (body->health > GibbedHealth)
		return {"*death", ChannelVoice, 0};
	if (body->health >= CrazyHealth && found(body, "*crazydeath"))
		return {"*crazydeath", ChannelVoice, 0};
	if (found(body, "*xdeath"))
		return {"*xdeath", ChannelVoice, 0};
	if (found(body, "*gibbed"))
		return {"*gibbed", ChannelLastWord, 0};
	// The last resort is returned without a lookup. Unlike the *death above, it uses the last-word
	// channel and so silences the others.
	return {"*death", ChannelLastWord, 0};
}

void A_PlayerScream(AActor *actor)
{
	const FDeathScream scream = P_ChooseDeathScream(actor, PlayerSoundFound);
	if (scream.Sound == nullptr)
	{
		S_PlayId(actor, scream.Channel, scream.SoundId, 1.0f, ATTN_NORM);
		return;
	}
	PlayScream(actor, scream);
}

// Creates the head above the body and hands it the player record, inventory, health and angle.
// Returns null when no head class or no head could be had; the body then keeps its record and
// inventory.
AActor *P_DetachHead(AActor *actor, const FObjectClass *headClass)
{
	const FObjectClass *type = headClass;
	if (type == nullptr || !type->IsDescendantOf(&APlayerChunk::StaticClass))
		type = FObjectClass::FindClassNamed("BloodySkull");
	if (type == nullptr)
		return nullptr;
	// Cleared before the head is created, so the body stays non-solid even if the creation fails.
	actor->flagword1 &= ~AActor::MF_SOLID;
	AActor *created = P_CreateActor(type, actor->X, actor->Y, fixed_t(uint32_t(actor->Z) + uint32_t(HeadHeight)), false);
	if (created == nullptr)
		return nullptr;
	// The three random draws stand in separate statements to fix their order: x, y, then z.
	// Machines in a game must draw alike to stay in step.
	const int32_t momX = SkullPopRandom.SignedSpread() << 9;
	const int32_t momY = SkullPopRandom.SignedSpread() << 9;
	// Upward speed is 2 units a tic plus a little: a byte of 255 adds 16320, just under a quarter
	// unit.
	const int32_t momZ = 2 * FRACUNIT + (SkullPopRandom.NextByte() << 6);
	created->MomX = momX;
	created->MomY = momY;
	created->MomZ = momZ;
	FPlayer *player = actor->playerrecord;
	created->playerrecord = player;
	// The record has a single owner from here on. A_CheckPlayerDone later destroys the old body
	// because this pointer is null.
	actor->playerrecord = nullptr;
	P_MoveInventoryFrom(created, actor);
	created->health = actor->health;
	created->Angle = actor->Angle;
	// The descent check makes the static_cast below valid. For other heads the record's body, view
	// and pain flash stay as they were.
	if (player == nullptr || !created->GetClass()->IsDescendantOf(&APlayerPawn::StaticClass))
		return created;
	player->body = static_cast<APlayerPawn *>(created);
	// A view that was on something other than the old body is left there.
	if (player->viewTarget == actor)
		player->viewTarget = created;
	player->painFlashCount = HeadPainFlash;
	return created;
}

// The class argument arrives with the definition language's argument
// reading; until then every head is the standard one.
void A_SkullPop(AActor *actor)
{
	P_DetachHead(actor, nullptr);
}

void A_CheckPlayerDone(AActor *actor)
{
	if (actor->playerrecord == nullptr)
		actor->Destroy();
}
