// The sprite names the archive writes sprites by, from the sprite table.
#include "render/r_sprites.h"

#include "core/farchive.h"

namespace
{
uint32_t SpriteCount() { return SpriteTable.Count; }
const char *SpriteName(uint32_t sprite) { return SpriteTable.Records[sprite].Name; }
uint32_t StandardCount() { return StandardSpriteCount; }

[[maybe_unused]] const bool Registered =
	(FArchive::SetSpriteHooks(FArchiveSpriteHooks{SpriteCount, SpriteName, StandardCount}), true);
}  // namespace
