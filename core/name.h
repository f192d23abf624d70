// Names: interned, case-insensitive texts addressed by a 32-bit index into the
// one global name table, so that comparing two names is comparing two ints.
//
// The first names are predefined in a fixed order and usable as constants.
// The table is plain data that starts zeroed and fills itself on first use, so
// a static initialiser of any file may make names whatever the order in which
// files are initialised.
#pragma once

#include <cstddef>
#include <cstdint>

// The predefined names, in index order. Their order is fixed: code and data
// refer to them by index.
#define QUORL_PREDEFINED_NAMES(ENTRY) \
	ENTRY(None) ENTRY(Super) ENTRY(Object) ENTRY(Actor) ENTRY(Untranslated) ENTRY(Tesk) \
	ENTRY(Morvane) ENTRY(Talvo) ENTRY(Vendil) ENTRY(Blood) ENTRY(BloodSplatter) ENTRY(AxeBlood) \
	ENTRY(Spray) ENTRY(Ghost) ENTRY(Reflective) ENTRY(Mana) ENTRY(Armor) ENTRY(Auto) ENTRY(Weapon) \
	ENTRY(Voice) ENTRY(Item) ENTRY(Body) ENTRY(SoundSlot5) ENTRY(SoundSlot6) ENTRY(SoundSlot7) \
	ENTRY(Platform) ENTRY(PlatformMetal) ENTRY(Silence) ENTRY(Lava) ENTRY(Water) ENTRY(Ice) \
	ENTRY(Earth) ENTRY(PlatformMetal2) ENTRY(DoorNormal) ENTRY(DoorHeavy) ENTRY(DoorMetal) \
	ENTRY(DoorCreak) ENTRY(DoorMetal2) ENTRY(Wind) ENTRY(BulletPuff) ENTRY(Fatso) ENTRY(Arachnotron) \
	ENTRY(BaronOfHell) ENTRY(Cyberdemon) ENTRY(SpiderMastermind) ENTRY(Ironlich) ENTRY(Minotaur) \
	ENTRY(Sorcerer2) ENTRY(Berserk) ENTRY(Soulsphere) ENTRY(Megasphere) ENTRY(TeskPlayer) \
	ENTRY(MorvanePlayer) ENTRY(VendilPlayer) ENTRY(FighterPlayer) ENTRY(ClericPlayer) \
	ENTRY(MagePlayer) ENTRY(ChickenPlayer) ENTRY(PigPlayer) ENTRY(ArtiPoisonBag1) \
	ENTRY(ArtiPoisonBag2) ENTRY(ArtiPoisonBag3) ENTRY(QuestItem) ENTRY(ArtiHealth) \
	ENTRY(ArtiSuperHealth) ENTRY(MedicalKit) ENTRY(MedPatch) ENTRY(ArtiFly) ENTRY(Clip) ENTRY(Shell) \
	ENTRY(RocketAmmo) ENTRY(Cell) ENTRY(Mana1) ENTRY(Mana2) ENTRY(ClipOfBullets) ENTRY(PoisonBolts) \
	ENTRY(ElectricBolts) ENTRY(HEGrenadeRounds) ENTRY(PhosphorusGrenadeRounds) ENTRY(MiniMissiles) \
	ENTRY(EnergyPod) ENTRY(VendilCrossbow) ENTRY(AssaultGun) ENTRY(FlameThrower) \
	ENTRY(MiniMissileLauncher) ENTRY(VendilGrenadeLauncher) ENTRY(Mauler) ENTRY(Chicken) ENTRY(Pig) \
	ENTRY(Spawn) ENTRY(See) ENTRY(Pain) ENTRY(Melee) ENTRY(Missile) ENTRY(Crash) ENTRY(Death) \
	ENTRY(Raise) ENTRY(Wound) ENTRY(Heal) ENTRY(Crush) ENTRY(Yes) ENTRY(No) ENTRY(Greetings) \
	ENTRY(XDeath) ENTRY(Burn) ENTRY(Disintegrate) ENTRY(Select) ENTRY(Deselect) ENTRY(Ready) \
	ENTRY(Fire) ENTRY(Hold) ENTRY(AltFire) ENTRY(AltHold) ENTRY(Flash) ENTRY(AltFlash) ENTRY(Active) \
	ENTRY(Inactive) ENTRY(Pickup) ENTRY(Use) ENTRY(Drop) ENTRY(Drowning) ENTRY(Slime) \
	ENTRY(Telefrag) ENTRY(Falling) ENTRY(Suicide) ENTRY(Exit) ENTRY(Railgun) ENTRY(Poison) \
	ENTRY(Electric) ENTRY(BFGSplash) ENTRY(DrainLife) ENTRY(Massacre) ENTRY(Extreme) ENTRY(Random) \
	ENTRY(Random2) ENTRY(Cos) ENTRY(Sin) ENTRY(Alpha) ENTRY(Angle) ENTRY(Args) ENTRY(CeilingZ) \
	ENTRY(FloorZ) ENTRY(Health) ENTRY(Pitch) ENTRY(Special) ENTRY(TID) ENTRY(TIDtoHate) \
	ENTRY(WaterLevel) ENTRY(X) ENTRY(Y) ENTRY(Z) ENTRY(MomX) ENTRY(MomY) ENTRY(MomZ) ENTRY(MapSpot) \
	ENTRY(PatrolPoint) ENTRY(PatrolSpecial) ENTRY(Communicator)

enum EPredefinedName : int32_t
{
#define QUORL_NAME_ENUM(name) NAME_##name,
	QUORL_PREDEFINED_NAMES(QUORL_NAME_ENUM)
#undef QUORL_NAME_ENUM
	NUM_PREDEFINED_NAMES
};

// Whether a lookup may add an absent name. An enum rather than a bool, so a
// call cannot silently mean the opposite.
enum class ENameLookup : uint8_t
{
	Create,
	NoCreate,
};

class FNameTable
{
public:
	// Constant-initialised: the global table is all zero until its first use.
	constexpr FNameTable() = default;
	~FNameTable();

	FNameTable(const FNameTable &) = delete;
	FNameTable &operator=(const FNameTable &) = delete;

	// The index of a text; null gives 0. An absent text is added, or gives 0
	// with ENameLookup::NoCreate.
	int32_t Lookup(const char *text, ENameLookup mode = ENameLookup::Create);
	// The same for the first length characters of text, which need not be
	// terminated there.
	int32_t LookupLen(const char *text, size_t length, ENameLookup mode = ENameLookup::Create);

	// The text of an index below Count(), in the letter case it was first
	// registered with.
	const char *TextAt(int32_t index);
	int32_t Count() const { return NumEntries; }

private:
	struct FNameBlock;
	struct FNameEntry
	{
		const char *Text;
		uint32_t Hash;
		int32_t Next;  // next entry of the same bucket, -1 at the end
	};

	static constexpr int HashSize = 1024;

	FNameBlock *Blocks = nullptr;  // newest first
	FNameEntry *Entries = nullptr;
	int32_t NumEntries = 0;
	int32_t MaxEntries = 0;
	int32_t Buckets[HashSize] = {};
	bool Inited = false;

	void Init();
	int32_t Insert(const char *text, size_t length, uint32_t hash, int bucket);
};

extern FNameTable NameTable;

class FNameRef
{
public:
	constexpr FNameRef() = default;
	constexpr FNameRef(EPredefinedName name) : Index(name) {}
	explicit FNameRef(const char *text, ENameLookup mode = ENameLookup::Create)
		: Index(NameTable.Lookup(text, mode))
	{
	}
	FNameRef(const char *text, size_t length, ENameLookup mode = ENameLookup::Create)
		: Index(NameTable.LookupLen(text, length, mode))
	{
	}

	int32_t GetIndex() const { return Index; }
	const char *GetText() const { return NameTable.TextAt(Index); }

	friend bool operator==(FNameRef, FNameRef) = default;

private:
	int32_t Index = 0;
};
