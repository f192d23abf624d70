// Animated textures and flats. ANIMATED is the binary list of the older
// games: records of 23 bytes (type 0 flat, 1 texture, 255 the end; the last
// and the first picture's names in 9 bytes each; tics per step as a
// little-endian int32), each a range of pictures in registry order. ANIMDEFS
// is the text form: "flat" or "texture" blocks of "pic <n or name> tics <t>"
// steps or one "range <last> tics <t>"; its "switch" and "animatedDoor"
// blocks belong to the switches and the doors. Definitions whose pictures do
// not exist are dropped without a word: the lists name the pictures of every
// episode of a game.
#include "render/r_anim.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include "console/c_print.h"
#include "core/sc_man.h"
#include "core/w_lump.h"
#include "core/w_wad.h"
#include "play/world/p_specials.h"
#include "video/v_texture.h"

namespace
{
struct FAnimStep
{
	int Texture;
	int Tics;
};

// A range animation steps every picture of BasePic..BasePic+Count-1 through
// the range; a picture animation shows its steps' pictures at BasePic.
struct FAnimDef
{
	int BasePic;
	int Count;
	bool Range;
	int Tics;  // the whole cycle
	std::vector<FAnimStep> Steps;
};

std::vector<FAnimDef> Animations;

constexpr size_t AnimatedRecordSize = 23;
// Longer steps (over eight hours) are taken for damaged data.
constexpr int MaxStepTics = 1 << 20;
constexpr uint8_t AnimatedEnd = 255;

int LookUp(const char *name, bool flat)
{
	return R_LookupTexture(name, flat ? USE_Flat : USE_Wall);
}

void AddRange(int first, int last, int tics)
{
	if (first <= 0 || last <= first || tics <= 0 || tics > MaxStepTics)
		return;
	FAnimDef anim{first, last - first + 1, true, 0, {}};
	for (int i = 0; i < anim.Count; ++i)
		anim.Steps.push_back({first + i, tics});
	anim.Tics = tics * anim.Count;
	Animations.push_back(std::move(anim));
}

int32_t LittleInt32(const uint8_t *bytes)
{
	return int32_t(uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24);
}

void ReadAnimated(int lump)
{
	const int32_t length = W_LumpLength(lump);
	if (length <= 0)
		return;
	std::vector<uint8_t> bytes(static_cast<size_t>(length));
	W_ReadLump(lump, bytes.data());
	for (size_t at = 0; at + AnimatedRecordSize <= bytes.size(); at += AnimatedRecordSize)
	{
		const uint8_t *record = bytes.data() + at;
		if (record[0] == AnimatedEnd)
			return;
		char last[9];
		char first[9];
		W_CopyName8(last, reinterpret_cast<const char *>(record + 1), ENameCopy::Bytes);
		W_CopyName8(first, reinterpret_cast<const char *>(record + 10), ENameCopy::Bytes);
		const bool flat = (record[0] & 1) == 0;
		AddRange(LookUp(first, flat), LookUp(last, flat), LittleInt32(record + 19));
	}
}

bool IsBlockKeyword(const FScriptScanner &sc)
{
	static const char *const keywords[] = {"flat", "texture", "switch", "animatedDoor", nullptr};
	return sc.SC_MatchAny(keywords) >= 0;
}

// The steps of one flat or texture block; stops before the first word that
// is no step.
void ParseBlock(FScriptScanner &sc, bool flat)
{
	sc.SC_RequireString();
	const int base = LookUp(sc.TokenText, flat);
	FAnimDef anim{base, 1, false, 0, {}};
	bool range = false;
	int rangeLast = -1;
	int rangeTics = 0;
	while (sc.SC_NextString())
	{
		const bool pic = sc.SC_TokenIs("pic");
		if (!pic && !sc.SC_TokenIs("range"))
		{
			sc.SC_PushBack();
			break;
		}
		int texture = -1;
		if (pic && sc.SC_TryNumber())
			texture = base > 0 && sc.IntValue >= 1 ? base + sc.IntValue - 1 : -1;
		else
		{
			sc.SC_RequireString();
			texture = LookUp(sc.TokenText, flat);
		}
		sc.SC_ExpectString("tics");
		sc.SC_RequireNumber();
		const int tics = sc.IntValue;
		if (!pic)
		{
			range = true;
			rangeLast = texture;
			rangeTics = tics;
			continue;
		}
		if (texture > 0 && tics > 0 && tics <= MaxStepTics)
			anim.Steps.push_back({texture, tics});
		else
			anim.BasePic = -1;  // a missing step spoils the whole animation
	}
	if (base <= 0)
		return;
	if (range)
	{
		AddRange(base, rangeLast, rangeTics);
		return;
	}
	if (anim.BasePic <= 0 || anim.Steps.empty())
		return;
	int64_t cycle = 0;
	for (const FAnimStep &step : anim.Steps)
		cycle += step.Tics;
	if (cycle > INT32_MAX)
		return;
	anim.Tics = int(cycle);
	Animations.push_back(std::move(anim));
}

// Skips words up to the next block keyword, which is put back.
void SkipToNextBlock(FScriptScanner &sc)
{
	while (sc.SC_NextString())
	{
		if (IsBlockKeyword(sc))
		{
			sc.SC_PushBack();
			return;
		}
	}
}

// Hands a switch or door block to its reader. A reader that is not built yet
// takes nothing; its block is then passed over quietly, not reported word by
// word as unknown.
void HandOn(FScriptScanner &sc, void (*reader)(FScriptScanner &))
{
	const FScriptBookmark before = sc.SC_Bookmark();
	reader(sc);
	if (sc.SC_Bookmark().Position == before.Position)
		SkipToNextBlock(sc);
}

void ReadAnimDefs(int lump)
{
	FScriptScanner sc(lump, "ANIMDEFS");
	while (sc.SC_NextString())
	{
		if (sc.SC_TokenIs("flat") || sc.SC_TokenIs("texture"))
		{
			ParseBlock(sc, sc.SC_TokenIs("flat"));
			continue;
		}
		if (sc.SC_TokenIs("switch"))
		{
			HandOn(sc, P_ParseSwitchDef);
			continue;
		}
		if (sc.SC_TokenIs("animatedDoor"))
		{
			HandOn(sc, P_ParseAnimatedDoor);
			continue;
		}
		C_Print("ANIMDEFS line %d: skipping unknown '%s'\n", int(sc.LineNumber), sc.TokenText);
		SkipToNextBlock(sc);
	}
}
}  // namespace

void P_InitAnimDefs()
{
	R_ClearAnimations();
	// ANIMATED takes its place in lump order among the ANIMDEFS lumps, so
	// that an add-on's list of either form wins over the package's.
	const int animated = W_FindLumpNum("ANIMATED");
	bool animatedRead = false;
	int cursor = 0;
	for (int lump = W_NextMatch("ANIMDEFS", &cursor, false); lump >= 0; lump = W_NextMatch("ANIMDEFS", &cursor, false))
	{
		if (!animatedRead && animated >= 0 && animated < lump)
		{
			ReadAnimated(animated);
			animatedRead = true;
		}
		ReadAnimDefs(lump);
	}
	if (!animatedRead && animated >= 0)
		ReadAnimated(animated);
}

int R_AnimationCount()
{
	return int(Animations.size());
}

void R_ClearAnimations()
{
	Animations.clear();
	TArray<int> &translation = TextureRegistry.Translation;
	for (unsigned i = 0; i < translation.Size(); ++i)
		translation[i] = int(i);
}

void R_UpdateAnimations(int32_t levelTime)
{
	TArray<int> &translation = TextureRegistry.Translation;
	const uint32_t time = uint32_t(levelTime < 0 ? 0 : levelTime);
	for (const FAnimDef &anim : Animations)
	{
		// Which step the cycle is on at this time.
		uint32_t at = time % uint32_t(anim.Tics);
		size_t step = 0;
		while (step + 1 < anim.Steps.size() && at >= uint32_t(anim.Steps[step].Tics))
			at -= uint32_t(anim.Steps[step++].Tics);
		if (!anim.Range)
		{
			if (unsigned(anim.BasePic) < translation.Size())
				translation[unsigned(anim.BasePic)] = anim.Steps[step].Texture;
			continue;
		}
		for (int i = 0; i < anim.Count; ++i)
		{
			const unsigned pic = unsigned(anim.BasePic + i);
			if (pic < translation.Size())
				translation[pic] = anim.BasePic + int((size_t(i) + step) % size_t(anim.Count));
		}
	}
}
