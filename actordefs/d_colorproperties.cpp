// The colour and damage properties of ACTOR bodies: colour translations
// built from range rules and shared between classes, blood colours with
// their blood translations, the fill, blend and damage-flash colours, and
// the per-damage-type pain chances and damage factors.
//
// Translation and blood tables go into the renderer's growable lists 7 and
// 8; equal tables are shared so that a thousand recoloured monsters cost one
// table. Blood translation numbers travel in the top byte of a class's blood
// colour metadata, where 0 means plain blood: number 0 is kept as an identity
// table and real colours get 1..255.
#include "actordefs/d_propertyhandlers.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <memory>
#include <vector>

#include "actordefs/classmeta.h"
#include "actordefs/d_expressions.h"
#include "actordefs/d_numbers.h"
#include "actordefs/d_parse.h"
#include "actordefs/defaults.h"
#include "actordefs/info.h"
#include "core/name.h"
#include "core/objectclass.h"
#include "core/palettematcher.h"
#include "core/sc_man.h"
#include "game/d_gameprofile.h"
#include "objects/inventory/a_inventory.h"
#include "play/actors/actor.h"
#include "render/r_translate.h"
#include "sound/namemap.h"
#include "video/v_palette.h"

namespace
{
constexpr int MaxComponent = 255;
constexpr int PaletteSize = 256;
constexpr int ClassicTranslationMax = 2;
constexpr int FourthGameTranslationMax = 6;
constexpr uint32_t MaxBloodTranslation = 255;
constexpr uint32_t ColorMask = 0xFFFFFF;

// Blood colours by blood translation number; number 0 is the reserved
// identity table and no colour.
struct FBloodColor
{
	uint32_t Color;
	uint32_t Number;
};

class FBloodColors
{
public:
	void Reset()
	{
		Entries.clear();
		Reserved = false;
	}
	// The number of the colour's blood translation, made when it is new.
	uint32_t NumberOf(FScriptScanner &sc, uint32_t color);

private:
	void ReserveIdentity();
	std::vector<FBloodColor> Entries;
	bool Reserved = false;
} BloodColors;

void FBloodColors::ReserveIdentity()
{
	if (Reserved)
		return;
	FTranslationTable *plain = FTranslationTable::Alloc(PaletteSize);
	if (R_AppendTranslation(TRANSLATION_Blood, plain) == 0)
		FTranslationTable::Free(plain);
	Reserved = true;
}

// Each palette colour's brightness (its largest component) carries the
// blood's hue.
std::unique_ptr<FTranslationTable> MakeBloodTable(uint32_t color)
{
	const int red = int(color >> 16 & 0xFF);
	const int green = int(color >> 8 & 0xFF);
	const int blue = int(color & 0xFF);
	FPaletteMatcher matcher;
	matcher.SetPalette(GamePalette.BaseColors);
	std::unique_ptr<FTranslationTable> table(FTranslationTable::Alloc(PaletteSize));
	for (int i = 0; i < PaletteSize; ++i)
	{
		const uint8_t *base = GamePalette.BaseColors + i * 4;
		const int m = std::max({base[0], base[1], base[2]});
		const int r = red * m / MaxComponent;
		const int g = green * m / MaxComponent;
		const int b = blue * m / MaxComponent;
		uint8_t *entry = table->Colors + i * 4;
		entry[0] = uint8_t(b);
		entry[1] = uint8_t(g);
		entry[2] = uint8_t(r);
		entry[3] = uint8_t(MaxComponent);
		table->Remap[i] = uint8_t(matcher.Pick(r, g, b));
	}
	return table;
}

uint32_t FBloodColors::NumberOf(FScriptScanner &sc, uint32_t color)
{
	for (const FBloodColor &entry : Entries)
		if (entry.Color == color)
			return entry.Number;
	ReserveIdentity();
	if (Entries.size() >= MaxBloodTranslation)
		sc.SC_RaiseScriptError("Too many blood colors in DECORATE");
	std::unique_ptr<FTranslationTable> table = MakeBloodTable(color);
	const uint32_t id = R_AppendTranslation(TRANSLATION_Blood, table.get());
	if (id == 0)
		sc.SC_RaiseScriptError("Too many blood colors in DECORATE");
	// The list owns the table from here on, even one whose number would not
	// fit the byte.
	table.release();
	const uint32_t number = id & 0xFFFF;
	if (number == 0 || number > MaxBloodTranslation)
		sc.SC_RaiseScriptError("Too many blood colors in DECORATE");
	Entries.push_back({color, number});
	return number;
}

int32_t ReadInteger(FScriptScanner &sc)
{
	sc.SC_RequireNumber();
	return sc.IntValue;
}

int ReadComponent(FScriptScanner &sc)
{
	return std::clamp(ReadInteger(sc), 0, MaxComponent);
}

uint32_t PackColor(int red, int green, int blue)
{
	return uint32_t(red) << 16 | uint32_t(green) << 8 | uint32_t(blue);
}

// Three numbers (the commas between them may be left out, each held to a
// byte) or a colour name or hexadecimal colour: 0xRRGGBB.
uint32_t ReadColor(FScriptScanner &sc)
{
	if (sc.SC_TryNumber())
	{
		const int red = std::clamp(sc.IntValue, 0, MaxComponent);
		sc.SC_TryString(",");
		const int green = ReadComponent(sc);
		sc.SC_TryString(",");
		const int blue = ReadComponent(sc);
		return PackColor(red, green, blue);
	}
	sc.SC_RequireString();
	return V_ParseColorName(&sc, sc.TokenText) & ColorMask;
}

int32_t ReadDamageType(FScriptScanner &sc)
{
	sc.SC_RequireString();
	return strcasecmp(sc.TokenText, "Normal") == 0 ? 0 : NameTable.Lookup(sc.TokenText);
}

// A later value for the same damage type replaces the earlier one.
void SetMapValue(FNameMap *&map, int32_t key, uint32_t value)
{
	if (map == nullptr)
		map = new FNameMap;
	FNameMap::FNode *node = map->Find(uint32_t(key));
	if (node == nullptr)
		node = map->Insert(uint32_t(key));
	node->Value = value;
}

// Translation range rules: "a:b=c:d" onto indexes, "a:b=[r,g,b]:[r,g,b]"
// onto a colour gradient. A text of neither form changes nothing.
class FRuleReader
{
public:
	explicit FRuleReader(const char *text) : Cursor(text) {}
	bool Number(int &value);
	bool Mark(char c);
	bool Color(int (&rgb)[3]);
	bool AtEnd()
	{
		SkipBlanks();
		return *Cursor == '\0';
	}

private:
	void SkipBlanks()
	{
		while (*Cursor == ' ' || *Cursor == '\t')
			++Cursor;
	}
	const char *Cursor;
};

bool FRuleReader::Number(int &value)
{
	SkipBlanks();
	if (!isdigit(static_cast<unsigned char>(Cursor[0])) &&
	    !(Cursor[0] == '-' && isdigit(static_cast<unsigned char>(Cursor[1]))))
		return false;
	char *end;
	// Wide numbers are held far outside the valid ranges rather than
	// wrapped into them.
	const long number = strtol(Cursor, &end, 10);
	value = int(std::clamp(number, -100000L, 100000L));
	Cursor = end;
	return true;
}

bool FRuleReader::Mark(char c)
{
	SkipBlanks();
	if (*Cursor != c)
		return false;
	++Cursor;
	return true;
}

bool FRuleReader::Color(int (&rgb)[3])
{
	return Mark('[') && Number(rgb[0]) && Mark(',') && Number(rgb[1]) && Mark(',') && Number(rgb[2]) && Mark(']');
}

void CheckIndex(FScriptScanner &sc, int index)
{
	if (index < 0 || index > MaxComponent)
		sc.SC_RaiseScriptError("Translation index %d out of range", index);
}

void CheckColor(FScriptScanner &sc, const int (&rgb)[3])
{
	for (int component : rgb)
		if (component < 0 || component > MaxComponent)
			sc.SC_RaiseScriptError("Translation colour %d out of range", component);
}

void ApplyRangeRule(FScriptScanner &sc, FTranslationTable &table, const char *text)
{
	FRuleReader reader(text);
	int start, end;
	if (!reader.Number(start) || !reader.Mark(':') || !reader.Number(end) || !reader.Mark('='))
		return;
	int first, last;
	FRuleReader indexes = reader;
	if (indexes.Number(first) && indexes.Mark(':') && indexes.Number(last) && indexes.AtEnd())
	{
		for (int index : {start, end, first, last})
			CheckIndex(sc, index);
		table.MapIndexRange(start, end, first, last);
		return;
	}
	int from[3], to[3];
	if (!reader.Color(from) || !reader.Mark(':') || !reader.Color(to) || !reader.AtEnd())
		return;
	CheckIndex(sc, start);
	CheckIndex(sc, end);
	CheckColor(sc, from);
	CheckColor(sc, to);
	table.MapColorRange(start, end, from[0], from[1], from[2], to[0], to[1], to[2]);
}

// The index of an equal table of the definitions' list, or of the new one.
uint32_t ShareTranslation(FScriptScanner &sc, std::unique_ptr<FTranslationTable> table)
{
	for (uint32_t index = 0;; ++index)
	{
		const FTranslationTable *known = R_GetTranslation(PackTranslationId(TRANSLATION_Definitions, index));
		if (known == nullptr)
			break;
		if (*known == *table)
			return PackTranslationId(TRANSLATION_Definitions, index);
	}
	const uint32_t id = R_AppendTranslation(TRANSLATION_Definitions, table.get());
	if (id == 0)
		sc.SC_RaiseScriptError("Too many translations in DECORATE");
	table.release();
	return id;
}

// The standard tables beyond the first three are the fourth game's.
int MaxStandardTranslation(const ActorParseRecord &record)
{
	if (GameProfile.GameType == GAME_Vendil || (record.Info->GameFilter & GAMEFILTER_Vendil) != 0)
		return FourthGameTranslationMax;
	return ClassicTranslationMax;
}

APowerupGiver *GiverOf(AActor *defaults)
{
	return reinterpret_cast<APowerupGiver *>(defaults);
}
}  // namespace

void DEF_ClearBloodColors()
{
	BloodColors.Reset();
}

DEFAULTS_ACCESS void DEF_ParseTranslationProperty(FScriptScanner &sc, AActor *defaults, ActorParseRecord &record)
{
	if (sc.SC_TryNumber())
	{
		const int maximum = MaxStandardTranslation(record);
		if (sc.IntValue < 0 || sc.IntValue > maximum)
			sc.SC_RaiseScriptError("Translation must be in the range [0,%d]", maximum);
		defaults->translation = PackTranslationId(TRANSLATION_Standard, uint32_t(sc.IntValue));
		return;
	}
	if (sc.SC_TryString("Ice"))
	{
		defaults->translation = PackTranslationId(TRANSLATION_Standard, StandardIceTranslation);
		return;
	}
	std::unique_ptr<FTranslationTable> table(FTranslationTable::Alloc(PaletteSize));
	do
	{
		sc.SC_RequireString();
		ApplyRangeRule(sc, *table, sc.TokenText);
	} while (sc.SC_TryString(","));
	defaults->translation = ShareTranslation(sc, std::move(table));
}

void DEF_ParseBloodColorProperty(FScriptScanner &sc, AActor *, ActorParseRecord &record)
{
	const uint32_t color = ReadColor(sc);
	const uint32_t number = BloodColors.NumberOf(sc, color);
	record.Info->Class->Meta.SetInt(ACMETA_BloodColor, int32_t(number << 24 | color));
}

// The renderer draws the fill with the palette index the colour carries on
// top (as the fill-colour setter of the play code leaves it), so the index
// is matched here, once.
DEFAULTS_ACCESS void DEF_ParseStencilColorProperty(FScriptScanner &sc, AActor *defaults, ActorParseRecord &)
{
	const uint32_t color = ReadColor(sc);
	const int index = PaletteMatcher.Pick(int(color >> 16 & 0xFF), int(color >> 8 & 0xFF), int(color & 0xFF));
	defaults->stencilcolor = uint32_t(index) << 24 | color;
}

DEFAULTS_ACCESS void DEF_ParsePowerupColorProperty(FScriptScanner &sc, AActor *defaults, ActorParseRecord &)
{
	for (const APowerup::FColormapMarker &marker : APowerup::ColormapMarkers)
	{
		if (sc.SC_TryString(marker.Word))
		{
			GiverOf(defaults)->BlendColor = marker.Color;
			return;
		}
	}
	const uint32_t color = ReadColor(sc);
	sc.SC_TryString(",");
	sc.SC_RequireFloat();
	const int32_t alpha = DEF_TruncateToInt(sc.FloatValue * MaxComponent);
	if (alpha < 1)
	{
		GiverOf(defaults)->BlendColor = 0;
		return;
	}
	GiverOf(defaults)->BlendColor = uint32_t(std::min(alpha, MaxComponent)) << 24 | color;
}

DEFAULTS_ACCESS void DEF_ParseDamageScreenColorProperty(FScriptScanner &sc, AActor *defaults, ActorParseRecord &)
{
	auto *pawn = reinterpret_cast<APlayerPawn *>(defaults);
	pawn->damagescreencolor.Enabled = 1;
	pawn->damagescreencolor.Color = ReadColor(sc);
}

DEFAULTS_ACCESS void DEF_ParsePainChanceProperty(FScriptScanner &sc, AActor *defaults, ActorParseRecord &record)
{
	if (sc.SC_TryNumber())
	{
		defaults->painchance = int16_t(sc.IntValue);
		return;
	}
	const int32_t damageType = ReadDamageType(sc);
	sc.SC_ExpectString(",");
	SetMapValue(record.Info->PainChances, damageType, uint8_t(ReadInteger(sc)));
}

void DEF_ParseDamageFactorProperty(FScriptScanner &sc, AActor *, ActorParseRecord &record)
{
	const int32_t damageType = ReadDamageType(sc);
	sc.SC_ExpectString(",");
	SetMapValue(record.Info->DamageFactors, damageType, uint32_t(DEF_ParseFixed(sc)));
}
