// The actor classes: AActor, the base of every map object, and APlayerPawn,
// the body of a player. The record, its flag words, the TID hash and the
// virtual operations through which native classes change behaviour. The
// default constructor sets no field: every value comes from the class's
// default instance (core/objectclass.h).
#pragma once

#include <cstdint>

#include "core/basictypes.h"
#include "core/dthinker.h"
#include "core/name.h"

class AInventory;
class DBaseDecal;
struct FActorState;
struct FPlayer;
struct FSector;
struct FBlockLink;
struct FSecnode;
struct FConversationNode;
struct FSectorPlane;

class AActor : public DThinker
{
	DECLARE_OBJECT_CLASS(AActor, DThinker)
public:
	// Bits of the first flag word.
	enum : uint32_t
	{
		MF_PICKUPITEM = 0x1,
		MF_SOLID = 0x2,
		MF_SHOOTABLE = 0x4,
		MF_NOSECTOR = 0x8,
		MF_NOBLOCKMAP = 0x10,
		MF_AMBUSH = 0x20,
		MF_JUSTHIT = 0x40,
		MF_JUSTATTACKED = 0x80,
		MF_SPAWNCEILING = 0x100,
		MF_NOGRAVITY = 0x200,
		MF_DROPOFF = 0x400,
		MF_TAKESITEMS = 0x800,
		MF_NOCLIP = 0x1000,
		MF_INCHASE = 0x2000,
		MF_FLOAT = 0x4000,
		MF_TELEPORT = 0x8000,
		MF_MISSILE = 0x10000,
		MF_DROPPED = 0x20000,
		MF_SHADOW = 0x40000,
		MF_NOBLOOD = 0x80000,
		MF_CORPSE = 0x100000,
		MF_INFLOAT = 0x200000,
		MF_COUNTKILL = 0x400000,
		MF_COUNTITEM = 0x800000,
		MF_SKULLFLY = 0x1000000,
		MF_NOTDMATCH = 0x2000000,
		MF_SPAWNSOUNDSOURCE = 0x4000000,
		MF_FRIENDLY = 0x8000000,
		MF_SUSPENDED = 0x10000000,
		MF_NOLIFTDROP = 0x20000000,
		MF_STEALTH = 0x40000000,
		MF_ICECORPSE = 0x80000000,
	};
	// Bits of the second flag word.
	enum : uint32_t
	{
		MF2_DONTREFLECT = 0x1,
		MF2_WINDTHRUST = 0x2,
		MF2_MORVANEBOUNCE = 0x4,
		MF2_BLASTED = 0x8,
		MF2_FLIGHTMODE = 0x10,
		MF2_FLOORCLIP = 0x20,
		MF2_SPAWNFLOAT = 0x40,
		MF2_NOTELEPORT = 0x80,
		MF2_RIPPER = 0x100,
		MF2_PUSHABLE = 0x200,
		MF2_SLIDESONWALLS = 0x400,
		MF2_ONACTOR = 0x800,
		MF2_CANPASS = 0x1000,
		MF2_CANNOTPUSH = 0x2000,
		MF2_THRUGHOST = 0x4000,
		MF2_BOSS = 0x8000,
		MF2_DONTTRANSLATE = 0x10000,
		MF2_NODAMAGETHRUST = 0x20000,
		MF2_TELESTOMP = 0x40000,
		MF2_FLOATBOB = 0x80000,
		MF2_TALVOBOUNCE = 0x100000,
		MF2_TESKBOUNCE = 0x100004,
		MF2_ACTIVATEIMPACT = 0x200000,
		MF2_CANPUSHWALLS = 0x400000,
		MF2_ACTIVATEMCROSS = 0x800000,
		MF2_ACTIVATEPCROSS = 0x1000000,
		MF2_CANTLEAVEFLOORPIC = 0x2000000,
		MF2_NONSHOOTABLE = 0x4000000,
		MF2_INVULNERABLE = 0x8000000,
		MF2_DORMANT = 0x10000000,
		MF2_ARGSDEFINED = 0x20000000,
		MF2_SEEKERMISSILE = 0x40000000,
		MF2_REFLECTIVE = 0x80000000,
	};
	// Bits of the third flag word.
	enum : uint32_t
	{
		MF3_FLOORHUGGER = 0x1,
		MF3_CEILINGHUGGER = 0x2,
		MF3_NORADIUSDMG = 0x4,
		MF3_GHOST = 0x8,
		MF3_ALWAYSPUFF = 0x10,
		MF3_KEEPFOOTCLIP = 0x20,
		MF3_DONTSPLASH = 0x40,
		MF3_NOSIGHTCHECK = 0x80,
		MF3_DONTOVERLAP = 0x100,
		MF3_DONTMORPH = 0x200,
		MF3_DONTSQUASH = 0x400,
		MF3_EXPLODEONCOUNT = 0x800,
		MF3_FULLVOLACTIVE = 0x1000,
		MF3_ISMONSTER = 0x2000,
		MF3_SKYEXPLODE = 0x4000,
		MF3_STAYMORPHED = 0x8000,
		MF3_DONTBLAST = 0x10000,
		MF3_CANBLAST = 0x20000,
		MF3_NOTARGET = 0x40000,
		MF3_DONTGIB = 0x80000,
		MF3_NOBLOCKMONST = 0x100000,
		MF3_CRASHED = 0x200000,
		MF3_FULLVOLDEATH = 0x400000,
		MF3_CANBOUNCEWATER = 0x800000,
		MF3_NOWALLBOUNCESND = 0x1000000,
		MF3_FOILINVUL = 0x2000000,
		MF3_NOTELEOTHER = 0x4000000,
		MF3_BLOODLESSIMPACT = 0x8000000,
		MF3_NOEXPLODEFLOOR = 0x10000000,
		MF3_BOTSTHREAT = 0x20000000,
		MF3_PUFFONACTORS = 0x40000000,
		MF3_HUNTPLAYERS = 0x80000000,
	};
	// Bits of the fourth flag word.
	enum : uint32_t
	{
		MF4_NOHATEPLAYERS = 0x1,
		MF4_QUICKTORETALIATE = 0x2,
		MF4_NOICEDEATH = 0x4,
		MF4_BOSSDEATH = 0x8,
		MF4_RANDOMIZE = 0x10,
		MF4_NOSKIN = 0x20,
		MF4_FIXMAPTHINGPOS = 0x40,
		MF4_ACTLIKEBRIDGE = 0x80,
		MF4_VENDILDAMAGE = 0x100,
		MF4_CANUSEWALLS = 0x200,
		MF4_MISSILEMORE = 0x400,
		MF4_MISSILEEVENMORE = 0x800,
		MF4_FORCERADIUSDMG = 0x1000,
		MF4_DONTFALL = 0x2000,
		MF4_SEESDAGGERS = 0x4000,
		MF4_INCOMBAT = 0x8000,
		MF4_LOOKALLAROUND = 0x10000,
		MF4_STANDSTILL = 0x20000,
		MF4_SPECTRAL = 0x40000,
		MF4_FIRERESIST = 0x80000,
		MF4_NOSPLASHALERT = 0x100000,
		MF4_SYNCHRONIZED = 0x200000,
		MF4_NOTARGETSWITCH = 0x400000,
		MF4_VERTICALDRAG = 0x800000,
		MF4_DONTHURTSPECIES = 0x1000000,
		MF4_SHIELDREFLECT = 0x2000000,
		MF4_DEFLECT = 0x4000000,
		MF4_ALLOWPARTICLES = 0x8000000,
		MF4_NOEXTREMEDEATH = 0x10000000,
		MF4_EXTREMEDEATH = 0x20000000,
		MF4_FRIGHTENED = 0x40000000,
		MF4_NOBOUNCESOUND = 0x80000000,
	};
	// Bits of the fifth flag word.
	enum : uint32_t
	{
		MF5_FASTER = 0x1,
		MF5_FASTMELEE = 0x2,
		MF5_NODROPOFF = 0x4,
		MF5_BOUNCEONACTORS = 0x8,
		MF5_EXPLODEONWATER = 0x10,
		MF5_AVOIDINGDROPOFF = 0x20,
		MF5_NODAMAGE = 0x40,
		MF5_CHASEGOAL = 0x80,
		MF5_BLOODSPLATTER = 0x100,
		MF5_OLDRADIUSDMG = 0x200,
		MF5_DEHEXPLOSION = 0x400,
		MF5_PIERCEARMOR = 0x800,
		MF5_NOBLOODDECALS = 0x1000,
		MF5_USESPECIAL = 0x2000,
		MF5_NOPAIN = 0x4000,
		MF5_ALWAYSFAST = 0x8000,
		MF5_NEVERFAST = 0x10000,
	};

	fixed_t X, Y, Z;           // Z is the bottom of the actor
	AActor *sectornext;        // next actor in its sector's thing list
	AActor **sectorprevlink;   // the link that points at this actor there
	angle_t Angle;
	uint16_t spriteindex;
	uint8_t frameindex;        // 0 = A
	fixed_t xscale, yscale;
	uint32_t renderstyle;      // packed blend style (render/r_blendstyle.h)
	uint32_t drawflags;
	int32_t pictureoverride;   // texture drawn instead of the sprite; 0xFFFF none
	int16_t TIDtoHate;
	uint32_t effectbits;
	fixed_t alpha;
	uint32_t stencilcolor;     // 0x00RRGGBB, the nearest palette index on top
	int32_t Pitch;
	int32_t bankangle;
	FBlockLink *blocklinks;
	FSector *cursector;
	fixed_t FloorZ, CeilingZ;
	fixed_t dropfloorz;
	FSector *floorsource;
	int32_t floortexture;
	FSector *ceilingsource;
	int32_t ceilingtexture;
	fixed_t radius, height;
	fixed_t MomX, MomY, MomZ;
	int32_t statetics;         // -1 forever
	FActorState *curstate;
	int32_t damage;            // with bit 30 set, the number of a stored expression
	uint32_t flagword1, flagword2, flagword3, flagword4, flagword5;
	int32_t counter1, counter2;
	int32_t health;
	uint8_t movedir;           // 0..7, 8 none
	int8_t fadedir;
	int16_t movesteps;
	AActor *target;
	AActor *previoustarget;
	AActor *alerttarget;       // the actor whose sound alerted it
	int32_t reactiontime;
	int32_t targetlock;
	FPlayer *playerrecord;     // null unless a player controls it; may be null for a pawn
	// The last player (0..7) a monster looked at while TIDtoHate is 0, and
	// the last actor while it is not. Two fields, not one: a player number
	// left over from before a TIDtoHate change must never be read as an
	// actor, and a pointer does not fit the savegame's 32 bits anyway.
	struct
	{
		int32_t Player;
		AActor *Actor;
	} lastlookat;
	int16_t spawnspotx, spawnspoty, spawnspotz;
	int16_t spawnangle;
	int32_t respawncount;
	AActor *seektarget;
	AActor *summoner;
	fixed_t footclip;
	int16_t TID;
	uint8_t Special;
	int32_t args[5];
	AActor *tidnext;
	AActor **tidprevlink;
	AActor *patrolgoal;
	uint8_t WaterLevel;
	uint8_t waterfloorstate;
	uint8_t minmissilechance;
	uint16_t spawnoptions;
	fixed_t meleerange, meleethreshold, maxtargetrange;
	fixed_t bouncefactor;
	int32_t bouncecount;       // -1 no limit
	fixed_t gravity;
	int32_t spawnedtime;
	fixed_t lookmindist, lookmaxdist;
	angle_t lookfov;
	FSecnode *touchlist;
	AInventory *invchain;      // the first item carried
	uint32_t inventoryid;      // an owner's next item id; an item's own id
	int32_t playerindex;
	uint8_t bobphase;
	uint8_t allyplayer;        // player number + 1 it fights for, 0 any
	uint32_t translation;      // list in bits 16-23, index in bits 0-15
	uint16_t seesound, attacksound, painsound, deathsound, activesound, usesound;
	fixed_t speed, floatspeed;
	fixed_t maxdropoffheight, maxstepheight;
	int32_t mass;
	int16_t painchance;
	int32_t damagetype;        // a name index; 0 normal
	FActorState *spawnlabelstate, *seelabelstate, *meleelabelstate, *missilelabelstate;
	FConversationNode *dialoguenode;
	DBaseDecal *decal;         // a name index until the decal library resolves it
	fixed_t ticstartx, ticstarty, ticstartz;

	// Both constructors put the actor into stat 127's fresh list. The default
	// constructor sets nothing else: the class's default instance supplies
	// every field. The copy takes every field of the source except its
	// places in the world's lists (see actor.cpp).
	AActor();
	AActor(const AActor &other);
	AActor &operator=(const AActor &) = delete;
	~AActor() override;

private:
	// Empties the sector, blockmap, touched-sector and TID links.
	void LeaveEveryList();

public:

	// The virtual operations. Callers always go through the table: native
	// classes change the behaviour by overriding.
	void Serialize(FArchive &arc) override;
	// Destroys the inventory, leaves the TID hash, the sector, the touched
	// sectors and the blockmap and lets its sounds play on; then the thinker
	// part.
	void Destroy() override;
	void Tick() override;
	// Once after every spawn outside map loading, and after a map thing is
	// placed: a dormant actor is made dormant properly (Deactivate).
	virtual void BeginPlay();
	// After BeginPlay, for map things only: a random start into the first
	// state, the angle snapped to MapAngleStep, then ApplyMapThingFlags.
	virtual void PostMapSpawn();
	virtual void ApplyMapThingFlags();
	// Only for a monster that is alive or frozen.
	virtual void Activate(AActor *activator);
	virtual void Deactivate(AActor *activator);
	// The angle map things are snapped down to.
	virtual angle_t MapAngleStep();
	virtual bool SuggestMissileAttack(fixed_t distance);
	virtual void Die(AActor *source, AActor *inflictor);
	virtual void PreExplode();
	virtual void GetExplodeParms(int32_t &damage, int32_t &distance, bool &hurtSource);
	// Called on the inflictor: the damage to deal to the target, -1 for none.
	virtual int32_t ApplySpecialDamage(AActor *target, int32_t damage);
	// Called on the target: the damage its death states allow for the type,
	// -1 for none.
	virtual int32_t FilterDamageByDeathType(int32_t damage, FNameRef damageType);
	// Native classes drop their own items here when they have no drop list.
	virtual void DropClassItems();
	// How fast footclip grows when sinking into the floor and shrinks when
	// rising.
	virtual fixed_t GetSinkSpeed();
	virtual fixed_t GetRiseSpeed();
	// Hit the floor while falling, before the landing sound.
	virtual void LandedOnFloor();
	virtual void BouncePlane(const FSectorPlane *plane);
	// Called on a missile that hit a reflective actor: 0 when the missile is
	// reflected (angle changed), 1 when not.
	virtual int32_t ReflectAngle(AActor *reflector, angle_t &angle);
	virtual bool AcceptBlast(AActor *source);
	// Called on a searcher for each candidate of a blockmap search.
	virtual bool AcceptSearchTarget(AActor *candidate);
	// A charging actor ran into another.
	virtual void ChargeImpact(AActor *victim);
	// Called on a missile touching an actor: 0 blocked, 1 passes through, -1
	// the generic missile rules.
	virtual int32_t MissileContactRule(AActor *victim);
	virtual bool IsHostileTarget(AActor *other);
	virtual bool CheckMeleeRange();
	// Another actor touched this PICKUPITEM actor.
	virtual void Touch(AActor *toucher);
	// Puts the item at the head of this actor's chain with the next item id;
	// an item carried by another actor leaves that one's chain first, one
	// carried by this actor stays as it is.
	virtual void AddInventory(AInventory *item);
	// Takes the item out of its owner's chain and tells it so.
	virtual void RemoveInventory(AInventory *item);
	// Uses an item of this actor's inventory; true when it took effect.
	virtual bool UseInventory(AInventory *item);
	// Throws the item's drop copy into the world from this actor; the copy,
	// or null when the item leaves none.
	virtual AInventory *DropInventory(AInventory *item);
	// Kill-all damage until the health stops changing; true when it was
	// alive to be hit.
	virtual bool KillAllDamage();
	// The topmost monster class of the actor's lineage (its own class when it
	// is no monster): missiles of one species do not hurt each other.
	virtual FObjectClass *SpeciesClass();
	// damage x (draw & mask + base), or base x damage with mask 0; a stored
	// expression's value for an expression number.
	virtual int32_t GetMissileDamage(int32_t mask, int32_t base);
	virtual bool UpdateWaterLevel(fixed_t oldZ, bool splash);
	// The foot clip of the terrain the actor stands on.
	void AdjustFloorClip();
	// Turns the actor to its movement direction; without one it keeps its
	// angle.
	void FaceMovementDirection();

	// The TID hash: 128 chains by TID & 127, each linked through tidnext
	// with tidprevlink pointing at the link that points at the actor.
	static constexpr int NumTIDChains = 128;
	static AActor *TIDHash[NumTIDChains];
	// Empties every chain; when a level starts.
	static void ClearTIDHash();
	// Puts the actor at the head of its chain; with TID 0 only nulls its
	// links. Changing a TID is unlink, set, link.
	void LinkToTIDHash();
	// Leaves the chain when linked and sets TID to 0.
	void UnlinkFromTIDHash();

	// What sectorprevlink holds while the actor is in no sector's list. Only
	// ever compared: it is no address.
	static constexpr uintptr_t UnlinkedSectorLink = 0xBEEFCAFE;
	bool IsInSectorList() const
	{
		return sectorprevlink != nullptr && reinterpret_cast<uintptr_t>(sectorprevlink) != UnlinkedSectorLink;
	}

	// Option bits of the map thing an actor came from (spawnoptions).
	enum : uint16_t
	{
		MTF_AMBUSH = 0x8,
		MTF_DORMANT = 0x10,
		MTF_SHADOW = 0x800,
		MTF_ALTSHADOW = 0x1000,  // drawn not at all, unless MTF_SHADOW
		MTF_FRIENDLY = 0x2000,
		MTF_STANDSTILL = 0x4000,
	};

	// The damage value that names a stored expression: 0x40000000 and up.
	static constexpr int32_t DamageExpressionFlag = 0x40000000;
	static constexpr int32_t DamageExpressionMask = 0x3FFFFFFF;

private:
	void DestroyInventoryChain();
	void RemoveFromTIDChain();
public:

	// The first carried item of exactly that class; null for a null class.
	AInventory *FindInventory(const FObjectClass *type) const;
	// The same for the class of that name; null when no class has it.
	AInventory *FindInventoryByName(const char *name) const;
	// The first carried item that the inventory bar shows, or null.
	AInventory *FirstInvBarItem() const;
	// The sound class of the actor's player sounds: its skin's, its class's,
	// or "player".
	const char *GetSoundClass() const;
	// Takes the other's side (friendliness, sight and hate settings); with
	// copyTarget its target too. The level's monster total follows.
	void CopyFriendliness(const AActor *other, bool copyTarget);

	// The state of a top-level label of the actor's class, or null.
	FActorState *FindState(int32_t label) const;
	// The sub-label's state; without exact, the label's own state when the
	// sub-label is missing. Null when the label is missing.
	FActorState *FindSubState(int32_t label, int32_t subLabel, bool exact) const;
	// Whether the class's Death label has a sub-label with a state.
	bool HasDeathSubLabels() const;

	// The native states of the actor class, by number.
	enum ENativeState : int32_t
	{
		S_ActorNone = 0,           // forever, no action
		S_ActorCorpse = 1,         // turns the actor into a non-blocking corpse
		S_ActorSpawn = 2,          // one tic, then removed
		S_ActorFreezeDeath = 3,    // the generic ice death
		S_ActorFreezeChunks = 4,
		NumNativeActorStates = 5,
	};
};

class AWeapon;

class APlayerPawn : public AActor
{
	DECLARE_OBJECT_CLASS(APlayerPawn, AActor)
public:
	int32_t crouchsprite;        // sprite shown while crouched; 0 none
	int32_t maxhealth;           // 0: the game's default maximum
	int32_t runhealth;           // at or below this health the body cannot run
	AInventory *invBarFirst;     // the first item shown in the inventory bar
	AInventory *invBarSelected;  // the item selected in the inventory bar
	fixed_t jumpz;               // upward speed of a jump
	fixed_t viewheight;          // eye height above the feet
	fixed_t forwardmove[2];      // walking and running factors
	fixed_t sidemove[2];
	int32_t scoreicon;           // texture of the scoreboard icon
	uint32_t spawnclass;         // spawn-mask bits of the map things the class receives
	FNameRef morphweapon;        // weapon raised while morphed into this class
	fixed_t attackzoffset;       // height of shots above the body's centre
	struct
	{
		uint8_t Enabled;
		uint32_t Color;          // 0x00RRGGBB
	} damagescreencolor;         // pain-flash colour the status bar shows

	// The dmflags bits that decide what a respawned body keeps.
	enum : uint32_t
	{
		RESPAWN_KeepNothing = 0x400000,
		RESPAWN_LoseKeys = 0x800000,
		RESPAWN_LoseWeapons = 0x1000000,
		RESPAWN_LoseArmor = 0x2000000,
		RESPAWN_LosePowerups = 0x4000000,
		RESPAWN_ResetAmmo = 0x8000000,
		RESPAWN_HalveAmmo = 0x10000000,
		RESPAWN_AnyRule = 0x1F800000,
	};
	// A crouched body below this scale shows its crouch sprite.
	static constexpr fixed_t CrouchSpriteScale = 0xC000;
	// Tic-command moves (x 256): a body too hurt to run is held to walking
	// speed; moves from these sizes on use the running factors.
	static constexpr int32_t WalkForwardLimit = 6400;
	static constexpr int32_t WalkSideLimit = 6144;
	static constexpr int32_t RunForwardThreshold = 12800;
	static constexpr int32_t RunSideThreshold = 10240;

	void Serialize(FArchive &arc) override;
	void Tick() override;
	void BeginPlay() override;
	// A voodoo doll's death is passed to the real body.
	void Die(AActor *source, AActor *inflictor) override;
	void AddInventory(AInventory *item) override;
	void RemoveInventory(AInventory *item) override;
	bool UseInventory(AInventory *item) override;
	bool UpdateWaterLevel(fixed_t oldZ, bool splash) override;

	// A body that has come to a stop goes back to standing.
	virtual void EnterStandAnimation();
	// A standing body that starts moving runs.
	virtual void EnterWalkAnimation();
	virtual void Hook42();
	// Scales the tic command's forward and side moves (x 256) in place.
	virtual void ScaleMoveInput(int32_t &forward, int32_t &side);
	// What a morphed class does each tic while the morph lasts.
	virtual void MorphedTick();
	virtual void RaiseMorphWeapon();
	// Starts the change to the best weapon (for that ammunition, or any with
	// null); the weapon chosen, or null.
	virtual AWeapon *ChooseNewWeapon(const FObjectClass *ammoType);
	// The best weapon carried (for that ammunition, or any with null), or null.
	virtual AWeapon *FindBestWeapon(const FObjectClass *ammoType);
	virtual void GiveAllKeys();
	// Carries what the dmflags rules keep of a dead body's inventory over to
	// this new body.
	virtual void KeepRespawnInventory(APlayerPawn *oldBody);

	// The start inventory of a freshly spawned body.
	void GiveStartItems();
	// The player driving this body when the body is that player's own (not a
	// voodoo doll), else null.
	FPlayer *OwnPlayer() const;
};

// The detached head a body becomes in some deaths: a pawn that blocks
// nothing.
class APlayerChunk : public APlayerPawn
{
	DECLARE_OBJECT_CLASS(APlayerChunk, APlayerPawn)
};

// Actions of the actor class's native states.
void P_HideAboveCeiling(AActor *actor);  // the non-blocking corpse
void A_GenericFreezeDeath(AActor *actor);
