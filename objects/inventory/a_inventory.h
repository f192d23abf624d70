// Items that actors carry: the item base class with its pickup, respawn and
// drop operations, the weapon, armour, key and powerup classes, and the
// inventory chain through their owner.
//
// One object plays two roles in turn: a map item that stands in the world
// until touched, and a carried item that hangs in its owner's chain.
// Weapons, ammunition, backpacks, health, definition-chain items, puzzle
// items and weapon pieces have operations of their own; the other
// subclasses still hold only what their callers read and set.
#pragma once

#include <cstdint>

#include "core/basictypes.h"
#include "core/name.h"
#include "play/actors/actor.h"

class FArchive;
class FObjectClass;
struct FActorClassInfo;
struct FDefaultValue;
enum EDefaultProperty : int32_t;  // actordefs/defaults.h

// How a weapon layer is drawn: the renderer fills it from the camera's style
// and alpha and the view's fixed colormap, and the camera's items may change
// it through AInventory::AdjustWeaponSprite.
struct FWeaponSpriteLook
{
	uint32_t Style;     // packed blend style (render/r_blendstyle.h)
	fixed_t Alpha;      // 16.16
	int32_t Colormap;   // fixed colormap number: 0 none, 1..31 a light table, 32.. special
};

// What an item of the chain did to the weapon layer's look.
enum EWeaponSpriteAnswer : int32_t
{
	WSA_Handled = -1,       // the look is settled; the rest of the chain keeps it
	WSA_NoChange = 0,       // nothing to say: the look is drawn as given
	WSA_DrawNormally = 1,   // drawn normally: an invisibility lower down may apply its look
};

class AInventory : public AActor
{
	DECLARE_OBJECT_CLASS(AInventory, AActor)
public:
	// Item flags. The values are those the definition language's flag
	// names stand for.
	enum : uint32_t
	{
		PICKUPGOOD = 0x4,           // set by a stack that took a pickup, read by the pickup
		QUIET = 0x8,                // no message, flash or sound on pickup
		AUTOACTIVATE = 0x10,        // used at once when picked up
		UNDROPPABLE = 0x20,         // cannot be dropped
		INVBAR = 0x40,              // shown in the inventory bar
		HUBPOWER = 0x80,            // kept across the levels of a hub
		INTERHUBSTRIP = 0x100,      // taken away between hubs
		PICKUPFLASH = 0x200,        // a flash marks the spot of the taken item
		ALWAYSPICKUP = 0x400,       // taken even when using it had no effect
		FANCYPICKUPSOUND = 0x800,   // pickup sound unattenuated for the local view
		BIGPOWERUP = 0x1000,        // respawns only with sv_respawnsuper
		KEEPDEPLETED = 0x2000,      // stays in the inventory at an amount of 0
		IGNORESKILL = 0x4000,       // ammunition amounts not scaled by the skill
	};

	// The native states by number.
	enum ENativeState : int32_t
	{
		S_HideShort = 0,        // hidden for respawn, first and fourth games
		S_HideLong = 3,         // hidden for respawn, second and third games
		S_Held = 15,            // every carried item
		S_Vanish = 16,          // removed after one tic
		NumNativeStates = 17,
	};

	// The object's life in the world.
	void Serialize(FArchive &arc) override;
	void Destroy() override;
	void Tick() override;
	void BeginPlay() override;
	// The pickup protocol: the toucher (or the body of its player) takes it.
	void Touch(AActor *toucher) override;

	// Whether a taken map item comes back (item respawn, BIGPOWERUP).
	virtual bool CanRespawn();
	// Whether a taken map item stays where it was, visible and touchable.
	virtual bool StaysAfterPickup();
	// Takes a taken map item off the map until it respawns.
	virtual void HideForRespawn();
	// Whether a hidden item may reappear now.
	virtual bool OnRespawn();
	// Whether the toucher takes the item.
	virtual bool PickUpBy(AActor *toucher);
	// Runs the item's line special with the toucher as activator, once.
	virtual void RunPickupSpecial(AActor *toucher);
	// Whether dropping the item did something of its own instead.
	virtual bool RunDropAction(AActor *dropper);
	// Whether the item drew a powerup icon at the point.
	virtual bool DrawPowerupIcon(int x, int y);
	// The item's effect on its owner, once per tic while carried.
	virtual void TickEffect();
	// The text shown when picked up: it must live for the whole run (class
	// metadata or a literal), since the last one shown is compared by
	// address. A leading '$' makes the rest a string-table key.
	virtual const char *GetPickupText();
	virtual void StartPickupSound(AActor *toucher);
	// Out of the world and into the held state.
	virtual void MakeCarried();
	// Out of any owner's chain and back into the world where it is.
	virtual void MakeMapItem();
	virtual void JoinOwner(AActor *owner);
	// Told while it leaves its owner's chain, before the owner is cleared.
	virtual void LeaveOwner();
	// What the toucher carries away: a fresh copy when the map item remains,
	// else the item itself; null refuses the pickup.
	virtual AInventory *CopyForToucher(AActor *toucher);
	// What to throw into the world when the owner drops the item, or null
	// when it cannot be dropped.
	virtual AInventory *CreateDropCopy();
	// Whether the taken map item remains in the map (staying or hidden).
	virtual bool DisposeAfterPickup();
	// A taken map item that does not remain leaves the map after one tic.
	virtual void VanishAfterPickup();
	// Whether a carried item (this or one after it in the chain) answers for
	// the offered one: true also when a full stack refuses it.
	virtual bool MergePickup(AInventory *offered);
	// Whether using the item took effect; atPickup for an auto-activation.
	virtual bool UseItem(bool atPickup);
	// Tells the item it travelled with its owner to another level.
	virtual void AfterTravel();
	virtual void OnOwnerDeath();
	// The damage hooks are passed along the chain: each item does its part
	// and hands the call to the next, so items see it in chain order.
	virtual void ReduceDamage(int32_t damage, FNameRef damageType, int32_t &newDamage);
	virtual void ScaleDamage(int32_t damage, FNameRef damageType, int32_t &newDamage, bool passive);
	// 16.16 factor of the owner's speed.
	virtual fixed_t SpeedMultiplier();
	// Changes the look the camera's weapon layers are drawn with; the answer
	// tells the items before this one what was done.
	virtual EWeaponSpriteAnswer AdjustWeaponSprite(FWeaponSpriteLook &look);
	// The item's screen blend (0: none); not chained.
	virtual uint32_t ScreenBlend();

	// The reappearance actions of the hidden states.
	static void RestorePosition(AActor *actor);
	static void ReappearWithFog(AActor *actor);
	static void ReappearSound(AActor *actor);
	static void ReappearQuiet(AActor *actor);

	// Tics a thrown item cannot be touched.
	static constexpr int32_t DropTouchDelay = 30;

	AActor *Owner;        // the actor that carries the item; null for a map item
	int32_t Amount;       // units the item stands for
	int32_t MaxAmount;    // most units one carrier holds; 0: never kept, only used
	int32_t RespawnTics;  // tics a taken map item stays hidden; 0: the game's own
	int32_t Icon;         // texture of the item's icon
	int32_t DropTime;     // tics until a thrown item may be touched again
	uint32_t ItemFlags;
	uint16_t PickupSound;
};

// The short flash that marks the spot of a taken PICKUPFLASH item.
class APickupFlash : public AActor
{
	DECLARE_OBJECT_CLASS(APickupFlash, AActor)
};

// The item class's own record (its native states and defaults).
extern FActorClassInfo AInventoryClassInfo;
extern FActorClassInfo APickupFlashClassInfo;

// The first flag word of the actor's class defaults (0 without defaults).
uint32_t P_DefaultFlags1(AActor *actor);

// Destroys every item of the owner's chain that the test picks.
template <typename FTest>
void P_DestroyInventoryItemsWhere(AActor *owner, FTest test)
{
	for (AInventory *item = owner->invchain, *next; item != nullptr; item = next)
	{
		next = item->invchain;
		if (test(item))
			item->Destroy();
	}
}

// Destroys items until the owner's chain is empty.
void P_DestroyAllInventory(AActor *owner);

// An ammunition type is a class whose parent is exactly this one; classes
// derived further are bigger pickups of their base type, which arrive as
// that type.
// The thinker list every item lives in, carried or not.
constexpr int InventoryStat = 37;

class AAmmo : public AInventory
{
	DECLARE_OBJECT_CLASS(AAmmo, AInventory)
public:
	int32_t BackpackAmount;     // units a backpack gives
	int32_t BackpackMaxAmount;  // the most one carrier holds with a backpack

	void Serialize(FArchive &arc) override;
	// Scaled for the skill; a bigger pickup becomes its base type, cut to
	// that type's maximum.
	AInventory *CopyForToucher(AActor *toucher) override;
	// A thrown item is not scaled again when picked up.
	AInventory *CreateDropCopy() override;
	// Takes its own class and the bigger pickups of it; the first rounds
	// may switch a player away from a weak weapon.
	bool MergePickup(AInventory *offered) override;
};

// The ammunition type an ammunition class (or bigger pickup) stands for:
// the class of its ancestry whose parent is exactly AAmmo; null for a null
// class or one not below AAmmo.
const FObjectClass *AMMO_BaseClass(const FObjectClass *type);

// Heals when touched; its max amount is the health limit of the pickup, 0
// the player's normal maximum.
class AHealth : public AInventory
{
	DECLARE_OBJECT_CLASS(AHealth, AInventory)
public:
	int32_t PrevHealth;  // the toucher's health before the pickup, for the low-health message

	bool PickUpBy(AActor *toucher) override;
	const char *GetPickupText() override;
};

// A carried heal used from the inventory bar; the amount it heals is its
// actor health field.
class AHealthPickup : public AInventory
{
	DECLARE_OBJECT_CLASS(AHealthPickup, AInventory)
public:
	AInventory *CopyForToucher(AActor *toucher) override;
	AInventory *CreateDropCopy() override;
	// Stacks only with the same class healing the same amount.
	bool MergePickup(AInventory *offered) override;
	bool UseItem(bool atPickup) override;
};

// Raises every ammunition maximum to its backpack maximum while carried.
class ABackpackItem : public AInventory
{
	DECLARE_OBJECT_CLASS(ABackpackItem, AInventory)
public:
	bool bDepleted;  // thrown: its first pickup gives no ammunition

	void Serialize(FArchive &arc) override;
	// Gives every ammunition type its backpack amount and maximum,
	// creating the missing ones.
	AInventory *CopyForToucher(AActor *toucher) override;
	AInventory *CreateDropCopy() override;
	// A further backpack only tops up the carried ammunition.
	bool MergePickup(AInventory *offered) override;
	// The ammunition maxima fall back to their normal values.
	void LeaveOwner() override;
};

// An item of the definition language: what it does when picked up, used
// or dropped is the chain of its Pickup, Use and Drop states.
class ACustomInventory : public AInventory
{
	DECLARE_OBJECT_CLASS(ACustomInventory, AInventory)
public:
	// A class with a Use state is carried for later use once its Pickup
	// chain succeeded (or it has none).
	bool PickUpBy(AActor *toucher) override;
	bool RunDropAction(AActor *dropper) override;
	bool UseItem(bool atPickup) override;
};

// Shows the whole map on the automap when touched.
class AMapRevealer : public AInventory
{
	DECLARE_OBJECT_CLASS(AMapRevealer, AInventory)
public:
	bool PickUpBy(AActor *toucher) override;
};

class AWeapon : public AInventory
{
	DECLARE_OBJECT_CLASS(AWeapon, AInventory)
public:
	// Weapon flags. The values are those the definition language's flag
	// names stand for; ALT_USES_BOTH has no name there.
	enum : uint32_t
	{
		NOAUTOFIRE = 0x1,
		READYSNDHALF = 0x2,
		DONTBOB = 0x4,
		AXEBLOOD = 0x8,
		NOALERT = 0x10,
		AMMO_OPTIONAL = 0x20,         // primary fire needs no ammunition
		ALT_AMMO_OPTIONAL = 0x40,     // alternate fire needs no ammunition
		PRIMARY_USES_BOTH = 0x80,     // primary fire needs and spends both types
		ALT_USES_BOTH = 0x100,        // alternate fire needs and spends both types
		WIMPY_WEAPON = 0x200,         // switched away from when ammunition is picked up
		POWERED_UP = 0x400,           // the powered form of its sister weapon
		NO_AUTO_SWITCH = 0x1000,      // never selected on pickup
		STAFF2_KICKBACK = 0x2000,
		CHEATNOTWEAPON = 0x8000000,   // not given by the weapons cheat
		BFG = 0x10000000,
		MELEEWEAPON = 0x20000000,
		EXPLOSIVE = 0x40000000,
	};

	uint32_t WeaponFlags;
	const FObjectClass *AmmoType1;  // ammunition classes; null: none
	const FObjectClass *AmmoType2;
	int32_t AmmoGive1;              // ammunition a pickup of the weapon gives
	int32_t AmmoGive2;
	int32_t AmmoUse1;               // ammunition a primary / alternate shot spends
	int32_t AmmoUse2;
	int32_t Kickback;
	fixed_t YAdjust;                // weapon sprite offset in full-screen view
	uint16_t UpSound;
	uint16_t ReadySound;
	const FObjectClass *SisterWeaponType;  // the twin given together with this one
	const FObjectClass *ProjectileType;    // what the bots take it to fire
	int32_t SelectionOrder;         // lower is preferred when choosing automatically
	fixed_t BotCombatDist;
	AInventory *Ammo1;              // the owner's ammunition items of the two types
	AInventory *Ammo2;
	AWeapon *SisterWeapon;          // the owner's item of the twin class
	bool bAltFire;                  // the current attack is the alternate one
	// The ammunition and twin classes a definition names, waiting until the
	// finishing checks turn them into the class fields; none once resolved.
	FNameRef AmmoTypeName1;
	FNameRef AmmoTypeName2;
	FNameRef SisterWeaponTypeName;

	void Serialize(FArchive &arc) override;
	// A dropped weapon never stays; else weapon stay, or a cooperative
	// game unless the deathmatch rules always apply.
	bool StaysAfterPickup() override;
	// Refused for a class without a Ready frame its sprite can draw.
	bool PickUpBy(AActor *toucher) override;
	// Brings the ammunition and the twin along and may make the weapon the
	// player's pending one.
	void JoinOwner(AActor *owner) override;
	AInventory *CopyForToucher(AActor *toucher) override;
	// Throws the normal twin for a powered one; a thrown weapon gives no
	// ammunition.
	AInventory *CreateDropCopy() override;
	// A copy of this class is always accepted, and marked taken only when
	// it added ammunition.
	bool MergePickup(AInventory *item) override;
	// Makes the weapon (or its powered twin under the power-up) the pending
	// one; a weapon is never used up.
	bool UseItem(bool atPickup) override;

	// This map weapon's ammunition added to the carried copy's items;
	// whether any was added.
	virtual bool TakeAmmoFromPickup(AWeapon *carried);
	virtual FActorState *SelectState();
	virtual FActorState *DeselectState();
	virtual FActorState *ReadyState();
	// Hold (AltHold) when re-firing and the class has one, else Fire
	// (AltFire).
	virtual FActorState *FireState(bool refire);
	virtual FActorState *AltFireState(bool refire);
	// Makes the weapon the ready one at once, raised from the bottom.
	virtual void RaiseNow();
	// The power-up ended: back to the normal twin.
	virtual void RevertPowered();

	// The owner when it is a player pawn with a player: the only owner
	// whose weapon record the weapon changes.
	APlayerPawn *OwnerPawn() const;
	FPlayer *OwnerPlayer() const;
};

class AKey : public AInventory
{
	DECLARE_OBJECT_CLASS(AKey, AInventory)
public:
	// Keys stay in the map for every player of a multiplayer game.
	bool StaysAfterPickup() override;
	// Outside multiplayer games a second key of a carried class is taken
	// and vanishes without changing anything.
	bool MergePickup(AInventory *offered) override;

	// Meaningful on the class default only: 0 for a key no lock uses, else
	// its order of first appearance in the lock definitions.
	uint8_t KeyNumber;
};

// A timed effect on its owner. It is never a map item: a giver (or other
// code) creates it and hands it over, and an unowned one destroys itself.
// Each kind starts and stops its effect through the two operations below;
// blend, fixed colormap and icon blink through the last BlinkTics.
class APowerup : public AInventory
{
	DECLARE_OBJECT_CLASS(APowerup, AInventory)
public:
	// Blend colours that stand for a fixed colormap of the renderer instead
	// of a blend (the alpha byte is 0), and the words powerup.color names
	// them by.
	struct FColormapMarker
	{
		const char *Word;
		uint32_t Color;
		int32_t Colormap;
	};
	static constexpr FColormapMarker ColormapMarkers[] = {
		{"INVERSEMAP", 0x00345678, 32},
		{"GOLDMAP", 0x009ABCDE, 33},
		{"REDMAP", 0x00BEEFEE, 34},
		{"GREENMAP", 0x00BEEFAD, 35},
	};
	// The closing stretch in which the effect blinks; the masks pick the
	// tics in which blend and colormap show and in which the icon hides.
	static constexpr int32_t BlinkTics = 128;
	static constexpr int32_t BlendShownMask = 8;
	static constexpr int32_t IconHiddenMask = 16;

	int32_t EffectTics;   // tics left; 0 or less never counts down
	uint32_t BlendColor;  // alpha in the top byte, then red, green, blue; or a colormap marker
	FNameRef Mode;        // a variant of the effect, for the kinds that have some

	void Serialize(FArchive &arc) override;
	// Stops the effect (once, and only while owned), then goes as an item.
	void Destroy() override;
	// Counts down; neither the actor's nor the item's tick runs.
	void Tick() override;
	bool DrawPowerupIcon(int x, int y) override;
	// The colormap blink; every kind's own effect tick starts with it.
	void TickEffect() override;
	// The offered power-up itself, its effect started on the toucher.
	AInventory *CopyForToucher(AActor *toucher) override;
	// Power-ups cannot be thrown.
	AInventory *CreateDropCopy() override;
	// A repeat of this class is taken only in the last BlinkTics (or always
	// with ALWAYSPICKUP) and restarts the duration when it is longer.
	bool MergePickup(AInventory *offered) override;
	void OnOwnerDeath() override;
	uint32_t ScreenBlend() override;

	// The effect on the owner begins and ends; nothing in the base class.
	virtual void StartEffect();
	virtual void StopEffect();

	// The fixed colormap a blend colour stands for, 0 for a real blend.
	static int32_t ColormapOfMarker(uint32_t color);
	// A duration as the power-up runs it: a negative one for its absolute
	// value, the most negative one as the longest.
	static int32_t DurationOf(int32_t effectTics);
	// Whether blend and colormap show in this tic, and whether the icon does.
	bool BlendShown() const;
	bool IconShown() const;
};

// While carried, weapons with a powered twin select that twin.
class APowerWeaponLevel2 : public APowerup
{
	DECLARE_OBJECT_CLASS(APowerWeaponLevel2, APowerup)
public:
	static constexpr int32_t Duration = 1400;
	// The ready weapon becomes its powered twin at once, and back at the end.
	void StartEffect() override;
	void StopEffect() override;
};

// Also the respawn protection. Its mode, or else the owner class's,
// adds reflection or a flickering ghost look.
class APowerInvulnerable : public APowerup
{
	DECLARE_OBJECT_CLASS(APowerInvulnerable, APowerup)
public:
	static constexpr int32_t Duration = 1050;
	// The bit of the effect word that marks a fresh respawn's protection.
	static constexpr uint32_t RespawnProtectionMarker = 0x20;
	// The ghost look's two alphas and the level tics at which it steps.
	static constexpr fixed_t GhostBrightAlpha = 0x9800;
	static constexpr fixed_t GhostDimAlpha = 0x6800;
	static constexpr int32_t GhostStepMask = 7;
	static constexpr int32_t GhostCycleMask = 31;

	void TickEffect() override;
	void StartEffect() override;
	void StopEffect() override;
	// The ghost's weapon fades with its owner (a_powerupvisibility.cpp).
	EWeaponSpriteAnswer AdjustWeaponSprite(FWeaponSpriteLook &look) override;
};

// Armour lowers the damage its owner takes through the chain's damage hook.
// The percentage armour is one worn ABasicArmor that pickups replace and
// bonuses add to; the third game's slot armour is one ATalvoArmor whose
// pieces wear down with every hit. Every player body carries one of each.
// Sums of definition values are taken in 64 bits and clamped to 32.
class AArmor : public AInventory
{
	DECLARE_OBJECT_CLASS(AArmor, AInventory)
};

// The worn percentage armour: its amount is the armour points, its max
// amount the save amount of the pickup last worn.
class ABasicArmor : public AArmor
{
	DECLARE_OBJECT_CLASS(ABasicArmor, AArmor)
public:
	fixed_t SaveFraction;   // share of each hit the armour takes (0x5555 one third)
	int32_t BonusCapacity;  // points above a bonus's max save amount that bonuses may fill

	void Serialize(FArchive &arc) override;
	// Chooses the game's icon for the save fraction while it has none.
	void Tick() override;
	AInventory *CopyForToucher(AActor *toucher) override;
	// A second worn armour of this exact class is refused.
	bool MergePickup(AInventory *offered) override;
	// Spent armour puts on the best carried armour pickup at once.
	void ReduceDamage(int32_t damage, FNameRef damageType, int32_t &newDamage) override;
};

// Map armour, worn when used: it replaces the armour its owner wears.
class ABasicArmorPickup : public AArmor
{
	DECLARE_OBJECT_CLASS(ABasicArmorPickup, AArmor)
public:
	fixed_t SavePercent;  // save fraction (16.16) of the worn armour
	int32_t SaveAmount;   // points of the worn armour

	void Serialize(FArchive &arc) override;
	AInventory *CopyForToucher(AActor *toucher) override;
	bool UseItem(bool atPickup) override;
};

// Adds to the armour its owner wears.
class ABasicArmorBonus : public AArmor
{
	DECLARE_OBJECT_CLASS(ABasicArmorBonus, AArmor)
public:
	fixed_t SavePercent;    // save fraction (16.16) when no armour is worn yet
	int32_t MaxSaveAmount;  // the bonus fills the worn armour up to this
	int32_t SaveAmount;     // points added
	int32_t MaxBonus;       // points added to the bonus capacity
	int32_t MaxBonusMax;    // the most the bonus capacity grows to

	void Serialize(FArchive &arc) override;
	AInventory *CopyForToucher(AActor *toucher) override;
	bool UseItem(bool atPickup) override;
};

// The third game's slot armour: four pieces and the player class's own
// slot, each a 16.16 share of 100. A piece offered to it names its slot in
// its health field; an amount of 0 is a full piece of that slot, any other
// amount that many 5-point units.
class ATalvoArmor : public AArmor
{
	DECLARE_OBJECT_CLASS(ATalvoArmor, AArmor)
public:
	static constexpr int NumPieces = 4;
	static constexpr int ClassSlot = NumPieces;  // the player class's own slot
	static constexpr int NumSlots = NumPieces + 1;
	fixed_t SlotValues[NumSlots];
	fixed_t Increments[NumPieces];  // what a full piece of each slot is worth

	void Serialize(FArchive &arc) override;
	AInventory *CopyForToucher(AActor *toucher) override;
	// Slot armour is never thrown.
	AInventory *CreateDropCopy() override;
	bool MergePickup(AInventory *offered) override;
	void ReduceDamage(int32_t damage, FNameRef damageType, int32_t &newDamage) override;
	// Adds the piece by the slot rule; whether it took it.
	bool AddPiece(const AInventory *piece);
};

// The bonus fields that numbered defaults 90 to 92 set; nothing for a class
// that is no armour bonus.
void SetArmorBonusDefault(EDefaultProperty number, const FDefaultValue &value);

// A map artifact or defined item that, when used, creates a powerup of its
// type for its owner. A zero duration, colour or mode keeps the powerup
// class's own.
class APowerupGiver : public AInventory
{
	DECLARE_OBJECT_CLASS(APowerupGiver, AInventory)
public:
	const FObjectClass *PowerupType;  // null gives nothing
	int32_t EffectTics;
	uint32_t BlendColor;  // alpha in the top byte, then red, green, blue; or a colormap marker
	FNameRef Mode;

	// A type that is no power-up class refuses the savegame.
	void Serialize(FArchive &arc) override;
	// Offers a new power-up of the type to the owner: used up when taken,
	// kept when refused.
	bool UseItem(bool atPickup) override;
};
extern FActorClassInfo APowerupClassInfo;
extern FActorClassInfo APowerupGiverClassInfo;

// An item used on the line or thing that expects its number; the
// use-all-items command skips it.
class APuzzleItem : public AInventory
{
	DECLARE_OBJECT_CLASS(APuzzleItem, AInventory)
public:
	int32_t PuzzleItemNumber;  // matched against the number a line or thing expects

	void Serialize(FArchive &arc) override;
	// Every player of a multiplayer game needs the item: it stays.
	bool StaysAfterPickup() override;
	// In a cooperative game a second copy of a carried class is refused, so
	// that the staying item is left for the players who lack it.
	bool MergePickup(AInventory *offered) override;
	// Tries the item on what is straight ahead; on failure the owner hears
	// and reads so.
	bool UseItem(bool atPickup) override;
};

// The text a failed use of the puzzle class shows: its own message, else
// the string table's; a leading '$' names a string-table key. Never null.
const char *INV_PuzzleFailText(const FObjectClass *puzzleClass);

// One piece of a weapon that is given whole once its pieces are complete.
class AWeaponPiece : public AInventory
{
	DECLARE_OBJECT_CLASS(AWeaponPiece, AInventory)
public:
	uint32_t PieceValue;                // this piece's bit of the weapon's piece mask
	const FObjectClass *WeaponClass;    // the weapon the pieces make
	AWeapon *FullWeapon;                // the weapon this pickup completed, else null
	// The weapon class a definition names, waiting until the finishing
	// checks turn it into WeaponClass; none once resolved.
	FNameRef WeaponClassName;

	void Serialize(FArchive &arc) override;
	// The weapons' own stay rule.
	bool StaysAfterPickup() override;
	// Adds the piece to the toucher's holder (with the weapon's ammunition)
	// and gives the weapon once every piece is held.
	bool PickUpBy(AActor *toucher) override;
	// The completing pickup announces the whole weapon.
	const char *GetPickupText() override;
	void StartPickupSound(AActor *toucher) override;
};

// The hidden record of which pieces of one weapon its owner holds.
class AWeaponHolder : public AInventory
{
	DECLARE_OBJECT_CLASS(AWeaponHolder, AInventory)
public:
	uint32_t PiecesHeld;              // the bits of the pieces taken so far
	const FObjectClass *WeaponClass;  // the weapon the pieces make

	void Serialize(FArchive &arc) override;
};

// The most pieces one weapon may be made of: one bit each in a holder.
constexpr int32_t MaxPiecesPerWeapon = 32;
// The pieces the weapon class needs (the low byte of its default health).
int32_t WPN_PieceCount(const FObjectClass *weaponClass);
// The holder mask of a complete weapon of that many pieces; 0 for a count
// no holder can complete (0 or more than a holder holds).
uint32_t WPN_CompletePieceMask(int32_t pieceCount);
// Whether a map weapon (or a piece of one) stays for the next player: a
// thrown one never does, else weapon stay, or a cooperative game unless
// the deathmatch rules always apply.
bool WPN_StaysInMap(const AActor *item);

// Creates an item of the class at the origin (never a replacement) and
// offers it to the actor: the item, or null when it was refused (and
// destroyed) or the class is no item class.
AInventory *P_GiveNewItem(AActor *actor, const FObjectClass *itemClass);
// The same with that amount and marked DROPPED; whether the actor took it. A
// null class gives nothing.
bool P_GiveNewItemAmount(AActor *actor, const FObjectClass *itemClass, int32_t amount);

// The product (16.16) of the speed factors of the owner's items: 1.0 with
// none.
fixed_t INV_SpeedFactor(const AActor *owner);

// The item after or before this one in the inventory bar, or null.
AInventory *INV_NextInBar(AInventory *item);
AInventory *INV_PrevInBar(AInventory *item);
// Gives the actor the quest item that the class's give-quest number names,
// when that is 1 to 30.
void INV_GiveQuestItem(const FObjectClass *itemClass, AActor *actor);

// The last pickup message shown: at most one per tic and text.
struct FLastPickupMessage
{
	int32_t Tic = -1;
	const char *Text = nullptr;
	void Reset() { *this = FLastPickupMessage(); }
};
extern FLastPickupMessage LastPickupMessage;
