// Map things: what each record of a map becomes (a player or deathmatch
// start, a polyobject spot, a sector's sound sequence or an actor), the
// player bodies on their starts, and the nightmare respawn of dead monsters.
// Records come from map files: every value is checked against the tables it
// indexes before use.
#include "play/actors/p_mobj.h"

#include <vector>

#include "actordefs/defaults.h"
#include "actordefs/info.h"
#include "console/c_print.h"
#include "core/m_random.h"
#include "core/objectclass.h"
#include "game/d_gameflags.h"
#include "game/d_gameprofile.h"
#include "game/g_bodyqueue.h"
#include "game/g_game.h"
#include "game/g_gamestate.h"
#include "game/g_gamevars.h"
#include "game/g_level.h"
#include "game/g_levelflags.h"
#include "game/g_skill.h"
#include "maps/p_level.h"
#include "maps/r_defs.h"
#include "objects/inventory/a_inventory.h"
#include "play/actors/actor.h"
#include "play/actors/p_map.h"
#include "play/actors/p_player.h"
#include "play/actors/p_playerthink.h"
#include "play/world/po_man.h"
#include "render/r_main.h"
#include "render/r_sprites.h"
#include "render/r_tables.h"
#include "render/r_translate.h"
#include "scripting/p_script.h"

// Each map record goes through P_PlaceMapThing, which tests its type in a fixed order until one
// branch claims it; whatever no branch claims is resolved to a class, checked against the game
// rules and created. Polyobject spots and deathmatch starts are only gathered on the way, so
// P_FinishMapThings has to run after the last record to hand the deathmatch starts to Level.
// P_PlacePlayer gives a player a new body and lets the life state it had before decide what passes
// over from the old one. P_NightmareRespawn rebuilds a monster from the spawn fields that
// SpawnThing stored in it.
FPolySpot *PolySpotList = nullptr;

namespace
{
constexpr int16_t DeathmatchStartType = 11;
constexpr int16_t SoundSequenceFirstType = 1400;
constexpr int16_t SoundSequenceLastType = 1409;
constexpr int16_t SoundSequenceArgType = 1411;
constexpr int32_t SoundSequenceNone = 255;
constexpr int32_t MaxSoundSequence = 63;
constexpr int16_t AmbientSoundFirstType = 14001;
constexpr int16_t AmbientSoundLastType = 14064;
constexpr uint16_t MTF_SinglePlayer = 0x100;
constexpr uint16_t MTF_Cooperative = 0x200;
constexpr uint16_t MTF_Deathmatch = 0x400;
constexpr int32_t DegreesPerTurn = 360;
// Script types the placement starts.
constexpr int RespawnScriptType = 2;
constexpr int EnterScriptType = 4;
// How far in front of a start a network game's teleport fog appears.
constexpr int64_t StartFogDistance = 20;
constexpr float StandardFov = 90.0f;
constexpr int32_t RespawnFogRhythm = 32;
constexpr int32_t RespawnReactionTime = 18;
constexpr int RespawnChanceLimit = 4;

FRandomStream MultiClassChoiceRandom("MultiClassChoice");
// The level's deathmatch starts are a fixed array: they are gathered here
// while the things are placed and handed over at the end.
std::vector<FThingRecord> CollectedDeathmatchSpots;
FRandomStream NightmareRespawnRandom("NightmareRespawn");

bool IsDestroyed(const AActor *actor)
{
	return (actor->ObjectFlags & OF_PendingDestroy) != 0;
}

// The defaults block is laid out like an actor, so a class's flags can be read before any actor of
// it exists. The result is null for a class whose defaults are not built.
const AActor *DefaultsOf(const FObjectClass *type)
{
	return reinterpret_cast<const AActor *>(type->Defaults);
}

// The player a start belongs to, or -1.
int32_t PlayerOfStartType(int32_t type)
{
	if (type >= 1 && type <= 4)
		return type - 1;
	if (GameProfile.GameType == GAME_Vendil && type >= 5 && type <= 8)
		return type - 1;
	// The extra starts continue at player index 4: type 4001 gives 4 and 4004 gives 7, while in
	// GAME_Talvo the same players use 9100 to 9103. GAME_Vendil accepts 5 to 8 as well as the 4001
	// range.
	const int32_t firstExtra = GameProfile.GameType == GAME_Talvo ? 9100 : 4001;
	if (type >= firstExtra && type < firstExtra + 4)
		return type - firstExtra + 4;
	return -1;
}

// Exactly one mode bit is tested for each game, and deathmatch is asked first, so a multiplayer
// deathmatch does not count as cooperative.
uint16_t ModeBit()
{
	if (deathmatch != 0)
		return MTF_Deathmatch;
	if (Game.MultiplayerGame)
		return MTF_Cooperative;
	return MTF_SinglePlayer;
}

// A thing must pass the mode, the skill and the class test. A class mask of 0 means no class
// restriction, which is also how deathmatch leaves it.
bool PassesFilters(const FThingRecord &thing)
{
	if ((thing.Options & ModeBit()) == 0)
		return false;
	// A skill that names no filter spawns the things of every skill: with a
	// mask of 0 nothing at all would appear.
	const uint32_t skillMask = uint32_t(G_GetSkillValue(SKILLP_SpawnFilter));
	if (skillMask != 0 && (thing.Options & skillMask) == 0)
		return false;
	uint32_t classMask = 0;
	if (!Game.MultiplayerGame)
		classMask = G_Players[Game.ConsolePlayerNumber].GetClassSpawnMask();
	else if (deathmatch == 0)
	{
		// The masks of all players in the game are joined, so a thing meant for one of them
		// appears: masks 1 and 2 give 3. A single player with mask 0 may use everything, so the
		// whole restriction is dropped instead of being joined.
		for (int player = 0; player < MAXPLAYERS; ++player)
		{
			if (!G_PlayerInGame[player])
				continue;
			const uint32_t mask = G_Players[player].GetClassSpawnMask();
			if (mask == 0)
			{
				classMask = 0;
				break;
			}
			classMask |= mask;
		}
	}
	return classMask == 0 || (thing.Options & classMask) != 0;
}

// New spots go to the front, so the list runs in the reverse of map order. Anchors share the list
// with the spawn spots, but only spawn spots raise PolyobjectCount. The nodes are owned by the
// list until P_FreePolySpots deletes them.
void AddPolySpot(const FThingRecord &thing)
{
	PolySpotList = new FPolySpot{PolySpotList, fixed_t(thing.X) * FRACUNIT, fixed_t(thing.Y) * FRACUNIT,
	                             thing.Angle, thing.Type};
	if (thing.Type >= PolySpawnFirstType && thing.Type <= PolySpawnLastType)
		++PolyobjectCount;
}

FSector *SectorAt(const FThingRecord &thing)
{
	const FSubsector *where = R_SubsectorAtPoint(fixed_t(thing.X) * FRACUNIT, fixed_t(thing.Y) * FRACUNIT);
	return where != nullptr ? where->Sector : nullptr;
}

void SetSectorSoundSequence(const FThingRecord &thing)
{
	// Types 1400 to 1409 carry the sequence in the type itself, so 1403 selects 3. Type 1411 takes
	// it from its first argument, where 255 becomes -1 and 64 to 254 are reported and leave the
	// sector unchanged.
	int32_t sequence = thing.Type - SoundSequenceFirstType;
	if (thing.Type == SoundSequenceArgType)
	{
		sequence = thing.Args[0];
		if (sequence == SoundSequenceNone)
			sequence = -1;
		else if (sequence > MaxSoundSequence)
		{
			C_Print("Sound sequence %d out of range\n", int(sequence));
			return;
		}
	}
	if (FSector *sector = SectorAt(thing))
		sector->SoundSequence = int16_t(sequence);
}

FObjectClass *UnknownClass()
{
	return FObjectClass::FindClassByName(FNameRef("Unknown"));
}

// Sprite 0 draws nothing by design, so it counts as having frames: classes
// that are invisible on purpose stay what they are.
bool HasFrames(const FActorState *state)
{
	if (state == nullptr)
		return false;
	if (state->Sprite == 0)
		return true;
	return state->Sprite < SpriteTable.Count && SpriteTable.Records[state->Sprite].NumFrames != 0;
}

// May write to the record: an ambient sound type is turned into its first argument, so 14001 gives
// 1 and 14064 gives 64. A type without a usable class falls back to the Unknown class, and null is
// returned only when that cannot be placed either.
DEFAULTS_ACCESS FObjectClass *ClassOfThing(FThingRecord &thing)
{
	FObjectClass *type = nullptr;
	if (thing.Type >= AmbientSoundFirstType && thing.Type <= AmbientSoundLastType)
	{
		type = FObjectClass::FindClassByName(FNameRef("AmbientSound"));
		thing.Args[0] = uint8_t(thing.Type - (AmbientSoundFirstType - 1));
	}
	else
		type = FindClassByEditorNum(thing.Type);
	if (type == nullptr || type->ActorInfo == nullptr)
	{
		C_Print("Unknown type %i at (%i, %i)\n", int(thing.Type), int(thing.X), int(thing.Y));
		type = UnknownClass();
	}
	if (type == nullptr || type->ActorInfo == nullptr)
		return nullptr;
	// The replacement is looked up before the frame test, so it is the class that will really be
	// spawned whose sprite and defaults are examined.
	type = type->ActorInfo->GetReplacement()->Class;
	const AActor *defaults = DefaultsOf(type);
	if (defaults == nullptr || !HasFrames(defaults->spawnlabelstate))
	{
		C_Print("%s at (%i, %i) has no frames\n", type->TypeName.GetText(), int(thing.X), int(thing.Y));
		type = UnknownClass();
	}
	// Without its defaults a class cannot be placed (start-up builds them).
	if (type == nullptr || DefaultsOf(type) == nullptr)
		return nullptr;
	return type;
}

bool IsNamed(const FObjectClass *type, const char *name)
{
	return type->TypeName == FNameRef(name, ENameLookup::NoCreate);
}

// A class named here that is not built is no ancestor of anything.
bool DerivesFromNamed(const FObjectClass *type, const char *name)
{
	const FObjectClass *ancestor = FObjectClass::FindClassNamed(name);
	return ancestor != nullptr && type->IsDescendantOf(ancestor);
}

// The tests above the deathmatch check hold under their own conditions; the health and armor rules
// below it apply only in deathmatch or with alwaysapplydmflags. Megasphere is named in both of
// those because it falls under either rule.
DEFAULTS_ACCESS bool SkippedByRules(const FObjectClass *type, const FThingRecord &thing)
{
	const AActor *defaults = DefaultsOf(type);
	if (deathmatch != 0 && (defaults->flagword1 & AActor::MF_NOTDMATCH) != 0)
		return true;
	// In cooperative play this drops weapons whose options have the deathmatch bit but not the
	// single player bit, that is, those added for multiplayer. A weapon with both bits stays.
	if (Game.MultiplayerGame && deathmatch == 0 && sv_noweaponspawn && DerivesFromNamed(type, "Weapon") &&
	    (thing.Options & (MTF_Deathmatch | MTF_SinglePlayer)) == MTF_Deathmatch)
		return true;
	if ((defaults->flagword3 & AActor::MF3_ISMONSTER) != 0 &&
	    (sv_nomonsters || (LevelState.Flags2 & LEVEL2_NoMonsters) != 0))
		return true;
	if (deathmatch == 0 && !alwaysapplydmflags)
		return false;
	if (sv_nohealth && (DerivesFromNamed(type, "Health") || IsNamed(type, "Berserk") ||
	                    IsNamed(type, "Soulsphere") || IsNamed(type, "Megasphere")))
		return true;
	return sv_noarmor && (DerivesFromNamed(type, "Armor") || IsNamed(type, "Megasphere"));
}

// The angle field is signed and may be any value: reduce it to a turn first.
angle_t MapAngle(int32_t degrees)
{
	// The remainder of a negative number is negative in C++, so a turn is added before the second
	// reduction: -90 becomes 270, which gives 0xC0000000. The shift is done in 64 bits because 270
	// << 32 does not fit in 32.
	const int64_t turn = ((int64_t(degrees) % DegreesPerTurn) + DegreesPerTurn) % DegreesPerTurn;
	return angle_t((uint64_t(turn) << 32) / DegreesPerTurn);
}

// Fills in the actor's map data between its creation and BeginPlay, so BeginPlay already sees the
// final height, arguments, TID and angle.
DEFAULTS_ACCESS void SpawnThing(FObjectClass *type, const FThingRecord &thing)
{
	const AActor *defaults = DefaultsOf(type);
	const fixed_t x = fixed_t(thing.X) * FRACUNIT;
	const fixed_t y = fixed_t(thing.Y) * FRACUNIT;
	const int64_t offset = int64_t(thing.Height) * FRACUNIT;
	// These z values are markers for P_CreateActor, not heights. They are kept in z afterwards
	// because they also decide how the record's height is applied.
	fixed_t z = FloorSpawnZ;
	if ((defaults->flagword1 & AActor::MF_SPAWNCEILING) != 0)
		z = CeilingSpawnZ;
	else if ((defaults->flagword2 & AActor::MF2_SPAWNFLOAT) != 0)
		z = RandomSpawnZ;
	// Cleared again also when creation raises an error.
	struct FMapSpawningScope
	{
		FMapSpawningScope() { P_MapSpawning = true; }
		~FMapSpawningScope() { P_MapSpawning = false; }
	};
	AActor *actor = nullptr;
	{
		FMapSpawningScope spawning;
		actor = P_CreateActor(type, x, y, z, false);
	}
	if (actor == nullptr)
		return;
	// The record's height counts downwards from the ceiling and upwards from the floor: 16 hangs a
	// ceiling thing 16 units lower. A thing with a random height ignores it. The sum is made in 64
	// bits and cut through uint32_t, so extreme values wrap instead of overflowing a signed type.
	if (z == CeilingSpawnZ)
		actor->Z = fixed_t(uint32_t(int64_t(actor->Z) - offset));
	else if (z == FloorSpawnZ)
		actor->Z = fixed_t(uint32_t(int64_t(actor->Z) + offset));
	// The record's own values are kept in map units and degrees; P_NightmareRespawn later reads
	// them from the corpse to place the new monster.
	actor->spawnspotx = thing.X;
	actor->spawnspoty = thing.Y;
	actor->spawnspotz = thing.Height;
	actor->spawnangle = thing.Angle;
	actor->spawnoptions = thing.Options;
	// A class with MF2_ARGSDEFINED keeps the special and arguments it was created with, and the
	// record's values are ignored.
	if ((actor->flagword2 & AActor::MF2_ARGSDEFINED) == 0)
	{
		actor->Special = thing.Special;
		for (int i = 0; i < 5; ++i)
			actor->args[i] = thing.Args[i];
	}
	actor->TID = int16_t(thing.TID);
	// The TID has to be set before this call, since the actor is linked under the value it holds
	// now.
	actor->LinkToTIDHash();
	actor->Angle = MapAngle(thing.Angle);
	actor->BeginPlay();
	// BeginPlay may destroy the actor, and PostMapSpawn must not run on one that is pending
	// destruction.
	if (IsDestroyed(actor))
		return;
	actor->PostMapSpawn();
}
}  // namespace

// P_FreePolySpots leaves PolyobjectCount alone, so the count is reset separately here. Both must
// be cleared before another map's things are placed, or its polyobjects would be added to the old
// ones.
void P_ReleaseMapThings()
{
	P_FreePolySpots();
	PolyobjectCount = 0;
	CollectedDeathmatchSpots.clear();
	CollectedDeathmatchSpots.shrink_to_fit();
}

void P_FreePolySpots()
{
	while (PolySpotList != nullptr)
	{
		FPolySpot *next = PolySpotList->Next;
		delete PolySpotList;
		PolySpotList = next;
	}
}

// The assignment replaces the whole array, so a map without deathmatch starts ends up with an
// empty one. Clearing the gathered list keeps a second call or the next map from seeing these
// starts again.
void P_FinishMapThings()
{
	TLevelArray<FThingRecord> spots(CollectedDeathmatchSpots.size());
	for (size_t i = 0; i < CollectedDeathmatchSpots.size(); ++i)
		spots[i] = CollectedDeathmatchSpots[i];
	Level.DeathmatchSpots = std::move(spots);
	CollectedDeathmatchSpots.clear();
	CollectedDeathmatchSpots.shrink_to_fit();
}

// The order of the tests matters: retyping comes before the ranges it feeds, and deathmatch
// starts, polyobject spots and player starts are taken before PassesFilters can drop them. The
// record itself may be changed, in its type and first argument.
void P_PlaceMapThing(FThingRecord *thing, int32_t startPosition)
{
	if (thing->Type == 0 || thing->Type == -1)
		return;
	if (thing->Type == DeathmatchStartType)
	{
		CollectedDeathmatchSpots.push_back(*thing);
		return;
	}
	// These types become starts of the first player that differ in their position number: 118
	// turns into type 1 with argument 1, and 127 into type 1 with argument 10.
	if (GameProfile.GameType == GAME_Vendil && thing->Type >= 118 && thing->Type <= 127)
	{
		thing->Args[0] = uint8_t(thing->Type - 117);
		thing->Type = 1;
	}
	// Shifts the GAME_Talvo numbers onto the common range and keeps their order, so the range test
	// below and the count in AddPolySpot need to know only one set of types.
	if (GameProfile.GameType == GAME_Talvo && thing->Type >= PolyTalvoFirstType && thing->Type <= PolyTalvoLastType)
		thing->Type = int16_t(thing->Type + (PolyAnchorType - PolyTalvoFirstType));
	if (thing->Type >= PolyAnchorType && thing->Type <= PolySpawnLastType)
	{
		AddPolySpot(*thing);
		return;
	}
	const int32_t player = PlayerOfStartType(thing->Type);
	// Player starts are not filtered: no level asks for it yet.
	if (player < 0 && !PassesFilters(*thing))
		return;
	if (player >= 0)
	{
		// The first argument of a start is its position number; only starts that match the
		// position the level was entered at are used.
		if (thing->Args[0] != startPosition)
			return;
		// The start is copied into Level, so it outlasts the caller's record, and the body is
		// placed from the copy. If several starts match one player, each places a body outside
		// deathmatch, and the last one placed stays the player's. In deathmatch the start is only
		// stored.
		Level.PlayerStartSpots[player] = *thing;
		if (deathmatch == 0)
			P_PlacePlayer(&Level.PlayerStartSpots[player], false);
		return;
	}
	if ((thing->Type >= SoundSequenceFirstType && thing->Type <= SoundSequenceLastType) ||
	    thing->Type == SoundSequenceArgType)
	{
		SetSectorSoundSequence(*thing);
		return;
	}
	FObjectClass *type = ClassOfThing(*thing);
	if (type == nullptr || SkippedByRules(type, *thing))
		return;
	SpawnThing(type, *thing);
}

namespace
{
// Called only while the player has no body class, so the choice holds over later placements. Only
// a networked deathmatch reads the player's own setting, where a negative value means a random
// pick; otherwise the stored class for this player number counts.
FObjectClass *ChooseBodyClass(FPlayer &player, int32_t number)
{
	if (PlayerClassList.empty())
		return &APlayerPawn::StaticClass;
	int32_t index = 0;
	if (P_PlayerClassCount() >= 2)
	{
		if (Game.NetworkGame && deathmatch != 0)
		{
			index = player.playerInfo.PlayerClass;
			if (index < 0)
				index = MultiClassChoiceRandom.NextByte() % P_PlayerClassCount();
		}
		else
			index = GameFlow.StoredClasses[number];
	}
	// Peers and savegames name the class: an index outside the list takes
	// the first class.
	if (index < 0 || index >= P_PlayerClassCount())
		index = 0;
	player.classIndex = uint8_t(index);
	return PlayerClassList[size_t(index)].type;
}

void SpawnStartFog(const FThingRecord &start, angle_t angle)
{
	FObjectClass *fog = FObjectClass::FindClassNamed("TeleportFog");
	if (fog == nullptr || fog->ActorInfo == nullptr)
		return;  // teleporters are not built yet
	const fixed_t x = fixed_t(start.X) * FRACUNIT;
	const fixed_t y = fixed_t(start.Y) * FRACUNIT;
	// The sine table read a quarter turn further on gives the cosine. At angle 0 the fog stands
	// about 20 units further along x with y unchanged; its height comes from the floor at that
	// shifted point, not from the start.
	const fixed_t fx = fixed_t(uint32_t(int64_t(x) + ((StartFogDistance * FineSineTable[(angle >> AngleToFineShift) + FineAngles / 4]))));
	const fixed_t fy = fixed_t(uint32_t(int64_t(y) + ((StartFogDistance * FineSineTable[angle >> AngleToFineShift]))));
	const FSubsector *where = R_SubsectorAtPoint(fx, fy);
	const fixed_t floor = where != nullptr && where->Sector != nullptr ? where->Sector->FloorPlane.HeightAt(fx, fy) : 0;
	P_CreateActor(fog, fx, fy, fixed_t(uint32_t(int64_t(floor) + GameProfile.TeleportFogHeight)), true);
}

// Runs on every placement and sets the life state to live, which is why P_PlacePlayer saves the
// old state first and passes that copy on.
void ResetPlayerRecord(FPlayer &player, APlayerPawn *body)
{
	player.painFlashCount = player.pickupFlashCount = 0;
	player.lifeState = PST_Live;
	player.morphTimeLeft = 0;
	player.gunLight = player.fixedLightmap = 0;
	player.lastAttacker = nullptr;
	player.refireCount = 0;
	player.outOfSync = 0;
	player.fragStreak = player.multiFragCount = 0;
	player.blendRed = player.blendGreen = player.blendBlue = player.blendAlpha = 0;
	player.bobVelX = player.bobVelY = 0;
	player.crouchScale = FRACUNIT;
	player.crouchEyeOffset = player.crouchEyeDelta = 0;
	player.crouchMotion = player.crouchToggle = 0;
	player.wantedFov = player.currentFov = StandardFov;
	player.eyeHeight = P_ClassViewHeight(body->FetchClass());
	player.viewTarget = body;
}

// A deathmatch body gets every key; a cooperative respawn keeps what the
// dmflags leave of the old body's inventory, and the rest goes. A temporary
// body leaves the old one's inventory alone: it still belongs to the player.
void HandOverInventory(APlayerPawn *body, APlayerPawn *oldBody, uint8_t lifeState, bool temporary)
{
	if (deathmatch != 0)
		body->GiveAllKeys();
	else if (lifeState == PST_Reborn && oldBody != nullptr)
		body->KeepRespawnInventory(oldBody);
	// Must follow KeepRespawnInventory, which still needs the items on the old body.
	if (oldBody != nullptr && !temporary)
		P_DestroyAllInventory(oldBody);
}

// Expects the life state from before the placement. A player who is already live when placed gets
// the enter scripts too, except while a savegame is loading.
void StartPlayerScripts(APlayerPawn *body, AActor *oldBody, uint8_t lifeState)
{
	if (lifeState == PST_Entering)
	{
		P_StartScriptsOfType(EnterScriptType, body, 0, 0, 0);
		return;
	}
	if (lifeState == PST_Reborn)
	{
		if (oldBody != nullptr)
		{
			// Everything that pointed to the old body now points to the new one, the body queue
			// included. The queue has to keep the dead body, so its slots are set back afterwards.
			DObject::SubstitutePointers(oldBody, body);
			for (int i = 0; i < BODYQUESIZE; ++i)
				if (BodyQueue[i] == body)
					BodyQueue[i] = oldBody;
		}
		P_StartScriptsOfType(RespawnScriptType, body, 0, 0, 0);
		return;
	}
	if (lifeState == PST_Live && !GameFlow.LoadingSavegame)
		P_StartScriptsOfType(EnterScriptType, body, 0, 0, 0);
}
}  // namespace

// Does nothing when the start belongs to no player in the game. A temporary body takes over
// neither the inventory nor the scripts, and the weapon layers are not reset for it.
void P_PlacePlayer(FThingRecord *start, bool temporary)
{
	const int32_t number = PlayerOfStartType(start->Type);
	if (number < 0 || number >= MAXPLAYERS || !G_PlayerInGame[number])
		return;
	FPlayer &player = G_Players[number];
	if (player.bodyClass == nullptr)
		player.bodyClass = ChooseBodyClass(player, number);
	// Both values are saved before they are overwritten: player.body just after the creation, and
	// the life state in ResetPlayerRecord.
	APlayerPawn *oldBody = player.body;
	const uint8_t lifeState = player.lifeState;

	fixed_t x = fixed_t(start->X) * FRACUNIT;
	fixed_t y = fixed_t(start->Y) * FRACUNIT;
	// Rounds down to a multiple of 45 degrees: 100 degrees divides to 2 and gives 90.
	angle_t angle = ANGLE_45 * angle_t(MapAngle(start->Angle) / ANGLE_45);
	// A cooperative respawn on the same spot takes the old body's position and its exact angle,
	// without the rounding. The height is still found from the floor.
	if (sv_samespawnspot && lifeState == PST_Reborn && deathmatch == 0 &&
	    Game.PendingAction != GA_LoadGame && oldBody != nullptr)
	{
		x = oldBody->X;
		y = oldBody->Y;
		angle = oldBody->Angle;
	}
	AActor *created = P_CreateActor(player.bodyClass, x, y, FloorSpawnZ, false);
	if (created == nullptr)
		return;
	APlayerPawn *body = static_cast<APlayerPawn *>(created);
	body->allyplayer = uint8_t(number + 1);
	body->playerrecord = &player;
	player.body = body;

	// An entering or reborn player starts from a reset record. A live one keeps the record, and
	// the inventory moves over only if the old body still belongs to this player. The health is
	// copied to the body further down, after this step.
	if (lifeState == PST_Entering || lifeState == PST_Reborn)
		G_ResetPlayerForRespawn(number);
	else if (oldBody != nullptr && oldBody->playerrecord == &player && !temporary)
	{
		P_MoveInventoryFrom(body, oldBody);
		P_TerminateScriptsOfActivator(oldBody);
	}
	body->Angle = angle;
	body->translation = uint32_t(TRANSLATION_Players) << 16 | uint32_t(number);
	body->Pitch = body->bankangle = 0;
	body->playerindex = number;
	body->health = player.health;
	// Compared before ResetPlayerRecord, which overwrites this player's own view target. It also
	// covers a console player who was watching somebody else's old body; that view is moved to the
	// new body.
	const bool viewedOldBody = oldBody != nullptr && G_Players[Game.ConsolePlayerNumber].viewTarget == oldBody;
	ResetPlayerRecord(player, body);
	P_GaspForAir(body);
	if (viewedOldBody)
		G_Players[Game.ConsolePlayerNumber].viewTarget = body;
	if (!temporary)
		P_ResetWeaponLayers(&player);
	HandOverInventory(body, oldBody, lifeState, temporary);
	if (Game.NetworkGame)
		SpawnStartFog(*start, angle);
	// Lowers a body that would reach through the ceiling until its top touches it: with the
	// ceiling at 100 and a height of 56, z becomes 44. This comes before the telefrag, which then
	// works with the final height.
	if (int64_t(body->CeilingZ) < int64_t(body->Z) + body->height)
		body->Z = fixed_t(uint32_t(int64_t(body->CeilingZ) - body->height));
	P_TelefragAroundSpawn(body);
	if (!temporary)
		StartPlayerScripts(body, oldBody, lifeState);
}

// Each call counts one step on the corpse until the skill's respawn time is reached; after that
// the attempt depends on level time and chance. Returning early leaves the corpse in place for a
// later call.
DEFAULTS_ACCESS void P_NightmareRespawn(AActor *corpse)
{
	const int32_t respawnTime = G_GetSkillValue(SKILLP_RespawnTime);
	if (respawnTime == 0 || (corpse->flagword3 & AActor::MF3_ISMONSTER) == 0 ||
	    (corpse->flagword2 & AActor::MF2_DORMANT) != 0)
		return;
	if (++corpse->movesteps < respawnTime)
		return;
	// Only every 32nd tic gives a waiting corpse a chance, and the number drawn then must be 0 to
	// 4. Drawing it last among these tests keeps the random stream from advancing on the other
	// tics.
	if (LevelState.LevelTime % RespawnFogRhythm != 0)
		return;
	if (NightmareRespawnRandom.NextByte() > RespawnChanceLimit)
		return;
	const int32_t limit = G_GetSkillValue(SKILLP_RespawnLimit);
	if (limit != 0 && limit <= corpse->respawncount)
		return;
	// Counted before the creation, so an attempt that fails for lack of room also uses up one of
	// the allowed respawns.
	++corpse->respawncount;

	FObjectClass *type = corpse->FetchClass();
	const AActor *defaults = DefaultsOf(type);
	fixed_t z = FloorSpawnZ;
	if ((defaults->flagword1 & AActor::MF_SPAWNCEILING) != 0)
		z = CeilingSpawnZ;
	else if ((defaults->flagword2 & AActor::MF2_SPAWNFLOAT) != 0)
		z = RandomSpawnZ;
	else if ((defaults->flagword2 & AActor::MF2_FLOATBOB) != 0)
		z = fixed_t(uint32_t(uint16_t(corpse->spawnspotz)) << FRACBITS);
	AActor *born = P_CreateActor(type, fixed_t(corpse->spawnspotx) * FRACUNIT,
	                             fixed_t(corpse->spawnspoty) * FRACUNIT, z, false);
	if (born == nullptr)
		return;
	const int64_t ownSpot = int64_t(uint16_t(born->spawnspotz)) << FRACBITS;
	if (z == FloorSpawnZ)
		born->Z = fixed_t(uint32_t(int64_t(born->Z) + ownSpot));
	else if (z == CeilingSpawnZ)
		born->Z = fixed_t(uint32_t(int64_t(born->Z) - ownSpot));
	// When something is in the way the new monster is removed and taken out of the monster total
	// again. The corpse stays and can try later.
	if (!P_ActorFitsHere(born))
	{
		if ((born->flagword1 & AActor::MF_COUNTKILL) != 0 && (born->flagword1 & AActor::MF_FRIENDLY) == 0)
			--LevelState.TotalMonsters;
		born->Destroy();
		return;
	}
	born->spawnspotx = corpse->spawnspotx;
	born->spawnspoty = corpse->spawnspoty;
	born->spawnspotz = corpse->spawnspotz;
	born->spawnangle = corpse->spawnangle;
	born->spawnoptions = corpse->spawnoptions;
	// Whole division rounds the stored degrees towards zero to a multiple of 45. A negative result
	// wraps in angle_t: -90 gives -2, which is the same direction as 270.
	born->Angle = ANGLE_45 * angle_t(corpse->spawnangle / 45);
	born->ApplyMapThingFlags();
	born->reactiontime = RespawnReactionTime;
	// The corpse's friendliness is copied below and may change whether the monster counts as a
	// kill. The total is corrected by the difference: a counted monster that turns friendly gives
	// 0 - 1 and lowers it by one.
	const bool wasCounted =
		(born->flagword1 & AActor::MF_COUNTKILL) != 0 && (born->flagword1 & AActor::MF_FRIENDLY) == 0;
	constexpr uint32_t friendBits = AActor::MF_FRIENDLY;
	born->flagword1 = (born->flagword1 & ~friendBits) | (corpse->flagword1 & friendBits);
	born->flagword3 = (born->flagword3 & ~(AActor::MF3_NOSIGHTCHECK | AActor::MF3_HUNTPLAYERS)) |
	                  (corpse->flagword3 & (AActor::MF3_NOSIGHTCHECK | AActor::MF3_HUNTPLAYERS));
	born->flagword4 = (born->flagword4 & ~AActor::MF4_NOHATEPLAYERS) | (corpse->flagword4 & AActor::MF4_NOHATEPLAYERS);
	born->allyplayer = corpse->allyplayer;
	born->lastlookat = corpse->lastlookat;
	const bool nowCounted =
		(born->flagword1 & AActor::MF_COUNTKILL) != 0 && (born->flagword1 & AActor::MF_FRIENDLY) == 0;
	LevelState.TotalMonsters += int32_t(nowCounted) - int32_t(wasCounted);
	born->respawncount = corpse->respawncount;
	born->translation = corpse->translation;
	born->TIDtoHate = corpse->TIDtoHate;

	FObjectClass *fog = FObjectClass::FindClassNamed("TeleportFog");
	if (fog != nullptr && fog->ActorInfo != nullptr)
	{
		const int64_t raise = GameProfile.TeleportFogHeight;
		P_CreateActor(fog, corpse->X, corpse->Y, fixed_t(uint32_t(int64_t(corpse->Z) + raise)), true);
		P_CreateActor(fog, born->X, born->Y, fixed_t(uint32_t(int64_t(born->Z) + raise)), true);
	}
	// Comes last because the copied fields and the first fog's position are read from the corpse.
	corpse->Destroy();
}
