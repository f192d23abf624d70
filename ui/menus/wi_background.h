// The intermission's backgrounds: a picture, a tiled flat or an intermission
// script. A script names the background and adds an episode's map screen:
// pictures that animate over it, pictures shown only under conditions on the
// finished and next maps, the maps' spots, the splat that marks visited maps
// and the pointer on the next one.
//
// The flow owns the intermission's clock and state; it hands them in (the
// clock to the ticker, the screen and the two maps to the loader and the
// painter), so that this file keeps only what the scripts load.
#pragma once

#include <cstdint>

#include "core/tarray.h"

class DCanvas;
class FTexture;
struct FLevelEndInfo;

// Which of the two intermission screens a background is for or drawn on: the
// statistics of the finished map, or the "now entering" screen of the next
// one (its closing tics included).
enum class EInterScreen : uint8_t
{
	Stats,
	NextMap,
};

// The maps an intermission goes between, as terminated names ("" for none).
struct FInterMaps
{
	char Finished[9] = {};
	char Next[9] = {};

	// The record's 8-byte names copied into terminated buffers.
	static FInterMaps FromRecord(const FLevelEndInfo &info);
};

// Bits of FInterAnim::Type: the picture kind in the low three bits, the
// conditions above them.
enum EInterAnimType : int32_t
{
	INTERANIM_Animation = 0,
	INTERANIM_Picture = 1,
	INTERANIM_KindMask = 7,
	INTERANIM_IfVisited = 8,
	INTERANIM_IfNotVisited = 16,
	INTERANIM_IfEntering = 32,
	INTERANIM_IfNotEntering = 64,
	INTERANIM_IfLeaving = 128,
	INTERANIM_IfNotLeaving = 256,
	INTERANIM_IfTravelling = 512,
	INTERANIM_IfNotTravelling = 1024,
};

// The most frames one animation keeps; a script's further names are skipped.
constexpr int InterAnimMaxFrames = 20;
// The virtual screen of flats, of no background and of spots.
constexpr int InterVirtualWidth = 320;
constexpr int InterVirtualHeight = 200;

struct FInterSpot
{
	int32_t X;
	int32_t Y;
	char Map[9];
};

struct FInterAnim
{
	int32_t Type;  // EInterAnimType bits
	int32_t Period;  // tics per frame, at least 1
	int32_t FrameCount;
	int32_t X;
	int32_t Y;
	int32_t PlayOnce;  // 1: stops on the last frame
	FTexture *Frames[InterAnimMaxFrames];
	int32_t NextTic;  // the clock value at which the next frame shows
	int32_t CurrentFrame;  // -1: nothing shown yet
	char Map[9];  // the condition's map; the map entered for the travelling ones
	char LeftMap[9];  // the travelling conditions' map being left
};

// What the last load that loaded left behind.
struct FInterBackdrop
{
	FTexture *Background = nullptr;  // none: the screen is cleared to index 0
	TArray<FInterSpot> Spots;
	TArray<FInterAnim> Anims;
	TArray<FTexture *> Pointers;  // tried in order
	FTexture *Splat = nullptr;
	// Set by a script's "NoAutostartMap"; the flow clears it when an
	// intermission begins and waits for a button while it is set.
	bool NoAutostart = false;

	// Empties the lists and drops the splat (a load that loads does this).
	void ClearScript();
	// Everything back to nothing loaded.
	void Reset();
};

extern FInterBackdrop WI_Backdrop;

// Chooses and loads the background of the screen: the level's own picture,
// else the game's default. A default that keeps the current background
// loads nothing at all. Script faults raise the recoverable script error.
void WI_LoadBackground(EInterScreen screen, const FInterMaps &maps);
// Advances every animation one tic; `tics` is the intermission's clock.
void WI_TickAnimations(int tics);
// Draws the background and the pictures whose condition holds.
void WI_PaintBackground(DCanvas *canvas, EInterScreen screen, const FInterMaps &maps);
// The first spot of the map (8 characters, any case), or the spot count.
unsigned int WI_FindSpot(const char *mapName);
// Whether the picture, placed by its offsets at (x, y), lies wholly inside
// the 320 x 200 virtual screen.
bool WI_PictureFits(const FTexture *picture, int x, int y);
// The splat on the spot of every visited map where it fits.
void WI_DrawSplats(DCanvas *canvas);
// The first pointer that fits, on the spot of the map; nothing for a map
// without a spot. The caller decides when the pointer blinks on.
void WI_DrawPointer(DCanvas *canvas, const char *mapName);
