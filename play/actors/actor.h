// The actor classes: AActor, the base of every map object, and APlayerPawn,
// the body of a player. AActor's record is complete; most of what reads and
// moves it arrives with the actor code. The default constructor sets no field:
// every value comes from the class's default instance (core/objectclass.h).
#pragma once

#include <cstdint>

#include "core/basictypes.h"
#include "core/dthinker.h"

class AInventory;
class DBaseDecal;
struct FActorState;
struct FPlayer;
struct FSector;
struct FBlockLink;
struct FSectorNode;
struct FConversationNode;

class AActor : public DThinker
{
	DECLARE_OBJECT_CLASS(AActor, DThinker)
public:
	// Bits of the first flag word. The definition language names a few of
	// them differently (MF_SPECIAL is PICKUPITEM there).
	enum : uint32_t
	{
		MF_SPECIAL = 0x1,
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
	FPlayer *playerrecord;     // null unless a player controls it
	union
	{
		int32_t Player;        // while TIDtoHate is 0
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
	FSectorNode *touchlist;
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

	// Uses an item of this actor's inventory; true when it was used up or
	// took effect.
	virtual bool UseInventory(AInventory *item);
	// Drops an item of this actor's inventory into the world; the dropped
	// item, or null when it could not be dropped.
	virtual AInventory *DropInventory(AInventory *item);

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

class APlayerPawn : public AActor
{
	DECLARE_OBJECT_CLASS(APlayerPawn, AActor)
public:
	AInventory *invBarFirst;     // the first item shown in the inventory bar
	AInventory *invBarSelected;  // the item selected in the inventory bar
};

// Actions of the actor class's native states.
void P_HideAboveCeiling(AActor *actor);  // the non-blocking corpse
void A_GenericFreezeDeath(AActor *actor);
