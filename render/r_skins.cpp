// Player skins: one per player class, named after the class, showing the
// class's sprite. Skins from add-on files are not read, so every skin is
// the running game's own.
#include <cstdio>
#include <cstring>

#include "core/objectclass.h"
#include "core/w_wad.h"
#include "play/actors/p_player.h"
#include "render/r_sprites.h"

TArray<FSkinRecord> Skins;

namespace
{
// The palette range that player colours replace in the games' player art.
constexpr uint8_t DefaultRangeStart = 0x70;
constexpr uint8_t DefaultRangeEnd = 0x7F;

FSkinRecord ClassSkin(int classIndex)
{
	FSkinRecord skin{};
	const FObjectClass *type = P_PlayerClassType(classIndex);
	const char *name = type != nullptr ? type->TypeName.GetText() : nullptr;
	if (name == nullptr || name[0] == '\0')
		name = "Player";
	snprintf(skin.Name, sizeof(skin.Name), "%s", name);
	snprintf(skin.SoundClass, sizeof(skin.SoundClass), "player");
	const int sprite = R_FindSpriteName("PLAY");
	skin.Sprite = sprite > 0 ? sprite : 0;
	skin.XScale = FRACUNIT;
	skin.YScale = FRACUNIT;
	skin.RangeStart = DefaultRangeStart;
	skin.RangeEnd = DefaultRangeEnd;
	skin.Namespace = NSP_SPRITES;
	return skin;
}
}  // namespace

void R_InitSkins()
{
	Skins.Clear();
	const int classes = P_PlayerClassCount() > 0 ? P_PlayerClassCount() : 1;
	for (int i = 0; i < classes; ++i)
		Skins.Push(ClassSkin(i));
}

int R_SkinNumForName(const char *name, int playerClass)
{
	const int count = int(Skins.Size());
	const int classSkin = playerClass >= 0 && playerClass < count ? playerClass : 0;
	if (name == nullptr || W_CompareNoCase(name, "base") == 0)
		return classSkin;
	for (int i = 0; i < count; ++i)
		if (W_CompareNoCase(Skins[unsigned(i)].Name, name) == 0)
			return i;
	return classSkin;
}
