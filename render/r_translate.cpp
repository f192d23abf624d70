// The colour translation table itself: allocation, the identity test, the
// range mappings and its archive form. Tables are made once and live as long
// as the program, since actors, decals and fonts keep pointers to them.
#include "render/r_translate.h"

#include <cstring>
#include <utility>

#include "core/farchive.h"
#include "platform/i_error.h"
#include "video/v_palette.h"

namespace
{
// The only size a translation has; an archive saying otherwise is damaged.
constexpr int32_t TranslationEntries = 256;

// The index must lie in 0..255. SetIdentity masks it, MapIndexRange checks its targets first, and
// Serialize passes a byte.
void SetColor(FTranslationTable &table, int entry, int index)
{
	if (table.Colors != nullptr)
		memcpy(table.Colors + entry * 4, GamePalette.BaseColors + index * 4, 4);
}
}  // namespace

FTranslationTable::~FTranslationTable()
{
	delete[] Remap;
	delete[] Colors;
}

FTranslationTable &FTranslationTable::operator=(const FTranslationTable &other)
{
	if (this == &other)
		return *this;
	// Tables of equal size keep their arrays and are overwritten in place, so pointers into them
	// stay valid.
	if (NumEntries != other.NumEntries)
	{
		delete[] Remap;
		delete[] Colors;
		NumEntries = other.NumEntries;
		Remap = NumEntries > 0 ? new uint8_t[size_t(NumEntries)] : nullptr;
		Colors = NumEntries > 0 ? new uint8_t[size_t(NumEntries) * 4] : nullptr;
	}
	if (NumEntries == 0)
		return *this;
	memcpy(Remap, other.Remap, size_t(NumEntries));
	if (other.Colors != nullptr)
		memcpy(Colors, other.Colors, size_t(NumEntries) * 4);
	return *this;
}

bool FTranslationTable::operator==(const FTranslationTable &other) const
{
	if (NumEntries != other.NumEntries)
		return false;
	if (NumEntries == 0)
		return true;
	if (memcmp(Remap, other.Remap, size_t(NumEntries)) != 0)
		return false;
	// Two tables without colours are equal; a table with colours differs from one without.
	if (Colors == nullptr || other.Colors == nullptr)
		return Colors == other.Colors;
	return memcmp(Colors, other.Colors, size_t(NumEntries) * 4) == 0;
}

FTranslationTable *FTranslationTable::Alloc(int numEntries)
{
	FTranslationTable *table = new FTranslationTable;
	// Zero or a negative count gives an empty table with null arrays. The count must be set before
	// SetIdentity, which loops over it.
	table->NumEntries = numEntries > 0 ? numEntries : 0;
	if (table->NumEntries == 0)
		return table;
	table->Remap = new uint8_t[size_t(table->NumEntries)];
	table->Colors = new uint8_t[size_t(table->NumEntries) * 4];
	table->SetIdentity();
	return table;
}

void FTranslationTable::Free(FTranslationTable *table)
{
	delete table;
}

bool FTranslationTable::IsIdentity() const
{
	for (int i = 0; i < NumEntries; ++i)
	{
		// The cast wraps as SetIdentity does, so entry 256 counts as identity when it holds 0.
		// Colours are not looked at, and an empty table passes.
		if (Remap[i] != uint8_t(i))
			return false;
	}
	return true;
}

void FTranslationTable::SetIdentity()
{
	for (int i = 0; i < NumEntries; ++i)
	{
		Remap[i] = uint8_t(i);
		SetColor(*this, i, i & 0xFF);
	}
}

void FTranslationTable::MapIndexRange(int start, int end, int first, int last)
{
	// Both pairs swap together, so each end keeps its target. After this, testing start low and
	// end high covers the whole range.
	if (start > end)
	{
		std::swap(start, end);
		std::swap(first, last);
	}
	if (start < 0 || end >= NumEntries || first < 0 || first > 255 || last < 0 || last > 255)
		return;
	const int span = end - start;
	for (int i = start; i <= end; ++i)
	{
		// Half the span is added before dividing: entries 0..4 onto 10..20 give 10, 13, 15, 18,
		// 20. A single entry takes first, which avoids dividing by zero.
		const int index = span == 0 ? first : first + ((last - first) * (i - start) + span / 2) / span;
		Remap[i] = uint8_t(index);
		SetColor(*this, i, index);
	}
}

void FTranslationTable::MapColorRange(int start, int end, int r1, int g1, int b1, int r2, int g2, int b2)
{
	if (start > end)
	{
		std::swap(start, end);
		std::swap(r1, r2);
		std::swap(g1, g2);
		std::swap(b1, b2);
	}
	if (start < 0 || end >= NumEntries)
		return;
	const int span = end - start;
	const auto channel = [span](int from, int to, int step) {
		// For 200 down to 50 over 16 entries, span is 15 and step 7 gives 200 - 1050 / 15 = 130;
		// step 15 lands on 50. The clamp covers end colours outside 0..255.
		const int value = span == 0 ? from : from + (to - from) * step / span;
		return value < 0 ? 0 : value > 255 ? 255 : value;
	};
	for (int i = start; i <= end; ++i)
	{
		const int step = i - start;
		const int red = channel(r1, r2, step);
		const int green = channel(g1, g2, step);
		const int blue = channel(b1, b2, step);
		const int index = V_NearestColorIndex(GamePalette.BaseColors, red, green, blue, 0, 256);
		Remap[i] = uint8_t(index);
		// Colors keeps the exact gradient colour, while Remap holds only its nearest palette
		// match.
		if (Colors != nullptr)
		{
			uint8_t *color = Colors + i * 4;
			color[0] = uint8_t(blue);
			color[1] = uint8_t(green);
			color[2] = uint8_t(red);
			color[3] = 255;
		}
	}
}

void FTranslationTable::UpdateNative()
{
}

void FTranslationTable::Serialize(FArchive &arc)
{
	int32_t count = NumEntries;
	arc.SerializeInt32(count);
	// The test runs both ways: on the table's own size when storing, and on the archive's count
	// before it sizes an allocation when loading.
	if (count != TranslationEntries)
		I_RaiseError("Translation table has %d entries instead of %d", int(count), int(TranslationEntries));
	if (arc.IsStoring())
	{
		arc.Write(Remap, uint32_t(count));
		return;
	}
	// Loading into an empty table makes its arrays here; one that already has 256 entries keeps
	// its own.
	if (NumEntries != count)
	{
		delete[] Remap;
		delete[] Colors;
		Remap = new uint8_t[size_t(count)];
		Colors = new uint8_t[size_t(count) * 4];
		NumEntries = count;
	}
	// Exact gradient colours from MapColorRange come back as the palette colours they were matched
	// to, so the base palette must be loaded first.
	arc.Read(Remap, uint32_t(count));
	// The colours follow the remap: only the remap travels.
	for (int i = 0; i < count; ++i)
		SetColor(*this, i, Remap[i]);
}
