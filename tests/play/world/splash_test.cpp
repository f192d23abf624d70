// Terrain splashes: who splashes, what a splash creates, the sounds and the
// alert it gives, how far it moves the chunk stream, and what it returns;
// with a height sector, whose picture and surface decide both.
#include "play/world/p_terrain.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/m_random.h"
#include "play/actors/p_player.h"
#include "sound/s_sound.h"
#include "tests/play/world/hazard_recorders.h"
#include "tests/support/levelfixture.h"

namespace
{
constexpr int SolidPicture = 39;
constexpr int WaterPicture = 40;
constexpr uint32_t SplashSound = 11, SmallSplashSound = 12;
constexpr uint32_t ChunkSeed = 0x2468ACE;

// The room with the splashing actor and, east of it, the sector that may
// serve as its height sector.
FMapFixture SplashRooms()
{
	const std::vector<FMapPolygon> rooms = {TestRoom(0, 0, 128, 128, 0), TestRoom(128, 0, 256, 128, 0)};
	return {"splash", rooms, MapFromPolygons(rooms, "WALL")};
}

// How the room's height sector is set up, and which of the two floors is
// water.
enum EControl
{
	CONTROL_None,        // no height sector, the room's floor water
	CONTROL_Clipping,    // clips the fake planes: its water floor, its surface
	CONTROL_Plain,       // the room's water floor, the height sector's surface
	CONTROL_Ignored,     // ignored and clipping: the room's floor and surface
	CONTROL_IgnoredDry,  // ignored, only the height sector's floor water
};

enum EPlayer
{
	PLAYER_None,
	PLAYER_Playing,
	PLAYER_Predicting,
};

class SplashTest : public ::testing::Test
{
protected:
	SplashTest()
		: Level(SplashRooms()), Room(FLevelFixture::SectorAt(64, 64)), Control(FLevelFixture::SectorAt(192, 64))
	{
		Level.State.Hold(Terrains).Keep(G_Players[1]);
		Chunks = FRandomStream::FindStream("Chunk");
		Level.State.OnExit([stream = Chunks, seed = Chunks->GetSeed()] { stream->SetSeed(seed); });
		FSplashRecord splash;
		splash.name = FNameRef("Water");
		splash.sound = SplashSound;
		splash.smallsound = SmallSplashSound;
		splash.chunkclass = &ALevelCrate::StaticClass;
		splash.baseclass = &ALevelBridge::StaticClass;
		splash.chunkxvelshift = NoChunkVelocity;
		splash.chunkyvelshift = 40;
		splash.chunkzvelshift = 32;
		splash.smallclip = Units(3);
		Terrains.SplashTable.Push(splash);
		FTerrainRecord solid, water;
		water.splash = 0;
		water.liquid = 1;
		Terrains.TerrainTable.Push(solid);
		Terrains.TerrainTable.Push(water);
		Terrains.FlatTerrainMap.Resize(WaterPicture + 1);
		for (uint16_t &entry : Terrains.FlatTerrainMap)
			entry = 0;
		Terrains.FlatTerrainMap[WaterPicture] = 1;
	}

	// The level goes with the fixture, so its floors and links need no
	// putting back.
	void SetControl(EControl control)
	{
		const bool roomWater = control == CONTROL_None || control == CONTROL_Plain || control == CONTROL_Ignored;
		Room.FloorTexture = roomWater ? WaterPicture : SolidPicture;
		Control.FloorTexture = roomWater ? SolidPicture : WaterPicture;
		Room.HeightSector = control == CONTROL_None ? nullptr : &Control;
		const uint16_t flags[] = {0, SECF_ClipFakePlanes, 0, SECF_IgnoreHeightSec | SECF_ClipFakePlanes,
		                          SECF_IgnoreHeightSec | SECF_ClipFakePlanes};
		Control.MoreFlags = flags[control];
	}

	// The class names of the room's things other than the actor, sorted.
	std::vector<std::string> Others(const AActor *actor) const
	{
		std::vector<std::string> names;
		for (const AActor *thing = Room.ThingList; thing != nullptr; thing = thing->sectornext)
		{
			if (thing != actor)
				names.push_back(thing->GetClass()->TypeName.GetText());
		}
		std::sort(names.begin(), names.end());
		return names;
	}

	FLevelFixture Level;
	FSector &Room;
	FSector &Control;
	FRandomStream *Chunks = nullptr;
};

std::string PlayedFromActor(uint32_t sound)
{
	return "play " + std::to_string(sound) + " 3 1.000000 " + std::to_string(ATTN_IDLE);
}

TEST_F(SplashTest, WhoSplashesAndWhatItMakes)
{
	const std::vector<std::string> chunkAndBase = {"LevelBridge", "LevelCrate"};
	const std::string sound = PlayedFromActor(SplashSound), smallSound = PlayedFromActor(SmallSplashSound);
	// A chunk draws its y velocity (two bytes) and its rise; no x velocity.
	constexpr int ChunkDraws = 3;
	struct FCase
	{
		const char *What;
		FObjectClass *Type = &ALevelItem::StaticClass;
		uint32_t Flags2 = 0, Flags3 = 0;
		fixed_t MomZ = 0;
		uint8_t WaterLevel = 0;
		fixed_t Z = FloorSpawnZ;  // or above the floor
		int32_t Mass = 0;         // 0: the class's
		EPlayer Player = PLAYER_None;
		bool SmallClass = false, NoAlert = false, TerrainSplash = true;
		EControl Control = CONTROL_None;
		bool Result = false;
		std::vector<std::string> Made = {}, Calls = {};
		int Draws = 0;
	};
	const FCase cases[] = {
		{.What = "a dropped item always splashes", .Result = true, .Made = chunkAndBase, .Calls = {sound},
		 .Draws = ChunkDraws},
		{.What = "floating bob", .Flags2 = AActor::MF2_FLOATBOB},
		{.What = "no splash flag", .Flags3 = AActor::MF3_DONTSPLASH},
		{.What = "above half its height", .Z = Units(9)},
		{.What = "at half its height", .Z = Units(8), .Result = true, .Made = chunkAndBase, .Calls = {sound},
		 .Draws = ChunkDraws},
		{.What = "already in the water", .WaterLevel = 1, .Result = true},
		{.What = "a terrain without splash", .TerrainSplash = false, .Result = true},
		{.What = "a monster landing slowly", .Type = &ALevelWalker::StaticClass, .MomZ = Units(-4), .Result = true},
		{.What = "a monster landing fast", .Type = &ALevelWalker::StaticClass, .MomZ = Units(-6), .Result = true,
		 .Made = chunkAndBase, .Calls = {sound}, .Draws = ChunkDraws},
		{.What = "a player landing slowly", .MomZ = Units(-4), .Player = PLAYER_Playing, .Result = true},
		{.What = "a player landing fast wakes the monsters", .MomZ = Units(-6), .Player = PLAYER_Playing,
		 .Result = true, .Made = chunkAndBase, .Calls = {"alert by itself splash", sound}, .Draws = ChunkDraws},
		{.What = "a player on a splash that alerts nobody", .MomZ = Units(-6), .Player = PLAYER_Playing,
		 .NoAlert = true, .Result = true, .Made = chunkAndBase, .Calls = {sound}, .Draws = ChunkDraws},
		{.What = "a predicted player", .MomZ = Units(-6), .Player = PLAYER_Predicting},
		{.What = "light, no small class: chunks and the small sound", .Mass = 5, .Result = true,
		 .Made = chunkAndBase, .Calls = {smallSound}, .Draws = ChunkDraws},
		{.What = "light with a small class: the small actor only", .Mass = 5, .SmallClass = true, .Result = true,
		 .Made = {"LevelDecoration"}, .Calls = {smallSound}},
		{.What = "a height sector clipping the fake planes: its floor and its surface",
		 .Control = CONTROL_Clipping, .Result = false, .Made = chunkAndBase, .Calls = {sound}, .Draws = ChunkDraws},
		{.What = "a plain height sector: the room's floor under its surface", .Control = CONTROL_Plain,
		 .Result = false, .Made = chunkAndBase, .Calls = {sound}, .Draws = ChunkDraws},
		{.What = "an ignored height sector: the room's own floor and surface", .Control = CONTROL_Ignored,
		 .Result = true, .Made = chunkAndBase, .Calls = {sound}, .Draws = ChunkDraws},
		{.What = "an ignored height sector over a solid floor", .Control = CONTROL_IgnoredDry},
	};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.What);
		SetControl(c.Control);
		FSplashRecord &splash = Terrains.SplashTable[0];
		splash.smallclass = c.SmallClass ? &ALevelDecoration::StaticClass : nullptr;
		splash.noalert = c.NoAlert ? 1 : 0;
		Terrains.TerrainTable[1].splash = c.TerrainSplash ? 0 : NoSplash;
		AActor *actor = Level.Spawn(*c.Type, 64, 64);
		actor->flagword2 |= c.Flags2;
		actor->flagword3 |= c.Flags3;
		actor->MomZ = c.MomZ;
		actor->WaterLevel = c.WaterLevel;
		if (c.Mass != 0)
			actor->mass = c.Mass;
		FPlayer &player = G_Players[1];
		if (c.Player != PLAYER_None)
		{
			actor->playerrecord = &player;
			player.stateFlags = 0;
			if (c.Player == PLAYER_Predicting)
				player.stateFlags |= PLF_PREDICTING;
		}
		Chunks->SetSeed(ChunkSeed);
		{
			FHazardRecordingScope recording;
			EXPECT_EQ(P_TerrainSplash(actor, &Room, c.Z), c.Result);
			EXPECT_EQ(HazardRecorder.Calls, c.Calls);
		}
		FRandomStream reference;
		reference.SetSeed(ChunkSeed);
		for (int i = 0; i < c.Draws; ++i)
			reference.NextByte();
		EXPECT_EQ(Chunks->GetSeed(), reference.GetSeed()) << "draws " << c.Draws;
		EXPECT_EQ(Others(actor), c.Made);
		actor->playerrecord = nullptr;
		for (AActor *thing = Room.ThingList; thing != nullptr;)
		{
			AActor *next = thing->sectornext;
			if (thing != actor && thing->GetClass() == &ALevelCrate::StaticClass)
			{
				EXPECT_EQ(thing->target, actor);
				EXPECT_EQ(thing->MomX, 0) << "no x velocity at shift 255";
				EXPECT_EQ(thing->MomY, 0) << "a shift of 32 or more gives 0";
				EXPECT_EQ(thing->MomZ, FRACUNIT);
			}
			if (thing != actor && thing->GetClass() == &ALevelDecoration::StaticClass)
			{
				EXPECT_EQ(thing->footclip, Units(3)) << "the small clip is added";
			}
			thing->Destroy();
			thing = next;
		}
	}
}
}  // namespace
