// Textures: the picture class and the look-ups by name.
#pragma once

#include <cstdint>

class FTexture
{
public:
	virtual ~FTexture() = default;

	// Releases the picture's pixels until they are needed again.
	virtual void Unload();

	uint16_t Width = 0;
	uint16_t Height = 0;
	int16_t LeftOffset = 0;
};

// Texture number by name and use type (1 wall, 2 flat, 8 picture); -1 when
// the name is unknown.
int R_LookupTexture(const char *name, int useType, int flags);
// The texture of a texture number; null for a number with no texture.
FTexture *R_GetTexture(int number);
// As above, but reports an unknown name and gives the default texture.
int R_LookupTextureWarn(const char *name, int useType, int flags);
// Texture number of a picture made from the lump of that name in the
// namespace; negative when there is none.
int R_AddPatchByName(const char *name, int nameSpace);
