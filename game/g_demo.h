// Demo recording and playback, as other modules see them.
#pragma once

#include "game/g_gamestate.h"

struct FTicCmd;

extern bool DemoRecording;
// Set by a timed demo run with "-nodraw": frames are not drawn.
extern bool DemoNoDraw;
// Set while a demo of several players plays back; its consistency values are
// not checked.
extern bool MultiplayerDemo;

// Set when the demo being played was asked for on its own (not by the title
// cycle): its end stops demo playing instead of returning to the titles.
extern bool DemoPlayedAlone;

// Ends the demo being recorded (writing it out) or played back.
void G_EndDemo();
// Ends a playback that something else takes over from (a new game, an
// error): what the demo set is undone, and nothing follows its end (no title
// page, no timing report, no console).
void G_CancelDemoPlayback();

// Queue a demo for playback, or for a timed run (game action 7).
void G_RequestDemoPlayback(const char *name);
void G_RequestTimedDemo(const char *name);
// Starts recording into a new buffer under the name.
void G_BeginDemoRecording(const char *name);
// Writes everything of the demo before its body; null means the current map.
void G_WriteDemoHeader(const char *mapName);

// Game action 7: starts playing the demo asked for. A timed demo that cannot
// start ends the program with this status after its message.
void G_StartDemoPlayback();
constexpr int RefusedTimedDemoStatus = 1;
// One game tic of the demo body for a player: recording appends the player's
// net commands of the tic slot and the command; playback reads them into the
// player's command.
void G_RecordDemoTic(const FTicCmd *cmd, int player, int slot);
void G_PlayDemoTic(FTicCmd *cmd, int player);

#include <cstddef>
#include <cstdint>

// Set by the "stop" command: the recording ends at the next recorded tic.
extern bool DemoStopRequested;
// The version word this program records, and of the demo being played.
constexpr int DemoVersion = 521;
extern int DemoPlaybackVersion;

// Reads the loaded demo's chunks up to its body and sets the game up from
// them; mapName receives the map (9 bytes). False, with the reason printed,
// for a demo that cannot be played.
bool G_ReadDemoHeader(char *mapName);

// Test seam: puts bytes in the demo buffer as if a demo had been loaded.
void G_SetDemoBytesForTest(const uint8_t *bytes, size_t length);
