// The platform's small services: time in tics, file search, the game-data
// picker, machine-state set-up and the hooks that do nothing on this device.
#pragma once

#include <cstdint>
#include <cstdio>

// ---- Time ----------------------------------------------------------------
// Tics are milliseconds of SDL's counter x 35 / 1000. Everything reads time
// through the two function pointers below.

uint32_t I_GetMilliseconds();

// Replaces SDL's millisecond counter (tests drive a fake clock); null restores it.
using FMillisecondSource = uint32_t (*)();
void I_SetMillisecondSource(FMillisecondSource source);

// Tics since SDL started; with remember set, also stores the tic start and the
// next-tic time used by I_GetTicFraction.
int I_GetTimeTicsSDL(bool remember);
// Spins (without sleeping, so a tic boundary is caught at once) until the tic
// count is above the given one; returns the new count.
int I_WaitForTicTimeSDL(int tics);

// The program's clock: every caller goes through these two. They start out as
// the functions above and I_Init sets them again.
extern int (*I_GetTimeTics)(bool remember);
extern int (*I_WaitForTicTime)(int tics);

// How far into the remembered tic the clock is, 0..65536; stores the next-tic
// time when asked to.
uint32_t I_GetTicFraction(uint32_t *nextTicTime);
void I_WaitSeventieths(int count);

// ---- File search ---------------------------------------------------------

struct FFileSearch
{
	int Count = 0;          // matches
	char **Names = nullptr; // sorted match names (owned)
	int Current = 0;        // index of the current match
	char Directory[4096] = {};  // with its trailing '/'
};

// Lists the matches of a wildcard pattern; returns a handle, or -1 when nothing
// matched (the record then owns nothing).
intptr_t I_FileSearchFirst(const char *pattern, FFileSearch *search);
int I_FileSearchNext(intptr_t handle, FFileSearch *search);
int I_FileSearchAttributes(const FFileSearch *search);
int I_FileSearchClose(intptr_t handle, FFileSearch *search);
// The current match's file name (without directory).
const char *I_FileSearchName(const FFileSearch *search);

constexpr int FA_DIREC = 8;

// ---- Game-data picker ----------------------------------------------------

// One entry of the list: a game data file and the title of what it holds.
struct FGameDataChoice
{
	const char *Path;  // null shows as ""
	const char *Title;
};

// Asks which of the found game data files to play; -1 (or any negative
// answer's index) means quit.
int I_PickGameData(const FGameDataChoice *choices, int count, bool queryIwad, int defaultIndex);
int I_PickGameDataFrom(FILE *in, FILE *out, const FGameDataChoice *choices, int count, bool queryIwad,
	int defaultIndex);

// ---- Machine state and terminal output -----------------------------------

// Sets the program's clock to SDL's.
void I_Init();
void I_PrintToStdout(const char *text);
// Says on standard output that the configuration file at path could not be
// saved, and why (errno).
void I_ConfigSaveFailed(const char *path);

// The starting content of every local tic command.
constexpr int EmptyTicCmdSize = 20;
const uint8_t *I_EmptyTicCmd();

// ---- Hooks that do nothing on this device ---------------------------------

void I_DetectSystemLanguage();
void I_AnnounceGameData(const char *title);
void I_CopyToClipboard(const char *text);
const char *I_PasteFromClipboard();
void I_DamageFeedback(int onTime, int offTime, int total);
int I_PlayMovie(const char *name);
