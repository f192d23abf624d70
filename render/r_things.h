// The masked pass: sprites of the things in the sectors the view met,
// particles, and the masked middles of two-sided walls, drawn far to near
// after the walls and planes, each clipped by the walls in front of it.
#pragma once

#include <cstdint>

#include "core/basictypes.h"

class AActor;
struct FSector;
struct FSubsector;

// What the masked pass reads of a thing.
struct FThingSprite
{
	fixed_t X = 0, Y = 0, Z = 0;  // Z is the thing's bottom
	angle_t Angle = 0;
	int Sprite = 0;               // sprite number; 0 draws nothing
	int Frame = 0;
	int Picture = 0xFFFF;         // texture drawn instead of the frame; 0xFFFF none
	fixed_t XScale = FRACUNIT, YScale = FRACUNIT;
	uint32_t Style = 0x02030201;  // packed blend style
	fixed_t Alpha = FRACUNIT;
	uint32_t DrawFlags = 0;       // RF_FullBright, RF_Invisible
	uint32_t Translation = 0;     // packed translation id, 0 none
	uint32_t FillColor = 0;       // palette index in the top byte
	fixed_t FootClip = 0;
};

constexpr uint32_t RF_FullBright = 0x10;
constexpr uint32_t RF_Invisible = 0x8000;

// Reads one actor of a sector's thing list and gives the next one. The actor
// code supplies the reader; without one no thing is drawn.
using FThingSpriteReader = AActor *(*)(AActor *actor, FThingSprite &out);
extern FThingSpriteReader R_ThingSpriteReader;

// A weapon layer as the player code gives it: the picture and its offset
// on the 320 x 200 weapon frame (16.16), and whether it is drawn full bright.
struct FWeaponSprite
{
	int Picture = 0;  // texture id; 0 or less draws nothing
	fixed_t X = 0, Y = 0;
	bool FullBright = false;
};
// Reads one of the player's weapon layers; false for an empty layer. The
// player code supplies it; without one no weapon is drawn.
struct FPlayer;
using FWeaponLayerReader = bool (*)(FPlayer *player, int layer, FWeaponSprite &out);
extern FWeaponLayerReader R_WeaponLayerReader;
// Draws the player's weapon layers over the view, in the body's style.
void R_DrawPlayerSprites(FPlayer *player, AActor *body);

// Starts a frame's masked pass.
void R_ClearSprites();
// A nested view (sky box) keeps its sprites after the outer view's.
int R_BeginNestedSprites();
void R_EndNestedSprites(int saved);
// Sized from the window and the level; call before each frame.
void R_SizeSprites(int width);

// Projects the things of a sector (once per sector and view).
void R_AddSprites(FSector *sector);
// Projects a thing as a sprite.
void R_ProjectThing(const FThingSprite &thing, AActor *actor);
// Projects the particles the frame linked into the subsector.
void R_AddParticles(const FSubsector *subsector);
// Links the live particles into their subsectors for this frame.
void R_LinkParticles();

// Draws the current view's sprites, particles and masked middles.
void R_DrawMasked();
