// The level's own part of a savegame or snapshot: the changeable fields of
// sectors, lines and sides, the polyobjects' positions, the running sound
// sequences and the music. An archive is read back into a level freshly
// loaded from the same map, so the element counts are written first and must
// match, and every index read is checked before it is used.
#include "maps/p_saveg.h"

#include <cstring>
#include <memory>

#include "core/dobject.h"
#include "core/dthinker.h"
#include "core/farchive.h"
#include "core/name.h"
#include "core/objectclass.h"
#include "game/g_level.h"
#include "maps/p_setup.h"
#include "objects/a_skyviewpoint.h"
#include "objects/decals.h"
#include "play/actors/actor.h"
#include "play/actors/p_player.h"
#include "play/world/po_actions.h"
#include "play/world/po_man.h"
#include "platform/i_error.h"
#include "sound/s_environment.h"
#include "sound/s_music.h"
#include "sound/s_sndseq.h"
#include "video/v_palette.h"
#include "video/v_texture.h"

namespace
{
constexpr int32_t PolyobjectMarker = 104;

void CheckCount(FArchive &arc, const char *what, int32_t current)
{
	int32_t stored = current;
	arc.SerializeInt32(stored);
	if (arc.IsLoading() && stored != current)
		I_RaiseError("Savegame: %d %s stored, the level has %d\n", int(stored), what, int(current));
}

// An object pointer to a class that is only declared here: every object
// class starts with its DObject part, so the pointer passes as a DObject.
template <class T> void ArchiveDeclaredRef(FArchive &arc, T *&object, const char *className)
{
	const FObjectClass *expected = FObjectClass::FindClassByName(FNameRef(className, ENameLookup::Create));
	DObject *plain = reinterpret_cast<DObject *>(object);
	arc.ArchiveObjectRef(plain, expected != nullptr ? expected : &DObject::StaticClass);
	if (arc.IsLoading())
		object = reinterpret_cast<T *>(plain);
}

void ArchiveTexture(FArchive &arc, int &id)
{
	if (arc.IsStoring())
	{
		R_SaveTextureRef(arc, id);
		return;
	}
	id = R_LoadTextureRef(arc);
}

void ArchivePlane(FArchive &arc, FSectorPlane &plane)
{
	arc.SerializeInt32(plane.A).SerializeInt32(plane.B).SerializeInt32(plane.C);
	arc.SerializeInt32(plane.D).SerializeInt32(plane.InvC);
}

// A sector number, -1 for none; out of range on loading is an error.
void ArchiveSectorIndex(FArchive &arc, int16_t &index, const char *what)
{
	arc.SerializeInt16(index);
	if (arc.IsLoading() && (index < -1 || index >= Level.Sectors.Size()))
		I_RaiseError("Savegame: bad %s sector %d\n", what, int(index));
}

void ArchiveHeightSector(FArchive &arc, FSector &sector)
{
	int16_t index = sector.HeightSector != nullptr ? int16_t(sector.HeightSector - Level.Sectors.data()) : int16_t(-1);
	ArchiveSectorIndex(arc, index, "height");
	if (arc.IsLoading())
		sector.HeightSector = index >= 0 ? &Level.Sectors[index] : nullptr;
}

void ArchiveColormap(FArchive &arc, FSector &sector)
{
	uint32_t light = sector.ColorMap != nullptr ? sector.ColorMap->LightColor : 0xFFFFFF;
	uint32_t fade = sector.ColorMap != nullptr ? sector.ColorMap->FadeColor : 0;
	int32_t desaturation = sector.ColorMap != nullptr ? sector.ColorMap->Desaturation : 0;
	arc.SerializeInt32(light).SerializeInt32(fade).SerializeInt32(desaturation);
	if (arc.IsLoading())
		sector.ColorMap = GetSpecialLights(light, fade, desaturation < 0 ? 0 : desaturation > 255 ? 255 : desaturation);
}

void ArchiveSector(FArchive &arc, FSector &sector)
{
	ArchivePlane(arc, sector.FloorPlane);
	ArchivePlane(arc, sector.CeilingPlane);
	arc.SerializeInt32(sector.FloorTexZ).SerializeInt32(sector.CeilingTexZ);
	ArchiveColormap(arc, sector);
	arc.SerializeInt32(sector.FloorXOffset).SerializeInt32(sector.FloorYOffset);
	arc.SerializeInt32(sector.CeilingXOffset).SerializeInt32(sector.CeilingYOffset);
	arc.SerializeInt32(sector.FloorXScale).SerializeInt32(sector.FloorYScale);
	arc.SerializeInt32(sector.CeilingXScale).SerializeInt32(sector.CeilingYScale);
	arc.SerializeInt32(sector.FloorAngle).SerializeInt32(sector.CeilingAngle);
	arc.SerializeByte(sector.FloorLight).SerializeByte(sector.CeilingLight);
	arc.SerializeByte(sector.FloorLightFlags).SerializeByte(sector.CeilingLightFlags);
	ArchiveTexture(arc, sector.FloorTexture);
	ArchiveTexture(arc, sector.CeilingTexture);
	arc.SerializeByte(sector.LightLevel);
	arc.SerializeInt16(sector.Special);
	arc.SerializeInt32(sector.Sky);
	arc.ArchiveObjectRef(sector.FloorSkyBox);
	arc.ArchiveObjectRef(sector.CeilingSkyBox);
	arc.SerializeInt16(sector.SoundSequence);
	arc.SerializeInt32(sector.SoundOriginZ);
	arc.ArchiveObjectRef(sector.SoundTarget);
	arc.SerializeByte(sector.SoundTraversed);
	arc.SerializeInt32(sector.Friction).SerializeInt32(sector.MoveFactor);
	ArchiveDeclaredRef(arc, sector.FloorMover, "SectorEffect");
	ArchiveDeclaredRef(arc, sector.CeilingMover, "SectorEffect");
	ArchiveDeclaredRef(arc, sector.LightMover, "SectorEffect");
	arc.SerializeByte(sector.StairLock);
	ArchiveSectorIndex(arc, sector.PrevStairSector, "stair");
	ArchiveSectorIndex(arc, sector.NextStairSector, "stair");
	ArchiveHeightSector(arc, sector);
	arc.SerializeFloat(sector.GravityFactor);
	arc.SerializeInt16(sector.DamageAmount).SerializeInt16(sector.DamageCode);
	arc.SerializeInt16(sector.MoreFlags);
	ArchiveDeclaredRef(arc, sector.ActionChain, "SectorAction");
	arc.SerializeInt16(sector.WasSecret);
}

void ArchiveLine(FArchive &arc, FLine &line)
{
	arc.SerializeInt32(line.Flags);
	arc.SerializeByte(line.Special);
	for (int32_t &arg : line.Args)
		arc.SerializeInt32(arg);
	arc.SerializeByte(line.Alpha);
	arc.SerializeInt16(line.Id);
}

void ArchiveSide(FArchive &arc, FSide &side)
{
	arc.SerializeInt32(side.TextureOffset).SerializeInt32(side.RowOffset);
	ArchiveTexture(arc, side.TopTexture);
	ArchiveTexture(arc, side.BottomTexture);
	ArchiveTexture(arc, side.MidTexture);
	arc.SerializeByte(side.Light).SerializeByte(side.Flags);
	ArchiveWallDecals(arc, side.DecalHead);
}
}  // namespace

void P_ArchiveMapState(FArchive &arc)
{
	CheckCount(arc, "sectors", Level.Sectors.Size());
	CheckCount(arc, "lines", Level.Lines.Size());
	CheckCount(arc, "sides", Level.Sides.Size());
	for (int32_t i = 0; i < Level.Sectors.Size(); ++i)
		ArchiveSector(arc, Level.Sectors[i]);
	for (int32_t i = 0; i < Level.Lines.Size(); ++i)
		ArchiveLine(arc, Level.Lines[i]);
	for (int32_t i = 0; i < Level.Sides.Size(); ++i)
		ArchiveSide(arc, Level.Sides[i]);
	CheckCount(arc, "sound zones", Level.ZoneEnvironments.Size());
	for (int32_t i = 0; i < Level.ZoneEnvironments.Size(); ++i)
		S_SerializeEnvironment(arc, Level.ZoneEnvironments[i]);
}

void UnarchivePolyobjs(FArchive &arc)
{
	int32_t marker = PolyobjectMarker;
	arc.SerializeInt32(marker);
	if (arc.IsLoading() && marker != PolyobjectMarker)
		I_RaiseError("Savegame: the polyobject marker is missing\n");
	CheckCount(arc, "polyobjects", PolyobjectCount);
	for (int32_t i = 0; i < PolyobjectCount; ++i)
	{
		FPolyobject &poly = Polyobjects[i];
		int32_t tag = poly.Tag;
		angle_t angle = poly.Angle;
		fixed_t x = poly.SpotX, y = poly.SpotY, z = poly.SpotZ;
		arc.SerializeInt32(tag).SerializeInt32(angle).SerializeInt32(x).SerializeInt32(y).SerializeInt32(z);
		if (!arc.IsLoading())
			continue;
		if (tag != poly.Tag)
			I_RaiseError("Savegame: polyobject %d has tag %d, the level %d\n", int(i), int(tag), int(poly.Tag));
		PO_RotatePolyobj(tag, angle);
		PO_MovePolyobj(tag, x - poly.SpotX, y - poly.SpotY, true);
	}
	if (arc.IsLoading())
		PO_RestoreMovers();
}

void P_ArchiveSoundsAndMusic(FArchive &arc)
{
	SN_ArchiveSequences(arc);
	// The music that plays, which a script may have changed from the level's.
	char *playing = nullptr;
	int32_t order = S_GetMusicState(&playing);
	FRefString music(playing);
	delete[] playing;
	arc.SerializeString(music);
	arc.SerializeInt32(order);
	if (arc.IsLoading() && music.Len() > 0)
		S_SwitchMusic(music.GetChars(), order, true, false);
}

// The impact decals are thinkers and come back with them; the count that caps
// them starts over and each one read back counts itself.
void P_SerializeThinkersAndDecals(FArchive &arc, bool returning)
{
	ResetImpactDecalCounter(arc);
	DThinker::ArchiveAllThinkers(arc, returning);
}

// Each stored player goes to the present player of the same number when that
// one is still free, else to the lowest free present player; stored players
// left over are dropped, present players without one keep their record.
void P_SerializePlayerSlots(FArchive &arc)
{
	if (arc.IsStoring())
	{
		for (int i = 0; i < MAXPLAYERS; ++i)
		{
			uint8_t inGame = G_PlayerInGame[i] ? 1 : 0;
			arc.SerializeByte(inGame);
			if (!inGame)
				continue;
			FRefString name(G_Players[i].playerInfo.Name);
			arc.SerializeString(name);
			G_Players[i].Serialize(arc);
		}
		return;
	}
	bool assigned[MAXPLAYERS] = {};
	for (int stored = 0; stored < MAXPLAYERS; ++stored)
	{
		uint8_t inGame = 0;
		arc.SerializeByte(inGame);
		if (!inGame)
			continue;
		FRefString name;
		arc.SerializeString(name);
		auto scratch = std::make_unique<FPlayer>();
		scratch->Serialize(arc);
		int slot = G_PlayerInGame[stored] && !assigned[stored] ? stored : -1;
		for (int present = 0; present < MAXPLAYERS && slot < 0; ++present)
		{
			if (G_PlayerInGame[present] && !assigned[present])
				slot = present;
		}
		if (slot < 0)
			continue;
		assigned[slot] = true;
		G_Players[slot].AssignFromArchive(*scratch, name.GetChars());
	}
}
