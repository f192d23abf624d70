// The TERRAIN reader. Every TERRAIN lump is read in resource order, so a later
// lump changes or replaces what an earlier one defined. Missing sounds,
// classes, splashes, flats and terrains are printed and read as "none";
// only syntax errors stop start-up.
#include "play/world/p_terrain.h"

#include <strings.h>

#include "console/c_print.h"
#include "core/m_misc.h"
#include "core/objectclass.h"
#include "core/sc_man.h"
#include "core/w_wad.h"
#include "game/d_gameprofile.h"
#include "core/m_random.h"
#include "maps/r_defs.h"
#include "play/actors/actor.h"
#include "play/actors/p_enemy.h"
#include "play/actors/p_mobj.h"
#include "play/actors/p_player.h"
#include "play/world/p_specials.h"
#include "sound/s_sound.h"
#include "sound/s_soundtable.h"
#include "video/v_texture.h"

// Turns the TERRAIN text into tables of splashes and terrains, and at play time uses them to
// decide what an actor throws up when it meets a floor. P_ReadTerrainDefinitions resets the
// tables, then reads the lumps through the keyword tables, which tie each word to a record member.
// Records refer to each other by index: a flat's map entry picks a terrain, and the terrain's
// splash number picks a splash. P_TerrainSplash follows that chain from the sector's floor
// picture, spawns the actors and plays the sound. The texture registry must be filled before
// reading, because its count sizes the flat map.
FTerrainTables Terrains;
FRandomStream ChunkRandom("Chunk");

namespace
{
constexpr const char *LumpName = "TERRAIN";
// The map holds 16-bit terrain numbers.
constexpr unsigned MaxTerrains = 65536;

// Friction: the scale from the lump's number to the fixed-point value, and
// the limits of the resulting move factor.
constexpr double FrictionScale = 786400.0;
constexpr int32_t FrictionBase = 0xD001;
constexpr int32_t NormalFriction = 0xE800;
constexpr int32_t MinMoveFactor = 32;
constexpr int32_t MaxMoveFactor = 0x25A;

// Splashes: lighter actors make the small splash; monsters and players
// landing slower than this make none.
constexpr int32_t SmallSplashMass = 10;
constexpr fixed_t SplashFallSpeed = -0x50000;
constexpr int SplashSoundChannel = 3;
// A height sector's floor picture is the floor's only while it is not
// ignored and clips the fake planes.
constexpr uint16_t HeightPictureMask = SECF_IgnoreHeightSec | SECF_ClipFakePlanes;

// The position of a word here is its TL_ value, so the list and the enum must keep the same order;
// the null ends the list for SC_RequireMatch.
const char *const TopLevelWords[] = {"splash", "terrain", "floor", "iftesk", "ifmorvane", "iftalvo", "ifvendil", "endif", nullptr};
enum
{
	TL_Splash,
	TL_Terrain,
	TL_Floor,
	TL_IfTesk,
	TL_IfMorvane,
	TL_IfTalvo,
	TL_IfVendil,
	TL_EndIf,
};
// The game type each conditional keyword admits, from TL_IfTesk on.
constexpr uint32_t ConditionalGames[] = {GAME_Tesk, GAME_Morvane, GAME_Talvo, GAME_Vendil};

// DamageType and Friction set no member pointer in the field tables; FBlockReader::StoreCustom
// writes their terrain fields by name.
enum class EValueKind : uint8_t
{
	End,
	Fixed,
	Sound,
	Byte,
	Class,
	Splash,
	Float,
	Time,
	Flag,
	Integer,
	DamageType,
	Friction,
};

// One keyword of a block: the field it stores and how its value is read.
// Only the member pointer of the kind's field type is set.
template <class Record>
struct FBlockField
{
	const char *Keyword;
	EValueKind Kind;
	int32_t Record::*Int = nullptr;
	uint8_t Record::*Byte = nullptr;
	uint32_t Record::*Sound = nullptr;
	FObjectClass *Record::*Class = nullptr;
	float Record::*Float = nullptr;
};

using FSplashField = FBlockField<FSplashRecord>;
using FTerrainField = FBlockField<FTerrainRecord>;

// Read uses a keyword's index to pick its row. A row whose pointer does not fit its Kind would
// make Store go through a null member pointer, so Byte and Flag need .Byte, while Fixed, Time,
// Integer and Splash need .Int.
const FSplashField SplashFields[] = {
	{.Keyword = "}", .Kind = EValueKind::End},
	{.Keyword = "smallsound", .Kind = EValueKind::Sound, .Sound = &FSplashRecord::smallsound},
	{.Keyword = "smallclip", .Kind = EValueKind::Fixed, .Int = &FSplashRecord::smallclip},
	{.Keyword = "sound", .Kind = EValueKind::Sound, .Sound = &FSplashRecord::sound},
	{.Keyword = "smallclass", .Kind = EValueKind::Class, .Class = &FSplashRecord::smallclass},
	{.Keyword = "baseclass", .Kind = EValueKind::Class, .Class = &FSplashRecord::baseclass},
	{.Keyword = "chunkclass", .Kind = EValueKind::Class, .Class = &FSplashRecord::chunkclass},
	{.Keyword = "chunkxvelshift", .Kind = EValueKind::Byte, .Byte = &FSplashRecord::chunkxvelshift},
	{.Keyword = "chunkyvelshift", .Kind = EValueKind::Byte, .Byte = &FSplashRecord::chunkyvelshift},
	{.Keyword = "chunkzvelshift", .Kind = EValueKind::Byte, .Byte = &FSplashRecord::chunkzvelshift},
	{.Keyword = "chunkbasezvel", .Kind = EValueKind::Fixed, .Int = &FSplashRecord::chunkbasezvel},
	{.Keyword = "noalert", .Kind = EValueKind::Flag, .Byte = &FSplashRecord::noalert},
};

const FTerrainField TerrainFields[] = {
	{.Keyword = "}", .Kind = EValueKind::End},
	{.Keyword = "splash", .Kind = EValueKind::Splash, .Int = &FTerrainRecord::splash},
	{.Keyword = "damageamount", .Kind = EValueKind::Integer, .Int = &FTerrainRecord::damageamount},
	{.Keyword = "damagetype", .Kind = EValueKind::DamageType},
	{.Keyword = "damagetimemask", .Kind = EValueKind::Integer, .Int = &FTerrainRecord::damagetimemask},
	{.Keyword = "footclip", .Kind = EValueKind::Fixed, .Int = &FTerrainRecord::footclip},
	{.Keyword = "stepvolume", .Kind = EValueKind::Float, .Float = &FTerrainRecord::stepvolume},
	{.Keyword = "walkingsteptime", .Kind = EValueKind::Time, .Int = &FTerrainRecord::walkingsteptime},
	{.Keyword = "runningsteptime", .Kind = EValueKind::Time, .Int = &FTerrainRecord::runningsteptime},
	{.Keyword = "leftstepsounds", .Kind = EValueKind::Sound, .Sound = &FTerrainRecord::leftstepsounds},
	{.Keyword = "rightstepsounds", .Kind = EValueKind::Sound, .Sound = &FTerrainRecord::rightstepsounds},
	{.Keyword = "liquid", .Kind = EValueKind::Flag, .Byte = &FTerrainRecord::liquid},
	{.Keyword = "friction", .Kind = EValueKind::Friction},
};

// The keyword list SC_RequireMatch takes, built from a field table.
template <class Record, size_t N>
struct FKeywordList
{
	// One slot more than the fields, for the terminating null; word i belongs to field i, so a
	// matched index can be used on the field table directly.
	const char *Words[N + 1];
	explicit FKeywordList(const FBlockField<Record> (&fields)[N])
	{
		for (size_t i = 0; i < N; ++i)
			Words[i] = fields[i].Keyword;
		Words[N] = nullptr;
	}
};

// Returns the index of the first record with the name, ignoring case, or -1. The search is linear,
// and serves reading only; play goes by the stored indices.
template <class Record>
int FindByName(const TArray<Record> &table, const char *name)
{
	for (unsigned i = 0; i < table.Size(); ++i)
	{
		if (strcasecmp(table[i].name.GetText(), name) == 0)
			return int(i);
	}
	return -1;
}

// Turns the lump's number into friction and move factor. For 1.0, 786400 / 128 is 6143, plus
// 0xD001 gives 0xE800, normal friction, and the factor is 6290 * 1024 / 0x1100 + 568 = 2048. For
// 2.0 the sum reaches FRACUNIT and both values take their upper limits. For 0 it is 0xD001, where
// the lower formula goes negative and the factor is raised to 32. Saturating before the division
// keeps huge numbers from overflowing the sum.
void StoreFriction(FTerrainRecord &terrain, double value)
{
	const int32_t fr = SaturateToInt32(value * FrictionScale) / 128 + FrictionBase;
	if (fr <= 0)
	{
		terrain.friction = 0;
		terrain.moveFactor = MinMoveFactor;
		return;
	}
	if (fr >= FRACUNIT)
	{
		terrain.friction = FRACUNIT;
		terrain.moveFactor = MaxMoveFactor;
		return;
	}
	terrain.friction = fr;
	// Normal friction itself takes the upper formula, so a floor declared
	// normal moves at the normal factor (2048), as sector friction does.
	const int32_t factor = fr >= NormalFriction ? ((0x10092 - fr) * 1024) / 0x1100 + 568 : (fr * 10 - 0x89008) / 128;
	terrain.moveFactor = factor < MinMoveFactor ? MinMoveFactor : factor;
}

// Reads a block of one record, naming it in messages as "<kind> <name>".
class FBlockReader
{
public:
	FBlockReader(FScriptScanner &sc, const char *kind, const char *name) : Sc(sc), Kind(kind), Name(name) {}

	template <class Record, size_t N>
	void Read(Record &record, const FBlockField<Record> (&fields)[N])
	{
		// Built once for each pairing of record type and table size, from the first table passed
		// in. A second table with the same record type and length would silently be matched
		// against the first one's words.
		static const FKeywordList<Record, N> words(fields);
		for (;;)
		{
			// The opening brace has already been consumed by OpenRecord, so the loop starts at the
			// first keyword and ends at the "}" row. A keyword given twice keeps its last value,
			// except that flags just stay set.
			Sc.SC_RequireString();
			const FBlockField<Record> &field = fields[Sc.SC_RequireMatch(words.Words)];
			if (field.Kind == EValueKind::End)
				return;
			Store(record, field);
		}
	}

private:
	// Instantiated for both record types, so every case must compile for each; that is why the two
	// kinds without a pointer go through an overloaded function.
	template <class Record>
	void Store(Record &record, const FBlockField<Record> &field)
	{
		switch (field.Kind)
		{
		case EValueKind::End: break;
		case EValueKind::Fixed: record.*field.Int = ReadScaled(double(FRACUNIT)); break;
		case EValueKind::Time: record.*field.Int = ReadScaled(double(TICRATE)); break;
		case EValueKind::Integer:
			Sc.SC_RequireNumber();
			record.*field.Int = Sc.IntValue;
			break;
		case EValueKind::Byte:
			Sc.SC_RequireNumber();
			// Only the low eight bits are kept: 256 is stored as 0 and -1 as 255.
			record.*field.Byte = uint8_t(Sc.IntValue);
			break;
		// A flag takes no value and can only be turned on. A "modify" block cannot clear it; a
		// full redefinition does, by restoring the default first.
		case EValueKind::Flag: record.*field.Byte = 1; break;
		case EValueKind::Float:
			Sc.SC_RequireFloat();
			record.*field.Float = float(Sc.FloatValue);
			break;
		case EValueKind::Sound: record.*field.Sound = ReadSound(); break;
		case EValueKind::Class: record.*field.Class = ReadClass(); break;
		case EValueKind::Splash: record.*field.Int = ReadSplash(); break;
		case EValueKind::DamageType:
		case EValueKind::Friction: StoreCustom(record, field.Kind); break;
		}
	}

	// Does nothing, since no row of SplashFields has a custom kind; it exists so that Store
	// compiles for splashes.
	void StoreCustom(FSplashRecord &, EValueKind) {}
	void StoreCustom(FTerrainRecord &terrain, EValueKind kind)
	{
		if (kind == EValueKind::DamageType)
		{
			Sc.SC_RequireString();
			// Lava burns: its damage is fire damage.
			terrain.damagetype = strcasecmp(Sc.TokenText, "Lava") == 0 ? FNameRef(NAME_Fire) : FNameRef(Sc.TokenText);
			return;
		}
		Sc.SC_RequireFloat();
		StoreFriction(terrain, Sc.FloatValue);
	}

	// Multiplies the number by the scale and saturates it, so 1.0 becomes FRACUNIT for a Fixed
	// value and TICRATE tics for a Time value.
	int32_t ReadScaled(double scale)
	{
		Sc.SC_RequireFloat();
		return SaturateToInt32(Sc.FloatValue * scale);
	}

	// An unknown sound is reported but its id of 0 is still stored, so under "modify" it replaces
	// the sound set before.
	uint32_t ReadSound()
	{
		Sc.SC_RequireString();
		const uint32_t id = S_SoundIdOf(Sc.TokenText);
		if (id == 0)
			C_Print("Unknown sound %s in %s %s\n", Sc.TokenText, Kind, Name);
		return id;
	}

	FObjectClass *ReadClass()
	{
		Sc.SC_RequireString();
		// "None" is the silent way to ask for no actor; other words that do not name an Actor
		// class give the same null with a message.
		if (strcasecmp(Sc.TokenText, "None") == 0)
			return nullptr;
		FObjectClass *type = FObjectClass::FindClassNamed(Sc.TokenText);
		if (type != nullptr && type->IsDescendantOf(&AActor::StaticClass))
			return type;
		C_Print("%s is not an Actor (in %s %s)\n", Sc.TokenText, Kind, Name);
		return nullptr;
	}

	int32_t ReadSplash()
	{
		Sc.SC_RequireString();
		// The terrain keeps an index, so a splash must be defined before the terrain that names
		// it. Redefining the splash later reuses its slot, and terrains already pointing there get
		// the new version.
		const int splash = FindByName(Terrains.SplashTable, Sc.TokenText);
		if (splash < 0)
			C_Print("Splash %s is not defined yet (in %s %s)\n", Sc.TokenText, Kind, Name);
		return splash < 0 ? NoSplash : splash;
	}

	FScriptScanner &Sc;
	const char *Kind;
	const char *Name;
};

// A record by name, appended with its defaults when new. Without "modify"
// an existing record is reset to its defaults, so a redefinition replaces it
// whole.
template <class Record>
Record &OpenRecord(FScriptScanner &sc, TArray<Record> &table)
{
	sc.SC_RequireString();
	// The name is taken now because reading the next token replaces TokenText.
	const FNameRef name(sc.TokenText);
	int index = FindByName(table, sc.TokenText);
	if (index < 0)
	{
		// The limit keeps the highest index at 65535, the largest a 16-bit entry of the flat map
		// can hold. Existing records can still be changed when the table is full.
		if (table.Size() >= MaxTerrains)
			sc.SC_RaiseScriptError("Too many definitions (at most %u)", MaxTerrains);
		index = int(table.Push(Record{}));
		table[index].name = name;
	}
	sc.SC_RequireString();
	if (sc.SC_TokenIs("modify"))
	{
		sc.SC_RequireString();
	}
	else
	{
		table[index] = Record{};
		table[index].name = name;
	}
	if (!sc.SC_TokenIs("{"))
		sc.SC_RaiseScriptError("Expected {");
	// The reference points into the array, so nothing may be appended to this table while the
	// block is being read. Reading a terrain only looks splashes up, which keeps this true.
	return table[index];
}

template <class Record, size_t N>
void ReadDefinition(FScriptScanner &sc, TArray<Record> &table, const char *kind, const FBlockField<Record> (&fields)[N])
{
	Record &record = OpenRecord(sc, table);
	FBlockReader(sc, kind, record.name.GetText()).Read(record, fields);
}

void ReadFloor(FScriptScanner &sc)
{
	sc.SC_RequireString();
	const int texture = R_LookupTexture(sc.TokenText, USE_Flat, LOOKUP_AnyUseType);
	if (texture < 0)
	{
		C_Print("Unknown flat %s\n", sc.TokenText);
		// The terrain name is still consumed, or the top-level loop would take it for a keyword
		// and stop with a syntax error.
		sc.SC_RequireString();
		return;
	}
	sc.SC_RequireString();
	int terrain = FindByName(Terrains.TerrainTable, sc.TokenText);
	if (terrain < 0)
	{
		C_Print("Unknown terrain %s\n", sc.TokenText);
		// Entry 0 is the "Solid" record pushed by Reset, so the flat still maps to a valid
		// terrain.
		terrain = 0;
	}
	if (unsigned(texture) < Terrains.FlatTerrainMap.Size())
		Terrains.FlatTerrainMap[texture] = uint16_t(terrain);
}

// Inside a conditional block for another game: only braces and "endif"
// count.
bool SkipToken(FScriptScanner &sc, int &depth)
{
	// An "endif" within braces is passed over. Conditionals are not counted, so the first "endif"
	// outside braces ends the skip, whatever was opened before it.
	if (depth <= 0 && sc.SC_TokenIs("endif"))
		return false;
	if (sc.SC_TokenIs("{"))
	{
		++depth;
	}
	else if (sc.SC_TokenIs("}"))
	{
		if (depth <= 0)
			sc.SC_RaiseScriptError("Too many left braces ('}')");
		--depth;
	}
	return true;
}

// A random value shifted left; shifts of a word or more give 0.
fixed_t Shifted(int value, uint8_t shift)
{
	// Shifting a 32-bit value by 32 or more is undefined in C++, and the lump can give any byte.
	// The shift is done unsigned so that negative values work too: -3 shifted by 10 gives -3072.
	if (shift >= 32)
		return 0;
	return fixed_t(uint32_t(value) << shift);
}

bool MakesNoSplash(const AActor *actor)
{
	if ((actor->flagword2 & AActor::MF2_FLOATBOB) != 0 || (actor->flagword3 & AActor::MF3_DONTSPLASH) != 0)
		return true;
	// A player being predicted makes no splash, so prediction creates no actors here and draws
	// nothing from ChunkRandom.
	return actor->playerrecord != nullptr && (actor->playerrecord->stateFlags & PLF_PREDICTING) != 0;
}

int SplashFloorPicture(const FSector *sector)
{
	const FSector *heights = sector->HeightSector;
	if (heights != nullptr && (heights->MoreFlags & HeightPictureMask) == SECF_ClipFakePlanes)
		return heights->FloorTexture;
	return sector->FloorTexture;
}

// The chunk thrown up and the base at the surface; the last one created is
// where the sound comes from.
AActor *SpawnSplashActors(const FSplashRecord &splash, AActor *actor, fixed_t z)
{
	AActor *source = nullptr;
	if (splash.chunkclass != nullptr)
	{
		AActor *chunk = P_CreateActor(splash.chunkclass, actor->X, actor->Y, z, true);
		if (chunk != nullptr)
		{
			// Records who caused the splash as the chunk's target.
			chunk->target = actor;
			// NoChunkVelocity on an axis leaves the speed the chunk was created with and draws no
			// random number. The vertical speed has no such test: it is always drawn and replaced.
			if (splash.chunkxvelshift != NoChunkVelocity)
				chunk->MomX = Shifted(ChunkRandom.SignedSpread(), splash.chunkxvelshift);
			if (splash.chunkyvelshift != NoChunkVelocity)
				chunk->MomY = Shifted(ChunkRandom.SignedSpread(), splash.chunkyvelshift);
			const int rise = ChunkRandom.NextByte();
			chunk->MomZ = fixed_t(uint32_t(splash.chunkbasezvel) + uint32_t(Shifted(rise, splash.chunkzvelshift)));
			source = chunk;
		}
	}
	if (splash.baseclass != nullptr)
	{
		AActor *base = P_CreateActor(splash.baseclass, actor->X, actor->Y, z, true);
		if (base != nullptr)
			source = base;
	}
	return source;
}

// Plays from the spawned actor when there is one; with no class set or a failed spawn, the sound
// still plays at the splash position.
void PlaySplashSound(AActor *source, uint32_t sound, fixed_t x, fixed_t y, fixed_t z)
{
	if (source != nullptr)
		S_PlayId(source, SplashSoundChannel, int(sound), 1.0f, ATTN_IDLE);
	else
		S_SoundAtPosition(x, y, z, SplashSoundChannel, int(sound), 1.0f, ATTN_IDLE);
}

void ReadTerrainLump(int lump)
{
	FScriptScanner sc(lump, LumpName);
	bool skipping = false;
	int depth = 0;
	while (sc.SC_NextString())
	{
		if (skipping)
		{
			skipping = SkipToken(sc, depth);
			continue;
		}
		const int word = sc.SC_RequireMatch(TopLevelWords);
		switch (word)
		{
		case TL_Splash: ReadDefinition(sc, Terrains.SplashTable, "splash", SplashFields); break;
		case TL_Terrain: ReadDefinition(sc, Terrains.TerrainTable, "terrain", TerrainFields); break;
		case TL_Floor: ReadFloor(sc); break;
		case TL_EndIf: break;
		// Only the four conditional words reach this case, so the subtraction stays within
		// ConditionalGames. A block for the running game is read normally, and its "endif" then
		// has nothing to do.
		default: skipping = (GameProfile.GameType & ConditionalGames[word - TL_IfTesk]) == 0; break;
		}
	}
}
}  // namespace

// Drops all records and maps every flat to entry 0. "Solid" has to be pushed first, because
// unknown terrains, unmapped flats and out-of-range textures all resolve to that index.
void FTerrainTables::Reset(int textureCount)
{
	SplashTable.Clear();
	TerrainTable.Clear();
	FTerrainRecord solid;
	solid.name = FNameRef("Solid");
	TerrainTable.Push(solid);
	FlatTerrainMap.Clear();
	FlatTerrainMap.Resize(unsigned(textureCount + 1));
	for (uint16_t &entry : FlatTerrainMap)
		entry = 0;
}

void P_ReadTerrainDefinitions()
{
	Terrains.Reset(TextureRegistry.Count());
	int cursor = 0;
	for (int lump; (lump = W_NextMatch(LumpName, &cursor, false)) >= 0;)
		ReadTerrainLump(lump);
	Terrains.SplashTable.ShrinkToFit();
	Terrains.TerrainTable.ShrinkToFit();
}

const FTerrainRecord &P_TerrainOfFlat(int textureId)
{
	// Before any definitions are read there is no entry 0 to return, so a default record stands
	// in.
	if (Terrains.TerrainTable.Size() == 0)
	{
		static const FTerrainRecord solid;
		return solid;
	}
	if (textureId < 0 || unsigned(textureId) >= Terrains.FlatTerrainMap.Size())
		return Terrains.TerrainTable[0];
	// The entry needs no range check: only Reset and ReadFloor write the map, always with an index
	// that exists, and terrains are removed only by Reset, which clears the map too.
	return Terrains.TerrainTable[Terrains.FlatTerrainMap[textureId]];
}

// Makes the splash for an actor meeting the surface at z. The result tells whether the terrain is
// liquid, not whether a splash appeared: the returns for a missing splash, an actor in water at
// its floor, or a slow landing still report it.
bool P_TerrainSplash(AActor *actor, FSector *sector, fixed_t z)
{
	if (MakesNoSplash(actor))
		return false;
	if (z == FloorSpawnZ)
		z = actor->Z;
	else if (int64_t(z) > int64_t(actor->Z) + (actor->height >> 1))
		return false;
	const FTerrainRecord &terrain = P_TerrainOfFlat(SplashFloorPicture(sector));
	const bool liquid = terrain.liquid != 0;
	if (terrain.splash < 0 || unsigned(terrain.splash) >= Terrains.SplashTable.Size())
		return liquid;
	if (actor->WaterLevel != 0 && z <= actor->FloorZ)
		return liquid;
	const FSector *heights = sector->HeightSector;
	const FSector *surface = heights != nullptr && (heights->MoreFlags & SECF_IgnoreHeightSec) == 0 ? heights : sector;
	const bool lands = (actor->flagword3 & AActor::MF3_ISMONSTER) != 0 || actor->playerrecord != nullptr;
	// Falling speeds are negative, so a monster or player must fall faster than five units a tic;
	// exactly -0x50000 makes no splash. Other actors splash at any speed.
	if (lands && actor->MomZ >= SplashFallSpeed)
		return liquid;

	const FSplashRecord &splash = Terrains.SplashTable[terrain.splash];
	const bool small = actor->mass < SmallSplashMass;
	// A light actor whose splash has no small class falls through to the full splash actors, but
	// keeps the small sound.
	if (small && splash.smallclass != nullptr)
	{
		AActor *drop = P_CreateActor(splash.smallclass, actor->X, actor->Y, z, true);
		if (drop != nullptr)
			drop->footclip = fixed_t(uint32_t(drop->footclip) + uint32_t(splash.smallclip));
		PlaySplashSound(drop, splash.smallsound, actor->X, actor->Y, z);
	}
	else
	{
		AActor *source = SpawnSplashActors(splash, actor, z);
		// Only the full splash of a player wakes monsters, and the splash's "noalert" turns that
		// off; the small drop never does.
		if (actor->playerrecord != nullptr && splash.noalert == 0)
			P_AlertMonstersBySound(actor, actor, true);
		PlaySplashSound(source, small ? splash.smallsound : splash.sound, actor->X, actor->Y, z);
	}
	// Once a splash was made, liquid is reported only if the sector has no height sector in force;
	// otherwise the result is false even over liquid terrain.
	return surface == sector && liquid;
}
