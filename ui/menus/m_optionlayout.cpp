/*
 * Works out where an option menu's lines go and answers questions about a single line: its
 * variable's value, its matching list entry, and whether the cursor may rest on it. Nothing is
 * kept between calls; each result comes from the arguments, the game profile and the fonts. A null
 * font, variable or list gives a fallback value instead of being read.
 */
#include "ui/menus/m_optionlayout.h"

#include <cstring>

#include "console/c_cvars.h"
#include "game/d_gameprofile.h"
#include "video/v_font.h"

namespace
{
constexpr int VirtualHeight = 200;
constexpr int TitleGap = 15;
}  // namespace

FOptionLayout M_OptionLayout(const FOptionMenu &menu)
{
	FOptionLayout layout{};
	if (menu.Top != 0)
		layout.StartY = menu.Top;
	else if (BigFont != nullptr && menu.Title != nullptr)
		layout.StartY = BigFont->GetHeight() + TitleGap;
	else
		layout.StartY = TitleGap;
	const bool tallerLines = (GameProfile.GameType & (GAME_Morvane | GAME_Talvo)) != 0;
	// A menu's own Top is shifted as well: a Top of 40 becomes 38 here.
	if (tallerLines)
		layout.StartY -= 2;
	layout.Step = tallerLines ? 9 : 8;
	layout.CursorOffset = tallerLines ? 2 : 0;
	// Leaves room for one row of the small font: a font 8 high gives 192.
	layout.LastY = VirtualHeight - (SmallFont != nullptr ? SmallFont->GetHeight() : 0);
	return layout;
}

float M_OptionFloat(const FBaseCVar *variable)
{
	return variable != nullptr ? variable->GetValueAs(CVAR_Float).Float : 0.0f;
}

int M_OptionInt(const FBaseCVar *variable)
{
	return variable != nullptr ? variable->GetValueAs(CVAR_Int).Int : 0;
}

int M_FindOptionEntry(const FOptionMenuItem &item, float value)
{
	if (item.Values == nullptr)
		return -1;
	for (int i = 0; i < item.Count; ++i)
		if (item.Values[i].Value == value)
			return i;
	return -1;
}

int M_FindOptionGuid(const FOptionMenuItem &item)
{
	if (item.GuidValues == nullptr || item.Variable == nullptr)
		return -1;
	const FGUID *guid = item.Variable->GetValueAs(CVAR_GUID).GUID;
	if (guid == nullptr)
		return -1;
	for (int i = 0; i < item.Count; ++i)
		if (std::memcmp(&item.GuidValues[i].Guid, guid, sizeof(FGUID)) == 0)
			return i;
	return -1;
}

bool M_IsOptionSelectable(const FOptionMenuItem &item)
{
	switch (item.Kind)
	{
	case OIK_Heading:
	case OIK_Text:
		return false;
	case OIK_ModeRow:
		return item.Columns[0] != nullptr;
	case OIK_NumberedLine:
		return item.Number != 0;
	default:
		return true;
	}
}
