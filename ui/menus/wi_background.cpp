// The intermission's backgrounds and the scripts that build an episode's map
// screen over them: choosing the background of a screen, reading a script,
// advancing its animations, and drawing the background, the pictures whose
// conditions hold, the splats and the pointer.
#include "ui/menus/wi_background.h"

#include <cstdio>
#include <cstring>

#include "core/m_print.h"
#include "core/m_random.h"
#include "core/sc_man.h"
#include "core/w_wad.h"
#include "game/d_gamedata.h"
#include "game/d_gameprofile.h"
#include "game/g_level.h"
#include "game/g_mapinfo.h"
#include "video/v_draw.h"
#include "video/v_texture.h"
#include "video/v_video.h"

FInterBackdrop WI_Backdrop;

namespace
{
// The game mode of data that numbers its maps in one list (MAP01, ...).
constexpr int NumberedMapsGameMode = 2;
// Bounds both the copies and the comparisons of map names. A name may use all eight characters, so
// the buffers here have nine bytes to hold the terminator.
constexpr size_t MapNameLength = 8;

const char InterPicName[] = "INTERPIC";
const char MorvaneStatsFlat[] = "FLOOR16";

void CopyMapName(char (&dest)[9], const char *source)
{
	// Reads at most eight characters, so a longer name is cut and dest cannot overflow.
	const size_t length = strnlen(source, MapNameLength);
	memcpy(dest, source, length);
	dest[length] = '\0';
}

bool SameMap(const char *a, const char *b)
{
	return W_CompareNoCaseN(a, b, MapNameLength) == 0;
}

// The digit of a map named E1M to E3M (either case), else 0.
char EpisodeDigit(const char *map)
{
	// The tests run left to right and stop at the first mismatch, so a short or empty name is not
	// read past its terminator. "e2m5" gives '2'; "E4M1" and "MAP01" give 0.
	const bool named = (map[0] == 'E' || map[0] == 'e') && map[1] >= '1' && map[1] <= '3' &&
		(map[2] == 'M' || map[2] == 'm');
	return named ? map[1] : '\0';
}

// The map's own definition, or null: the defaults record stands for maps
// without one, and its pictures are nobody's.
const FLevelDef *DefinedLevel(const char *map)
{
	if (map[0] == '\0')
		return nullptr;
	const FLevelDef *definition = G_FindLevelDef(map);
	return SameMap(definition->MapName, map) ? definition : nullptr;
}

bool IsVisited(const char *map)
{
	// Unlike DefinedLevel this does not check whose record came back, so a map without a
	// definition answers with the flag of the defaults record.
	return (G_FindLevelDef(map)->Flags & LEVEL_Visited) != 0;
}

FTexture *PictureOf(int id)
{
	return id > 0 ? R_GetTexture(id) : nullptr;
}

// Pictures named by scripts, and the fallback, warn and stand in with the
// default texture when missing.
FTexture *WarnedGraphic(const char *name)
{
	return PictureOf(R_LookupTextureWarn(name, USE_Graphic));
}

// A background that names nothing gives no background.
FTexture *BackgroundTexture(const char *name)
{
	// Accepting every use type lets a flat's name through as well. WI_PaintBackground later looks
	// at UseType to decide between one scaled picture and a tiled fill.
	return PictureOf(R_LookupTexture(name, USE_Graphic, LOOKUP_AnyUseType));
}

// The name the game chooses when the level names none; false when the
// background stays as it is.
bool DefaultBackgroundName(EInterScreen screen, const FInterMaps &maps, char (&name)[9])
{
	const bool stats = screen == EInterScreen::Stats;
	const bool episodic = GameMode != NumberedMapsGameMode;
	switch (GameProfile.GameType)
	{
	case GAME_Tesk:
	{
		const char digit = EpisodeDigit(stats ? maps.Finished : maps.Next);
		if (episodic && digit != '\0')
		{
			// Finishing E2M3 gives "$IN_EPI2" on the statistics screen. That is eight characters,
			// which with the terminator fills the buffer exactly. The leading '$' makes
			// WI_LoadBackground treat the rest as a script lump.
			snprintf(name, sizeof(name), "$IN_EPI%c", digit);
			return true;
		}
		// The next map has no episode script at this point. The current background stays if the
		// finished level had its own exit picture, or if an episodic game was already outside
		// episodes 1 to 3; otherwise INTERPIC replaces it.
		if (!stats)
		{
			const FLevelDef *finished = DefinedLevel(maps.Finished);
			if (finished != nullptr && finished->ExitPicture[0] != '\0')
				return false;
			if (episodic && EpisodeDigit(maps.Finished) == '\0')
				return false;
		}
		CopyMapName(name, InterPicName);
		return true;
	}
	case GAME_Morvane:
		if (stats)
		{
			CopyMapName(name, MorvaneStatsFlat);
			return true;
		}
		// Only the next map's episode picks the script here: entering E3M1 gives "$IN_HTC3", while
		// a map outside episodes 1 to 3 leaves the current background in place.
		if (EpisodeDigit(maps.Next) == '\0')
			return false;
		snprintf(name, sizeof(name), "$IN_HTC%c", EpisodeDigit(maps.Next));
		return true;
	case GAME_Talvo:
		if (!stats)
			return false;
		CopyMapName(name, InterPicName);
		return true;
	default:
		if (!stats)
			return false;
		CopyMapName(name, GameProfile.BorderFlat);
		return true;
	}
}

// The level's own picture for the screen: the finished level's exit picture
// or the next level's enter picture.
void LevelBackgroundName(EInterScreen screen, const FInterMaps &maps, char (&name)[9])
{
	name[0] = '\0';
	const FLevelDef *level = DefinedLevel(screen == EInterScreen::Stats ? maps.Finished : maps.Next);
	if (level == nullptr)
		return;
	const char *picture = screen == EInterScreen::Stats ? level->ExitPicture : level->EnterPicture;
	// The precision limits the read to eight characters. A level's picture may also start with '$'
	// to name a script, which leaves seven characters for the lump name.
	snprintf(name, sizeof(name), "%.8s", picture);
}

// The script's words; the conditions come in the order of their bits.
enum EScriptWord
{
	SW_Background,
	SW_Splat,
	SW_Pointer,
	SW_Spots,
	SW_Animation,
	SW_Pic,
	SW_IfVisited,
	SW_IfNotVisited,
	SW_IfEntering,
	SW_IfNotEntering,
	SW_IfLeaving,
	SW_IfNotLeaving,
	SW_IfTravelling,
	SW_IfNotTravelling,
	SW_NoAutostartMap,
};

// The index SC_RequireMatch finds in this table is used as an EScriptWord, so the table and the
// enum must keep the same order. The null ends the table.
const char *const ScriptWords[] = {
	"Background", "Splat", "Pointer", "Spots", "Animation", "Pic", "IfVisited", "IfNotVisited",
	"IfEntering", "IfNotEntering", "IfLeaving", "IfNotLeaving", "IfTravelling", "IfNotTravelling",
	"NoAutostartMap", nullptr,
};

constexpr int32_t ConditionBit(int word)
{
	// Each step along the condition words moves the bit up by one: SW_IfLeaving is four after
	// SW_IfVisited, so 8 << 4 gives 128, INTERANIM_IfLeaving.
	return INTERANIM_IfVisited << (word - SW_IfVisited);
}
// A condition inserted into only one of the two enums shifts the last one and stops the build
// here.
static_assert(ConditionBit(SW_IfNotTravelling) == INTERANIM_IfNotTravelling);

// Animations start out of step with each other, by a byte of the default
// stream each.
int StartDraw()
{
	FRandomStream *stream = FRandomStream::GetFirst();
	return stream != nullptr ? stream->NextByte() : 0;
}

// Reads a script in one pass, a statement at a time, and writes each result straight into the
// backdrop it was given. A script error partway through therefore leaves the earlier statements'
// results in place. The backdrop is held by reference and must outlive the parser.
class FInterScriptParser
{
public:
	FInterScriptParser(int lump, FInterBackdrop &backdrop) : Backdrop(backdrop)
	{
		const char *name = W_LumpFullName(lump);
		Sc.SC_OpenFromLump(lump, name != nullptr ? name : "intermission script");
	}

	void Parse()
	{
		while (Sc.SC_NextString())
			ParseStatement(Sc.SC_RequireMatch(ScriptWords));
	}

private:
	void ParseStatement(int word)
	{
		switch (word)
		{
		case SW_Background:
			Sc.SC_RequireString();
			Backdrop.Background = BackgroundTexture(Sc.TokenText);
			return;
		case SW_Splat:
			Sc.SC_RequireString();
			Backdrop.Splat = WarnedGraphic(Sc.TokenText);
			return;
		case SW_Pointer: ParsePointers(); return;
		case SW_Spots: ParseSpots(); return;
		case SW_NoAutostartMap: Backdrop.NoAutostart = true; return;
		case SW_Animation:
		// The zeroed record has no condition bits, which ConditionHolds takes as "show on both
		// screens".
		case SW_Pic: ParsePicture(word, FInterAnim{}); return;
		// Only condition words should reach this case, since ConditionBit turns the word into a
		// bit by its distance from SW_IfVisited. A new kind of statement needs its own case above.
		default: ParseCondition(word); return;
		}
	}

	// Every name on the rest of the statement's line.
	void ParsePointers()
	{
		while (Sc.SC_NextString())
		{
			// The list has no closing mark, so its end shows only when a word from the next line
			// has been read. That word is pushed back for Parse to take as the next statement.
			if (Sc.CrossedLine)
			{
				Sc.SC_PushBack();
				return;
			}
			Backdrop.Pointers.Push(WarnedGraphic(Sc.TokenText));
		}
	}

	void ParseSpots()
	{
		Sc.SC_ExpectString("{");
		for (;;)
		{
			Sc.SC_RequireString();
			if (Sc.SC_TokenIs("}"))
				return;
			FInterSpot spot{};
			CopyMapName(spot.Map, Sc.TokenText);
			Sc.SC_RequireNumber();
			spot.X = Sc.IntValue;
			Sc.SC_RequireNumber();
			spot.Y = Sc.IntValue;
			// Repeated maps are kept: WI_FindSpot returns the first, while WI_DrawSplats visits
			// them all.
			Backdrop.Spots.Push(spot);
		}
	}

	void ParseCondition(int word)
	{
		FInterAnim anim{};
		anim.Type = ConditionBit(word);
		Sc.SC_RequireString();
		const bool travelling = word == SW_IfTravelling || word == SW_IfNotTravelling;
		// The travelling conditions name the map left first, then the map entered.
		CopyMapName(travelling ? anim.LeftMap : anim.Map, Sc.TokenText);
		if (travelling)
		{
			Sc.SC_RequireString();
			CopyMapName(anim.Map, Sc.TokenText);
		}
		Sc.SC_RequireString();
		// Another condition word would match the table but is refused below, so a picture carries
		// at most one condition. The switch in ConditionHolds depends on that.
		const int next = Sc.SC_RequireMatch(ScriptWords);
		if (next != SW_Animation && next != SW_Pic)
			Sc.SC_RaiseScriptError("Unknown token %s in intermission script", Sc.TokenText);
		ParsePicture(next, anim);
	}

	// Finishes a record that may already hold a condition and its maps, which is why the kind is
	// added to Type with an OR. The record is pushed only once its frames are read.
	void ParsePicture(int word, FInterAnim anim)
	{
		Sc.SC_RequireNumber();
		anim.X = Sc.IntValue;
		Sc.SC_RequireNumber();
		anim.Y = Sc.IntValue;
		// Keeps WI_PaintBackground from drawing the entry until WI_TickAnimations has run.
		anim.CurrentFrame = -1;
		if (word == SW_Pic)
		{
			anim.Type |= INTERANIM_Picture;
			anim.Period = 1;
			Sc.SC_RequireString();
			AddFrame(anim, Sc.TokenText);
			Backdrop.Anims.Push(anim);
			return;
		}
		Sc.SC_RequireNumber();
		// A period below one tic would stop the animation or divide by zero.
		anim.Period = Sc.IntValue < 1 ? 1 : Sc.IntValue;
		Sc.SC_RequireString();
		if (Sc.SC_TokenIs("ONCE"))
		{
			anim.PlayOnce = 1;
			Sc.SC_RequireString();
		}
		if (Sc.SC_TokenIs("{"))
			ParseFrameList(anim);
		else
			AddFrame(anim, Sc.TokenText);
		// Puts the first frame somewhere from tic 1 to tic Period: a draw of 200 with a period of
		// 35 gives 200 % 35 + 1 = 26.
		anim.NextTic = StartDraw() % anim.Period + 1;
		Backdrop.Anims.Push(anim);
	}

	void ParseFrameList(FInterAnim &anim)
	{
		for (;;)
		{
			Sc.SC_RequireString();
			if (Sc.SC_TokenIs("}"))
				return;
			AddFrame(anim, Sc.TokenText);
		}
	}

	static void AddFrame(FInterAnim &anim, const char *name)
	{
		// Names past the limit are still consumed by ParseFrameList, so it reaches the closing
		// brace, but they are neither looked up nor written past the end of Frames.
		if (anim.FrameCount >= InterAnimMaxFrames)
			return;
		anim.Frames[anim.FrameCount++] = WarnedGraphic(name);
	}

	FScriptScanner Sc;
	FInterBackdrop &Backdrop;
};

void LoadScript(const char *lumpName)
{
	const int lump = W_FindLumpNum(lumpName);
	if (lump < 0)
	{
		C_Print("Intermission script %s not found!\n", lumpName);
		// WI_LoadBackground has already emptied the lists, so the fallback appears as a plain
		// picture with no spots or animations.
		WI_Backdrop.Background = WarnedGraphic(InterPicName);
		return;
	}
	// Drops the previous picture, so a script without a Background statement gets a cleared screen
	// and not the old background.
	WI_Backdrop.Background = nullptr;
	FInterScriptParser(lump, WI_Backdrop).Parse();
}

bool ConditionHolds(const FInterAnim &anim, EInterScreen screen, const FInterMaps &maps)
{
	const bool stats = screen == EInterScreen::Stats;
	const bool onMap = SameMap(anim.Map, stats ? maps.Finished : maps.Next);
	const bool travelling = SameMap(anim.LeftMap, maps.Finished) && SameMap(anim.Map, maps.Next);
	// Compares the whole condition part and not single bits, so a Type with two conditions would
	// reach the default and stay hidden.
	switch (anim.Type & ~INTERANIM_KindMask)
	{
	case 0: return true;
	case INTERANIM_IfVisited: return IsVisited(anim.Map);
	case INTERANIM_IfNotVisited: return !IsVisited(anim.Map);
	case INTERANIM_IfEntering: return !stats && onMap;
	// Negates the screen test together with the map test, so it holds throughout the statistics
	// screen, whatever the map. IfNotLeaving likewise holds throughout the next map's screen.
	case INTERANIM_IfNotEntering: return !(!stats && onMap);
	case INTERANIM_IfLeaving: return stats && onMap;
	case INTERANIM_IfNotLeaving: return !(stats && onMap);
	// The travelling conditions ignore the screen and can hold on both, since maps carries both
	// names each time.
	case INTERANIM_IfTravelling: return travelling;
	case INTERANIM_IfNotTravelling: return !travelling;
	default: return false;
	}
}

void DrawVirtual(DCanvas *canvas, FTexture *picture, int x, int y, int width, int height)
{
	V_DrawTagged(canvas, picture, x, y, DRAW_VirtualWidth, width, DRAW_VirtualHeight, height, DRAW_End);
}
}  // namespace

FInterMaps FInterMaps::FromRecord(const FLevelEndInfo &info)
{
	// The new record starts zeroed and only eight bytes of each name are copied, so the ninth
	// stays a terminator even for a full-length name.
	FInterMaps maps;
	memcpy(maps.Finished, info.CurrentMap, MapNameLength);
	memcpy(maps.Next, info.NextMap, MapNameLength);
	return maps;
}

void FInterBackdrop::ClearScript()
{
	// Background and NoAutostart are left alone: the loader replaces the first itself, and a
	// NoAutostart that is already set has to survive a later load.
	Spots.Clear();
	Anims.Clear();
	Pointers.Clear();
	Splat = nullptr;
}

void FInterBackdrop::Reset()
{
	ClearScript();
	Background = nullptr;
	NoAutostart = false;
}

void WI_LoadBackground(EInterScreen screen, const FInterMaps &maps)
{
	char name[9];
	LevelBackgroundName(screen, maps, name);
	// The name is settled before anything is cleared, because this return must leave the previous
	// background, spots and animations whole.
	if (name[0] == '\0' && !DefaultBackgroundName(screen, maps, name))
		return;
	WI_Backdrop.ClearScript();
	if (name[0] == '$')
	{
		LoadScript(name + 1);
		return;
	}
	WI_Backdrop.Background = BackgroundTexture(name);
}

void WI_TickAnimations(int tics)
{
	// Conditions are not looked at here, so hidden animations keep running and appear in mid-cycle
	// once their condition holds.
	for (FInterAnim &anim : WI_Backdrop.Anims)
	{
		// The mask strips the condition bits: a Pic under IfVisited has Type 9, and 9 & 7 is 1.
		if ((anim.Type & INTERANIM_KindMask) == INTERANIM_Picture)
		{
			anim.CurrentFrame = 0;
			continue;
		}
		// An animation given no pictures has nothing to show.
		if (anim.FrameCount < 1 || tics < anim.NextTic)
			continue;
		// Starting from -1, the first advance shows frame 0. With three frames, stepping on from
		// frame 2 goes back to 0, or stays at 2 for a ONCE animation.
		if (++anim.CurrentFrame >= anim.FrameCount)
			anim.CurrentFrame = anim.PlayOnce != 0 ? anim.FrameCount - 1 : 0;
		// Counts from the present clock and not from the old NextTic, so a late call advances one
		// frame and does not race to catch up.
		anim.NextTic = tics + anim.Period;
	}
}

void WI_PaintBackground(DCanvas *canvas, EInterScreen screen, const FInterMaps &maps)
{
	if (canvas == nullptr)
		return;
	FTexture *background = WI_Backdrop.Background;
	int width = InterVirtualWidth;
	int height = InterVirtualHeight;
	if (background == nullptr)
		canvas->ClearRect(0, 0, canvas->Width, canvas->Height, 0, 0);
	else if (background->UseType == USE_Graphic)
	{
		canvas->FillAspectBars();
		// The script's positions are then measured in the background's own pixels: over a picture
		// 640 wide, an x of 320 is the middle. The other backgrounds keep 320 x 200.
		width = background->Width;
		height = background->Height;
		DrawVirtual(canvas, background, 0, 0, width, height);
	}
	else
		canvas->FillWithTexture(0, 0, canvas->Width, canvas->Height, background);

	// Drawn in script order, so later pictures cover earlier ones.
	for (const FInterAnim &anim : WI_Backdrop.Anims)
	{
		// Skips entries not ticked yet and those whose frame list was empty.
		if (anim.CurrentFrame < 0 || anim.CurrentFrame >= anim.FrameCount)
			continue;
		if (ConditionHolds(anim, screen, maps))
			DrawVirtual(canvas, anim.Frames[anim.CurrentFrame], anim.X, anim.Y, width, height);
	}
}

unsigned int WI_FindSpot(const char *mapName)
{
	const unsigned int count = WI_Backdrop.Spots.Size();
	for (unsigned int i = 0; i < count; ++i)
	{
		if (SameMap(WI_Backdrop.Spots[i].Map, mapName))
			return i;
	}
	return count;
}

bool WI_PictureFits(const FTexture *picture, int x, int y)
{
	if (picture == nullptr)
		return false;
	// Widened to 64 bits because script coordinates combined with picture offsets could overflow
	// an int.
	const int64_t left = int64_t(x) - picture->LeftOffset;
	const int64_t top = int64_t(y) - picture->TopOffset;
	// Both far edges are compared strictly: a picture 20 wide passes with its left edge at 299 but
	// not at 300, where the sum reaches 320.
	return left >= 0 && left + picture->Width < InterVirtualWidth && top >= 0 &&
		top + picture->Height < InterVirtualHeight;
}

void WI_DrawSplats(DCanvas *canvas)
{
	FTexture *splat = WI_Backdrop.Splat;
	for (const FInterSpot &spot : WI_Backdrop.Spots)
	{
		// A missing splat needs no test of its own, since WI_PictureFits refuses null.
		if (IsVisited(spot.Map) && WI_PictureFits(splat, spot.X, spot.Y))
			DrawVirtual(canvas, splat, spot.X, spot.Y, InterVirtualWidth, InterVirtualHeight);
	}
}

void WI_DrawPointer(DCanvas *canvas, const char *mapName)
{
	if (mapName == nullptr || mapName[0] == '\0')
		return;
	const unsigned int index = WI_FindSpot(mapName);
	if (index >= WI_Backdrop.Spots.Size())
		return;
	const FInterSpot &spot = WI_Backdrop.Spots[index];
	// The pointers are alternatives for the same spot: one that would cross the screen's edge is
	// passed over for the next, and nothing is drawn if none fits.
	for (FTexture *pointer : WI_Backdrop.Pointers)
	{
		if (!WI_PictureFits(pointer, spot.X, spot.Y))
			continue;
		DrawVirtual(canvas, pointer, spot.X, spot.Y, InterVirtualWidth, InterVirtualHeight);
		return;
	}
}
