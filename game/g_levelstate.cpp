// The current level's state: filled from the map's definition at level entry,
// with the air friction the movement code reads, the per-sector scroll
// amounts, and the level's say over free look, crouching and jumping. The
// gravity and air-control settings live here because their change callbacks
// write into this state.
#include "game/g_level.h"

#include <bit>
#include <cmath>
#include <cstring>

#include "console/c_cvars.h"
#include "core/m_misc.h"
#include "core/w_wad.h"
#include "game/d_gameflags.h"
#include "game/g_gamevars.h"
#include "game/g_mapinfo.h"
#include "maps/p_setup.h"
#include "render/r_main.h"
#include "video/v_palette.h"

// Turns the definition of the current map into the live level state that movement, rendering and
// input code can read. G_SetLevelMapName has to run first, because G_InitLevelState looks the
// definition up by LevelState.MapName. Initialisation takes the server settings, lets non-zero
// values of the definition replace them, and then derives the air friction from the resulting air
// control. The console settings write into the same state when they change, and the sector scroll
// array is allocated on demand and dropped at the next initialisation.
FLevelState LevelState;

namespace
{
// Keeps the text's case and zeroes the rest of the nine bytes, so the field is terminated even
// when eight characters are copied. "SKY1" copies 4 bytes and clears 5.
void CopyName8(char *field9, const char *text)
{
	const size_t length = strnlen(text, 8);
	memcpy(field9, text, length);
	memset(field9 + length, 0, 9 - length);
}

void FreeSectorScrolls()
{
	// The pointer must go back to null, because AllocSectorScrolls takes a non-null one as already
	// allocated.
	delete[] LevelState.SectorScrolls;
	LevelState.SectorScrolls = nullptr;
}
}  // namespace

CUSTOM_CVAR(Float, sv_gravity, 800.0f, CVF_ServerInfo | CVF_NotStored)
{
	// Replaces the gravity in force, even one that came from the map's definition.
	LevelState.Gravity = self;
}

CUSTOM_CVAR(Float, sv_aircontrol, 0.00390625f, CVF_ServerInfo | CVF_NotStored)
{
	// Air control is held as 16.16 fixed point: the default 0.00390625 becomes 256, the highest
	// value for which G_UpdateAirControl still gives a friction of exactly 0x10000.
	LevelState.AirControl = SaturateToInt32(double(float(self)) * 65536.0);
	G_UpdateAirControl();
}

// Must run after each change of AirControl, since AirFriction is not derived anywhere else here.
// The factor is negative, so more control gives a smaller friction value: an AirControl of 65536
// yields about 0.906 of 0x10000.
void G_UpdateAirControl()
{
	if (LevelState.AirControl <= 256)
	{
		LevelState.AirFriction = 0x10000;
		return;
	}
	// Computed step by step in single precision so that every machine, with
	// or without fused multiply-add, gets the same bits.
	const float factor = std::bit_cast<float>(0xB5C0B780u);
	const float offset = std::bit_cast<float>(0x3F800D1Bu);
	// volatile forces each intermediate to be stored as a float, which keeps the compiler from
	// merging the multiplication and the addition.
	volatile float product = float(LevelState.AirControl) * factor;
	volatile float sum = product + offset;
	volatile float scaled = sum * 65536.0f;
	LevelState.AirFriction = int32_t(scaled);
}

// Ordinary names are cut to 8 characters, while "file:" names are kept whole or refused. On false
// the previous name stays in place.
bool G_SetLevelMapName(const char *name)
{
	if (W_CompareNoCaseN(name, "file:", 5) != 0)
	{
		// The whole buffer is cleared because a longer "file:" name may have been there. The
		// argument must therefore not point into LevelState.MapName.
		memset(LevelState.MapName, 0, sizeof(LevelState.MapName));
		memcpy(LevelState.MapName, name, strnlen(name, 8));
		return true;
	}
	if (strlen(name) >= sizeof(LevelState.MapName))
		return false;
	strcpy(LevelState.MapName, name);
	return true;
}

const char *G_NextMapName() { return LevelState.NextMap; }

void G_InitLevelState()
{
	FLevelState &state = LevelState;
	V_SetBaseColormapColors(BaseColormap, 0xFFFFFF, 0);
	V_SetBaseColormapFade(BaseColormap, 0);
	// The server's values come first; the definition's non-zero ones replace them further down.
	state.Gravity = sv_gravity;
	state.AirControl = SaturateToInt32(double(float(sv_aircontrol)) * 65536.0);
	state.TeamDamage = teamdamage;
	state.Flags = 0;
	state.Flags2 = 0;
	// The scroll amounts are sized by the previous map's sectors.
	FreeSectorScrolls();

	// Never null: a map without a definition gets the shared record whose LevelName is null, which
	// selects the last branch below.
	FLevelDef *level = G_FindLevelDef(state.MapName);
	state.LevelDef = level;
	state.Sky1Speed = level->Sky1Speed;
	state.Sky2Speed = level->Sky2Speed;
	CopyName8(state.Sky2, level->Sky2);
	state.FadeColor = level->FadeColor;
	state.OutsideFog = level->OutsideFog;
	state.CdTrack = level->CdTrack;
	state.CdId = level->CdId;
	// The fade table counts only without a fade colour, and the flag is raised only for a table
	// other than the standard COLORMAP.
	if (state.FadeColor == 0)
	{
		R_SetDefaultColormap(level->FadeTable);
		if (W_CompareNoCaseN(level->FadeTable, "COLORMAP", 8) != 0)
			state.Flags |= LEVEL_HasFadeTable;
	}

	// Seconds become tics here, held to the int32 range.
	state.AirSupply = SaturateToInt32(double(level->AirSupply) * TICRATE);
	state.VertWallShade = level->VertWallShade;
	state.HorizWallShade = level->HorizWallShade;
	// Zero means "not set", so a definition cannot ask for zero gravity this way.
	if (level->Gravity != 0)
		state.Gravity = level->Gravity;
	if (level->AirControl != 0)
		state.AirControl = SaturateToInt32(double(level->AirControl) * 65536.0);
	if (level->TeamDamage != 0)
		state.TeamDamage = level->TeamDamage;
	G_UpdateAirControl();

	if (level->LevelName != nullptr)
	{
		const FClusterDef *cluster = G_FindClusterDef(level->Cluster);
		state.ParTime = level->ParTime;
		state.SuckTime = level->SuckTime;
		state.Cluster = level->Cluster;
		state.ClusterFlags = cluster->Flags;
		state.Music = level->Music;
		state.MusicOrder = level->MusicOrder;
		state.LevelNum = level->LevelNum;
		state.F1Picture = level->F1Picture;
		// Merged rather than assigned, because LEVEL_HasFadeTable may already be set.
		state.Flags |= level->Flags;
		state.Flags2 |= level->Flags2;
		snprintf(state.LevelName, sizeof(state.LevelName), "%s", level->LevelName);
		// Called for its side effect: with null it works on state.LevelDef, set above, and writes
		// the looked-up title without its map prefix over the raw name.
		G_LevelDisplayName(nullptr);
		W_CopyName8(state.NextMap, level->NextMap, ENameCopy::Bytes);
		W_CopyName8(state.SecretMap, level->SecretMap, ENameCopy::Bytes);
		CopyName8(state.Sky1, level->Sky1);
		if (state.Sky2[0] == '\0')
			memcpy(state.Sky2, state.Sky1, sizeof(state.Sky2));
	}
	else
	{
		state.ParTime = 0;
		state.SuckTime = 0;
		state.Cluster = 0;
		state.ClusterFlags = 0;
		snprintf(state.LevelName, sizeof(state.LevelName), "%s", "Unnamed");
		state.Music = nullptr;
		state.MusicOrder = 0;
		state.F1Picture = nullptr;
		memset(state.NextMap, 0, sizeof(state.NextMap));
		memset(state.SecretMap, 0, sizeof(state.SecretMap));
		// Both skies are set, since Sky2 took the default record's "-NOFLAT-" above.
		CopyName8(state.Sky1, "SKY1");
		CopyName8(state.Sky2, "SKY1");
		state.LevelNum = 1;
		state.Flags = 0;
	}

	state.CompatFlags = level->CompatFlags;
	state.CompatMask = level->CompatMask;
	D_UpdateCompatFlags();
	V_SetBaseColormapFade(BaseColormap, state.FadeColor);
}

// Allocates two zeroed amounts for every sector of the map, whichever sector asks first. Later
// calls change nothing until the array is freed.
void FLevelState::AllocSectorScrolls(int sector)
{
	if (sector < 0 || SectorScrolls != nullptr || Level.Sectors.Size() <= 0)
		return;
	SectorScrolls = new int32_t[size_t(Level.Sectors.Size()) * 2]();
}

void FLevelState::ClearSectorScrolls()
{
	// The size is worked out again from Level.Sectors, so the array must belong to the map now
	// loaded.
	if (SectorScrolls != nullptr && Level.Sectors.Size() > 0)
		memset(SectorScrolls, 0, size_t(Level.Sectors.Size()) * 2 * sizeof(SectorScrolls[0]));
}

namespace
{
// A level's own "forbid" flag wins over its "allow" flag, which wins over the
// server setting.
bool LevelAllows(uint32_t flags, uint32_t forbid, uint32_t allow, bool serverForbids)
{
	if (flags & forbid)
		return false;
	if (flags & allow)
		return true;
	return !serverForbids;
}
}  // namespace

// A map without a definition has no flags set at entry, which leaves the decision to the server
// setting.
bool G_FreelookAllowed()
{
	return LevelAllows(LevelState.Flags, LEVEL_NoFreelook, LEVEL_AllowFreelook, sv_nofreelook);
}

bool G_CrouchAllowed()
{
	// The crouch bits live in Flags2, while those for free look and jumping live in Flags.
	return LevelAllows(LevelState.Flags2, LEVEL2_NoCrouch, LEVEL2_AllowCrouch, sv_nocrouch);
}

bool G_JumpAllowed()
{
	return LevelAllows(LevelState.Flags, LEVEL_NoJump, LEVEL_AllowJump, sv_nojump);
}
