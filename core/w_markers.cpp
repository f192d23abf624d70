// Namespace markers and directory repairs: the marker merges of start-up,
// the flat-marker repair and the skin, voice and sprite-name rules applied as
// files are attached.
//
// All of these rewrite the directory in place. Records are moved, never
// copied, so each full name keeps exactly one owner; a record that is dropped
// frees its full name here.

#include "core/w_markers.h"

#include <cstring>
#include <utility>

#include "core/m_argv.h"
#include "core/m_print.h"
#include "core/tarray.h"
#include "core/w_wad.h"

namespace
{

constexpr int32_t FlatSize = 4096;

constinit FLumpGameRulesSource RulesSource = nullptr;

FLumpGameRules CurrentRules()
{
	return RulesSource != nullptr ? RulesSource() : FLumpGameRules{};
}

// Names as the directory holds them: upper case, NUL-padded to 8 bytes.
struct FName8
{
	char Chars[8];
};

FName8 Name8(const char *name)
{
	FName8 result;
	W_UpperCopy8(result.Chars, name);
	return result;
}

bool NameEquals(const FLumpRecord &lump, const FName8 &name)
{
	return memcmp(lump.ShortName, name.Chars, 8) == 0;
}

// SS_START for S_START: the first letter doubled.
bool IsDoubledForm(const FLumpRecord &lump, const FName8 &marker)
{
	return marker.Chars[1] == '_' && lump.ShortName[0] == marker.Chars[0] &&
		memcmp(lump.ShortName + 1, marker.Chars, 7) == 0;
}

bool IsMarker(const FLumpRecord &lump, const FName8 &marker)
{
	if (lump.Namespace != NSP_GLOBAL || (lump.Flags & LF_INZIP))
		return false;
	return NameEquals(lump, marker) || IsDoubledForm(lump, marker);
}

// An exact S_END directly after SS_END is the doubled section's own end
// marker, left for older tools, and does not end another block.
bool IsEndMarker(const FLumpRecord &lump, const FLumpRecord &previous, const FName8 &marker)
{
	if (!IsMarker(lump, marker))
		return false;
	if (marker.Chars[2] != 'E' || !NameEquals(lump, marker))
		return true;
	return !IsDoubledForm(previous, marker);
}

FLumpRecord MakeMarker(const char *name, int32_t fileIndex)
{
	FLumpRecord marker = {};
	W_CopyName8(marker.ShortName, name, ENameCopy::Upper);
	marker.FileIndex = fileIndex;
	marker.PackedSize = -1;
	return marker;
}

void DropRecord(FLumpRecord &lump)
{
	delete[] lump.FullName;
	lump.FullName = nullptr;
}

void SyncLumpCount()
{
	Wads.NumLumps = Wads.Lumps.Size();
}

bool IsFlat(const FLumpRecord &lump)
{
	return lump.Size == FlatSize;
}

bool NameIs(const FLumpRecord &lump, const char *name)
{
	return NameEquals(lump, Name8(name));
}

void InsertMarker(unsigned int index, const char *name, int32_t fileIndex)
{
	Wads.Lumps.Insert(index, MakeMarker(name, fileIndex));
	SyncLumpCount();
}

// The first lump after the run of flats from `from` on, stopping at `limit`.
unsigned int SkipFlats(unsigned int from, unsigned int limit)
{
	while (from < limit && IsFlat(Wads.Lumps[from]))
		++from;
	return from;
}

// F_START (or FF_START) at `start`: flats, FF_END, flats, F_END. Stray flats
// between FF_END and F_END are pulled inside by moving FF_END down to F_END.
void RepairAfterStart(unsigned int start, int32_t fileIndex)
{
	const unsigned int count = Wads.Lumps.Size();
	const unsigned int innerEnd = SkipFlats(start + 1, count);
	if (innerEnd >= count || !NameIs(Wads.Lumps[innerEnd], "FF_END"))
		return;
	const unsigned int outerEnd = SkipFlats(innerEnd + 1, count);
	if (outerEnd >= count || !NameIs(Wads.Lumps[outerEnd], "F_END") || outerEnd == innerEnd + 1)
		return;

	DropRecord(Wads.Lumps[innerEnd]);
	memmove(static_cast<void *>(&Wads.Lumps[innerEnd]), &Wads.Lumps[innerEnd + 1],
		sizeof(FLumpRecord) * (outerEnd - innerEnd - 1));
	Wads.Lumps[outerEnd - 1] = MakeMarker("FF_END", fileIndex);
}

// F_END at `end` with no start marker before it in this file.
void RepairLoneEnd(unsigned int first, unsigned int end, int32_t fileIndex)
{
	if (end > first && IsFlat(Wads.Lumps[end - 1]))
	{
		unsigned int run = end - 1;
		while (run > first && IsFlat(Wads.Lumps[run - 1]))
			--run;
		InsertMarker(run, "F_START", fileIndex);
		return;
	}
	if (IsFlat(Wads.Lumps[first]))
	{
		// The file starts with its flats and ends its section later: move the
		// lumps between the flats and F_END behind a new F_END.
		const unsigned int rest = SkipFlats(first, end);
		DropRecord(Wads.Lumps[end]);
		memmove(static_cast<void *>(&Wads.Lumps[rest + 1]), &Wads.Lumps[rest], sizeof(FLumpRecord) * (end - rest));
		Wads.Lumps[rest] = MakeMarker("F_END", fileIndex);
		InsertMarker(first, "F_START", fileIndex);
		return;
	}
	InsertMarker(end, "F_START", fileIndex);
}

// "VOC" and up to five digits.
bool IsVoiceName(const char *name)
{
	if (strncmp(name, "VOC", 3) != 0)
		return false;
	int digits = 0;
	for (const char *p = name + 3; *p != '\0'; ++p, ++digits)
	{
		if (*p < '0' || *p > '9')
			return false;
	}
	return digits <= 5;
}

}  // namespace

int W_MarkNamespaces(const char *startName, const char *endName, int ns)
{
	const FName8 start = Name8(startName);
	const FName8 end = Name8(endName);
	const TArray<FLumpRecord> &lumps = Wads.Lumps;
	// Built apart and committed only when something was gathered: with
	// nothing to gather, the markers stay where they are.
	TArray<FLumpRecord> kept;
	TArray<FLumpRecord> block;
	TArray<FLumpRecord> dropped;
	bool inside = false;

	auto toBlock = [&](const FLumpRecord &lump) {
		if (block.Size() == 0)
			block.Push(MakeMarker(startName, -1));
		block.Push(lump);
	};

	for (unsigned int i = 0; i < lumps.Size(); ++i)
	{
		FLumpRecord lump = lumps[i];
		if (!inside)
		{
			if (lump.Namespace == ns)
				toBlock(lump);
			else if (IsMarker(lump, start))
			{
				inside = true;
				dropped.Push(lump);
			}
			else
				kept.Push(lump);
			continue;
		}
		const FLumpRecord &before = lumps[i - 1];
		// A block never runs on into the next file, whose first lump is kept
		// without being looked at as a marker.
		if (lump.FileIndex != before.FileIndex)
		{
			inside = false;
			kept.Push(lump);
			continue;
		}
		if (IsEndMarker(lump, before, end))
		{
			inside = false;
			dropped.Push(lump);
			continue;
		}
		lump.Namespace = ns;
		toBlock(lump);
	}

	if (block.Size() == 0)
		return -1;
	for (FLumpRecord &lump : dropped)
		DropRecord(lump);
	const int startMarker = int(kept.Size());
	for (const FLumpRecord &lump : block)
		kept.Push(lump);
	kept.Push(MakeMarker(endName, -1));
	Wads.Lumps = std::move(kept);
	SyncLumpCount();
	return startMarker;
}

void W_RenameSprites(int startMarker)
{
	const FLumpGameRules rules = CurrentRules();
	if (rules.SpriteRenames == nullptr || startMarker < 0)
		return;
	const bool renameAll = ProgramArgs.FindSwitch("-oldsprites") != 0;
	for (unsigned int i = unsigned(startMarker) + 1; i < Wads.Lumps.Size(); ++i)
	{
		FLumpRecord &lump = Wads.Lumps[i];
		if (NameIs(lump, "S_END"))
			break;
		// Add-ons made for the old names keep them unless asked otherwise.
		if (renameAll || lump.FileIndex == 1)
		{
			for (size_t p = 0; p < rules.SpriteRenameCount; ++p)
			{
				if (memcmp(lump.ShortName, rules.SpriteRenames[p].From, 4) == 0)
					memcpy(lump.ShortName, rules.SpriteRenames[p].To, 4);
			}
		}
		if (memcmp(lump.ShortName, "BLOD", 4) == 0)
			memcpy(lump.ShortName, "BLUD", 4);
	}
}

void W_SetLumpGameRulesSource(FLumpGameRulesSource source)
{
	RulesSource = source;
}

void W_RepairFlatMarkers(int firstLump)
{
	if (ProgramArgs.FindSwitch("-noflathack") != 0 || firstLump < 0)
		return;
	const unsigned int first = unsigned(firstLump);
	for (unsigned int i = first; i < Wads.Lumps.Size(); ++i)
	{
		const FLumpRecord &lump = Wads.Lumps[i];
		const int32_t fileIndex = lump.FileIndex;
		if (NameIs(lump, "F_START") || NameIs(lump, "FF_START"))
		{
			RepairAfterStart(i, fileIndex);
			return;
		}
		if (NameIs(lump, "F_END"))
		{
			RepairLoneEnd(first, i, fileIndex);
			return;
		}
	}
}

void W_IsolateSkins(int firstLump)
{
	if (firstLump < 0)
		return;
	const unsigned int first = unsigned(firstLump);
	bool hasSkin = false;
	bool hasMap = false;
	for (unsigned int i = first; i < Wads.Lumps.Size(); ++i)
	{
		FLumpRecord &lump = Wads.Lumps[i];
		hasMap = hasMap || strncmp(lump.ShortName, "MAP", 3) == 0;
		if (strncmp(lump.ShortName, "S_SKIN", 6) != 0)
			continue;
		lump.ShortName[6] = lump.ShortName[7] = '\0';
		if (hasSkin)
			continue;
		hasSkin = true;
		for (unsigned int j = first; j < Wads.Lumps.Size(); ++j)
			Wads.Lumps[j].Namespace = firstLump;
	}
	if (!hasSkin || !hasMap)
		return;
	const int32_t fileIndex = Wads.Lumps[first].FileIndex;
	const char *path = fileIndex >= 0 && unsigned(fileIndex) < Wads.Files.Size() ? Wads.Files[unsigned(fileIndex)]->Path : "";
	C_Print("\x1cHThe maps in %s will not be loaded because it has a skin.\n", path);
	C_Print("\x1cHYou should remove the skin from the wad to play these maps.\n");
}

void W_MarkVoiceLumps(int fileIndex)
{
	if (fileIndex != 1 || !CurrentRules().MainFileHasVoices)
		return;
	for (FLumpRecord &lump : Wads.Lumps)
	{
		if (lump.FileIndex == fileIndex && IsVoiceName(lump.ShortName))
			lump.Namespace = NSP_VOICES;
	}
}
