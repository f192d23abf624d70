// Level set-up and release: the fixed order in which a map becomes the
// current level (old level gone, map located and read, scripts, dialogues,
// things, polyobjects, specials, precaching), the release that undoes it, and
// the play simulation's start-up and shutdown around them.
#include "maps/p_setup.h"

#include <cstdio>
#include <set>

#include "console/c_cvars.h"
#include "console/c_print.h"
#include "core/dthinker.h"
#include "core/m_argv.h"
#include "core/w_lump.h"
#include "games/vendil/p_conversation.h"
#include "game/g_gamevars.h"
#include "game/g_level.h"
#include "maps/p_loadmap.h"
#include "objects/a_keys.h"
#include "platform/i_error.h"
#include "platform/i_main.h"
#include "play/actors/actor.h"
#include "play/actors/b_announcer.h"
#include "play/actors/p_effect.h"
#include "play/actors/p_mobj.h"
#include "play/actors/p_sight.h"
#include "play/world/p_specials.h"
#include "play/world/po_man.h"
#include "render/r_anim.h"
#include "render/r_particles.h"
#include "render/r_sprites.h"
#include "scripting/p_scriptvars.h"
#include "sound/s_levelsound.h"
#include "sound/s_sndseq.h"
#include "sound/s_sound.h"
#include "video/v_texture.h"

// Replaces the current level with a named map and takes it down again through one shared release
// routine. Set-up begins by releasing whatever is loaded, so a map that cannot be opened leaves no
// level rather than the old one. Geometry and scripts are read while the map record is open; the
// things travel in FMapLoadResult and are placed after the record is closed. The results land in
// the globals Level and LevelState, which the helpers here read directly.
bool DemoStartSetupFlag = true;

// The level flag of maps in the extended format.

namespace
{
// The map's own module comes first and the autoloaded libraries follow whatever became of it, so a
// map without scripts still gets them.
void LoadMapScripts(const FMapRecord &record)
{
	FScriptModule::UnloadAll();
	const FMapLumpInfo &behavior = record.Lumps[ML_BEHAVIOR];
	if (behavior.Present)
	{
		bool opened = false;
		if (record.File != nullptr)
		{
			if (record.File->Seek(behavior.Offset, SEEK_SET) == 0)
				opened = FScriptModule::Open(-1, record.File, behavior.Size);
		}
		else
		{
			// This reader dies at the end of the block, so the module must take what it needs
			// during Open.
			FWadLump reader = W_OpenLumpNum(behavior.LumpNum);
			opened = FScriptModule::Open(-1, &reader, reader.GetLength());
		}
		// One unresolved import drops the map's module; a module that fails to open is passed over
		// without a message.
		if (opened && !FScriptModule::CheckAllImports())
		{
			C_Print("ACS scripts unloaded.\n");
			FScriptModule::UnloadAll();
		}
	}
	FScriptModule::LoadAutoLibraries();
}

// Pulls the pictures the level shows into memory before play begins.
void PrecacheLevelTextures()
{
	// A set keeps each id once, so a flat shared by a hundred sectors is fetched a single time.
	std::set<int> ids;
	for (int32_t s = 0; s < Level.Sectors.Size(); ++s)
	{
		ids.insert(Level.Sectors[s].FloorTexture);
		ids.insert(Level.Sectors[s].CeilingTexture);
	}
	for (int32_t s = 0; s < Level.Sides.Size(); ++s)
	{
		ids.insert(Level.Sides[s].TopTexture);
		ids.insert(Level.Sides[s].BottomTexture);
		ids.insert(Level.Sides[s].MidTexture);
	}
	ids.insert(R_LookupTexture(LevelState.Sky1, USE_Wall, LOOKUP_AnyUseType));
	ids.insert(R_LookupTexture(LevelState.Sky2, USE_Wall, LOOKUP_AnyUseType));
	for (int id : ids)
	{
		if (id <= 0)
			continue;
		if (FTexture *texture = R_GetTexture(id))
			texture->PixelData();
	}
}

void PrintLoadLine(const char *mapName, const FMapLoadResult &result)
{
	if (!developer)
		return;
	C_Print("%s: %d vertices, %d lines, %d sides, %d sectors, %d subsectors, %d nodes (%s), blockmap %s, reject %s\n",
	        mapName, int(Level.Vertices.Size()), int(Level.Lines.Size()), int(Level.Sides.Size()), int(Level.Sectors.Size()),
	        int(Level.Subsectors.Size()), int(Level.Nodes.Size()), result.NodesBuilt ? "built" : "from map",
	        result.BlockmapBuilt ? "built" : "from map", result.RejectLoaded ? "from map" : "none");
}
}  // namespace

void P_PrepareLevel(const char *mapName, int32_t startPosition)
{
	// Channels and music stop before the old level's geometry goes.
	S_LevelSoundSetup();
	DThinker::ClearAllThinkers();
	P_ReleaseLevelData();
	R_ClearParticles();
	AnnounceLevelStart();
	P_ResetSightCounters(true);

	FMapRecord *record = P_LocateMap(mapName);
	// The old level is already gone here. The code below dereferences record, so it depends on
	// I_RaiseError not returning.
	if (record == nullptr || record->BuildEngineMap)
	{
		P_CloseMapRecord(record);
		I_RaiseError("Unable to open map '%s'\n", mapName);
	}
	FMapLoadResult result;
	try
	{
		P_LoadMapGeometry(*record, result);
		PrintLoadLine(mapName, result);
		LevelState.MapLump = record->MarkerLump;
		// Both branches are needed, because Flags may still carry the bit from the previous map.
		if (record->Extended)
			LevelState.Flags |= LEVEL_ExtendedMap;
		else
			LevelState.Flags &= ~LEVEL_ExtendedMap;
		LoadMapScripts(*record);
	}
	catch (...)
	{
		// The normal close after the block is skipped on an exception, and the arrays may be half
		// filled, so both are dealt with before the error travels on.
		P_CloseMapRecord(record);
		P_ReleaseLevelData();
		throw;
	}
	P_CloseMapRecord(record);

	P_LoadDialogues(mapName);
	// Emptied before the things spawn, so that the hash holds no actor of the old level.
	AActor::ClearTIDHash();
	for (FThingRecord &thing : result.Things)
		P_PlaceMapThing(&thing, startPosition);
	P_FinishMapThings();
	PO_Init();
	P_CreateLevelSpecials();
	PrecacheLevelTextures();
	S_LoadLevelSounds();
}

// Set-up, its error path and shutdown all come through here, so it has to cope with a level that
// is empty or partly built. Thinkers go before polyobjects and geometry, because movers and actors
// hold pointers to sectors and lines.
void P_ReleaseLevelData()
{
	// What still runs points into the level's arrays: stop it first.
	SN_HaltAllSequences();
	S_HaltAllChannels();
	FScriptModule::UnloadAll();
	P_FreeDialogues();
	DThinker::ClearAllThinkers();
	PO_ReleasePolyobjects();
	P_ReleaseMapThings();
	P_FreeMapGeometry();
}

void P_Shutdown()
{
	P_ReleaseLevelData();
	R_DeinitParticles();
	P_ClearLockDefs();
}

void P_InitPlaySim()
{
	// Registered ahead of the tables, so an exit during a later step still runs P_Shutdown.
	I_AtTerm(P_Shutdown);
	ForceBuiltBlockmap = ProgramArgs.FindSwitch("-blockmap") > 0;
	R_InitParticles();
	P_InitParticleColors();
	P_InitAnimDefs();
	P_LoadSwitchTable();
	P_ReadTerrainDefinitions();
	P_ReadLockDefs();
	R_InitSprites();
	R_InitSkins();
}
