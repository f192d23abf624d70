// The sprite table, the frames and views of each sprite, and the skins that
// add their sprites to it.
#pragma once

#include <cstdint>

#include "core/basictypes.h"
#include "core/tarray.h"

// A sprite name with where its frames are: eight bytes, the name first.
struct FSpriteRecord
{
	char Name[5];
	uint8_t NumFrames;
	uint16_t FirstFrame;  // index into SpriteFrames
};

static_assert(sizeof(FSpriteRecord) == 8, "sprite records are eight bytes");

struct FSpriteTable
{
	FSpriteRecord *Records = nullptr;
	uint32_t Count = 0;
};

extern FSpriteTable SpriteTable;
// The sprite count before skins added theirs.
extern uint32_t StandardSpriteCount;

// The sprite number of a name, appended when new; "TNT1" (0) and "----" (1)
// always come first. -1 for a name that is not four characters. Actors keep
// sprite numbers in 16 bits, so a name past the last of those is refused with
// a recoverable error rather than wrapping onto another sprite.
constexpr uint32_t MaxSpriteCount = 65536;
int FindOrAddSpriteName(const char *name);
// The sprite number of a name, or -1.
int R_FindSpriteName(const char *name);

// One frame of a sprite: the picture of each of 16 views (0 the front, the
// rest counter-clockwise by 22.5 degrees), a bit per view drawn mirrored, and
// its rotation set (this frame's index, 0xFFFF when one picture serves all
// views).
constexpr int SpriteViews = 16;
constexpr uint16_t NoRotations = 0xFFFF;
struct FSpriteFrame
{
	int Texture[SpriteViews];
	uint16_t Flip;
	uint16_t Rotations;
};
extern TArray<FSpriteFrame> SpriteFrames;
// The frame record of a sprite's frame, or null for a sprite or frame that
// does not exist.
const FSpriteFrame *R_GetSpriteFrame(int sprite, int frame);

// A player skin: the classes' own come first, one per class.
struct FSkinRecord
{
	char Name[17];
	char Face[4];  // first 0: no face
	char SoundClass[17];
	int Sprite;
	int CrouchSprite;  // 0 none
	fixed_t XScale, YScale;
	uint8_t RangeStart, RangeEnd;  // the palette range player colours replace
	int Namespace;
	bool OtherGame;  // made for another game than the running one
};
extern TArray<FSkinRecord> Skins;
// Skin number by name for a player class; "base" and unknown names give the
// class's default.
int R_SkinNumForName(const char *name, int playerClass = 0);

// Play start-up: the sprite table, then the skins.
void R_InitSprites();
void R_InitSkins();
