// The renderer's start-up and shutdown, the counts the start-up screen
// shows, the sky set-up, flat alignment, the polygon test renderer's
// switches and the camera textures, which no definition can make here.
#include "render/r_main.h"

#include <climits>
#include <cstring>

#include "console/c_print.h"
#include "core/farchive.h"
#include "core/w_lump.h"
#include "core/w_wad.h"
#include "game/g_level.h"
#include "maps/p_level.h"
#include "platform/i_error.h"
#include "platform/i_main.h"
#include "render/r_anim.h"
#include "render/r_light.h"
#include "render/r_polytest.h"
#include "render/r_tables.h"
#include "render/r_translate.h"
#include "video/v_texture.h"
#include "video/v_video.h"

FRenderCycles RenderCycleCounts;
fixed_t ViewOrigin[3];
angle_t ViewYawAngle;
FViewBlend R_ViewBaseBlend;
FSkySetup R_Sky;
bool PolyTestActive;

CVAR(Bool, r_stretchsky, true, CVF_Saved)
CVAR(Bool, r_drawfuzz, true, CVF_Saved)

namespace
{
// The level flag that keeps short skies unstretched.

// The entry count a texture directory lump starts with, when it is sane.
int TextureDirectoryEntries(const char *name)
{
	const int lump = W_FindLumpNum(name);
	if (lump < 0 || W_LumpLength(lump) < 4)
		return 0;
	uint8_t head[4];
	FWadLump reader = W_OpenLumpNum(lump);
	if (reader.Read(head, 4) != 4)
		return 0;
	const uint32_t count = uint32_t(head[0]) | uint32_t(head[1]) << 8 | uint32_t(head[2]) << 16 | uint32_t(head[3]) << 24;
	// Each entry has a four-byte offset after the count.
	return count <= (uint32_t(W_LumpLength(lump)) - 4) / 4 ? int(count) : 0;
}

fixed_t RowScaleFor(int texture, bool stretch)
{
	const FTexture *sky = R_GetTexture(texture);
	if (!stretch || sky == nullptr || sky->Height == 0 || sky->Height >= SkyStretchHeight)
		return FRACUNIT;
	return fixed_t((int64_t(sky->Height) << FRACBITS) / SkyStretchHeight);
}
}  // namespace

void R_Init()
{
	R_InitTextureManager();
	R_InitColormaps();
	R_InitTranslationTables();
	I_AtTerm(R_Shutdown);
}

// The textures go last: the start-up made them, and the exit functions that
// run after this one draw nothing.
void R_Shutdown()
{
	R_ClearAnimations();
	R_DeinitTranslationTables();
	R_ShutdownTextureManager();
}

int R_CountTextureLumps()
{
	static const int namespaces[] = {NSP_SPRITES, NSP_FLATS, NSP_TEXTURES, NSP_HIRES};
	int count = 0;
	const int lumps = W_LumpCount();
	for (int lump = 0; lump < lumps; ++lump)
	{
		const int ns = W_LumpNamespace(lump);
		for (int wanted : namespaces)
			count += ns == wanted;
	}
	return count + TextureDirectoryEntries("TEXTURE1") + TextureDirectoryEntries("TEXTURE2");
}

namespace
{
uint32_t FloatBits(float value)
{
	uint32_t bits;
	memcpy(&bits, &value, sizeof(bits));
	return bits;
}

// Converts a speed again when the level changed it: the only floating-point
// step of the sky, and not one per frame.
void RefreshScroll(float speed, fixed_t &scroll, uint32_t &bits)
{
	const uint32_t now = FloatBits(speed);
	if (now == bits)
		return;
	bits = now;
	const double fixed = double(speed) * FRACUNIT;
	scroll = fixed_t(fixed >= INT32_MAX ? INT32_MAX : fixed <= INT32_MIN ? INT32_MIN : fixed != fixed ? 0 : fixed);
}
}  // namespace

int64_t R_SkyScroll(ESkyLayer layer, int32_t levelTime)
{
	if (layer == ESkyLayer::Second)
	{
		RefreshScroll(LevelState.Sky2Speed, R_Sky.Scroll2, R_Sky.ScrollBits2);
		return (int64_t(R_Sky.Scroll2) * levelTime) >> FRACBITS;
	}
	RefreshScroll(LevelState.Sky1Speed, R_Sky.Scroll1, R_Sky.ScrollBits1);
	return (int64_t(R_Sky.Scroll1) * levelTime) >> FRACBITS;
}

void R_PrepareSky()
{
	R_Sky.Texture1 = LevelSky1Texture > 0 ? LevelSky1Texture : 0;
	R_Sky.Texture2 = LevelSky2Texture > 0 ? LevelSky2Texture : 0;
	R_Sky.Stretch = r_stretchsky && (LevelState.Flags & LEVEL_ForceNoSkyStretch) == 0;
	R_Sky.RowScale1 = RowScaleFor(R_Sky.Texture1, R_Sky.Stretch);
	R_Sky.RowScale2 = RowScaleFor(R_Sky.Texture2, R_Sky.Stretch);
	R_Sky.ScrollBits1 = ~FloatBits(LevelState.Sky1Speed);
	R_Sky.ScrollBits2 = ~FloatBits(LevelState.Sky2Speed);
	R_SkyScroll(ESkyLayer::First, 0);
	R_SkyScroll(ESkyLayer::Second, 0);
}

// The flat's picture at map point p is read at rotate(p, -angle) + offset,
// so putting the rotated first vertex at offset 0 starts the picture there.
int R_AlignFlat(int lineIndex, int backSide, int ceiling)
{
	if (lineIndex < 0 || lineIndex >= Level.Lines.Size())
		return 0;
	const FLine &line = Level.Lines[lineIndex];
	FSector *sector = backSide ? line.BackSector : line.FrontSector;
	if (sector == nullptr || line.StartVertex == nullptr || line.EndVertex == nullptr)
		return 0;
	const fixed_t x = line.StartVertex->X;
	const fixed_t y = line.StartVertex->Y;
	angle_t angle = R_VectorAngle(x, y, line.EndVertex->X, line.EndVertex->Y);
	if (backSide)
		angle += ANGLE_180;
	const int fine = int(angle >> AngleToFineShift);
	const int64_t sine = FineSineTable[fine];
	const int64_t cosine = FineSineTable[fine + FineAngles / 4];
	const fixed_t xOffset = fixed_t(-((int64_t(x) * cosine + int64_t(y) * sine) >> FRACBITS));
	const fixed_t yOffset = fixed_t(-((int64_t(y) * cosine - int64_t(x) * sine) >> FRACBITS));
	if (ceiling)
	{
		sector->CeilingAngle = angle;
		sector->CeilingXOffset = xOffset;
		sector->CeilingYOffset = yOffset;
		return 1;
	}
	sector->FloorAngle = angle;
	sector->FloorXOffset = xOffset;
	sector->FloorYOffset = yOffset;
	return 1;
}

void R_SetCameraTexture(AActor *, int textureId, int)
{
	const FTexture *texture = R_GetTexture(textureId);
	C_Print("%s is not a valid target for a camera\n", texture != nullptr ? texture->Name : "-");
}

// No camera texture can exist, so the list is always empty; a savegame that
// claims some is damaged.
void R_SerializeCameraTextures(FArchive &arc)
{
	int32_t count = 0;
	arc.SerializeInt32(count);
	if (arc.IsLoading() && count != 0)
		I_RaiseError("Savegame has %d camera textures, but none can exist", int(count));
}

void R_PolyTestDrawer()
{
	DCanvas *canvas = RenderTargetCanvas != nullptr ? RenderTargetCanvas : ScreenFrameBuffer;
	if (canvas != nullptr)
		canvas->ClearRect(0, 0, canvas->Width, canvas->Height, 0, 0);
}

bool R_PolyTestResponder(FInputEvent *)
{
	return false;
}
