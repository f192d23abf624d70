// Net commands: the ids of the commands a player sends to every node, and the
// writers that append them to the local stream of the tic being built.
//
// Every machine runs the same commands for the same player in the same game
// tic, so anything that changes the game goes through here rather than acting
// at once. Multi-byte payloads are big-endian; a string carries its NUL.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/basictypes.h"

struct FByteReader;

enum ENetCommand : uint8_t
{
	NCMD_USERCMD = 1,
	NCMD_EMPTYUSERCMD = 2,
	NCMD_MUSIC = 4,
	NCMD_PRINT = 5,
	NCMD_CENTERPRINT = 6,
	NCMD_DEMOSTOP = 7,
	NCMD_USERINFO = 8,
	NCMD_SERVERINFO = 9,
	NCMD_CHEAT = 10,
	NCMD_GIVE = 11,
	NCMD_SAY = 12,
	NCMD_DEMODROPPLAYER = 13,
	NCMD_CHANGEMAP = 14,
	NCMD_SUICIDE = 15,
	NCMD_ADDBOT = 16,
	NCMD_KILLBOTS = 17,
	NCMD_USEALLITEMS = 18,
	NCMD_USEITEM = 19,
	NCMD_PAUSE = 20,
	NCMD_SAVEGAME = 21,
	NCMD_SUMMON = 26,
	NCMD_FOVALL = 27,
	NCMD_FOV = 28,
	NCMD_CHANGEMAPAT = 29,
	NCMD_RUNSCRIPT = 32,
	NCMD_SERVERINFOBIT = 33,
	NCMD_DROPITEM = 34,
	NCMD_WARP = 35,
	NCMD_CENTERVIEW = 36,
	NCMD_SUMMONFRIEND = 37,
	NCMD_SPRAY = 38,
	NCMD_CROUCH = 39,
	NCMD_RUNSCRIPTALWAYS = 40,
	NCMD_CHECKAUTOSAVE = 41,
	NCMD_AUTOSAVE = 42,
	NCMD_MORPH = 43,
	NCMD_SUMMONFOE = 44,
	NCMD_WIPEON = 45,
	NCMD_WIPEOFF = 46,
	NCMD_TAKE = 47,
};

void D_WriteNetCmdByte(uint8_t value);
void D_WriteNetCmdWord(int16_t value);
void D_WriteNetCmdLong(int32_t value);
// The float's 32 bits, written as a long.
void D_WriteNetCmdFloat(float value);
// The text and its NUL; null writes an empty string.
void D_WriteNetCmdString(const char *text);
void D_WriteNetCmdBytes(const uint8_t *bytes, int count);

// Makes the local stream of the tic being built current.
void D_BeginNetCmdTic();
// The local stream of a tic slot (0..35) as its tic was closed, or as far as
// it is written for the current slot.
const uint8_t *D_GetNetCmdSlot(int slot, size_t *length);

// A received stream of one player and tic slot. Storing grows the capacity to
// a multiple of 256; clearing keeps the memory.
struct FNetCmdBuffer
{
	FNetCmdBuffer() = default;
	FNetCmdBuffer(const FNetCmdBuffer &) = delete;
	FNetCmdBuffer &operator=(const FNetCmdBuffer &) = delete;
	~FNetCmdBuffer();

	void Store(const uint8_t *bytes, uint32_t length);
	void Clear() { Length = 0; }
	// The bytes, or null when the buffer is empty.
	const uint8_t *Read(uint32_t *length) const;

	uint8_t *Bytes = nullptr;
	uint32_t Length = 0;
	uint32_t Capacity = 0;
};

extern FNetCmdBuffer ReceivedNetCmds[MAXPLAYERS][36];

// Runs the player's received stream of the slot and clears it (unless a demo
// is being recorded, whose writer clears it after copying).
void D_RunPlayerNetCommands(int player, int slot);
// Runs one command of the player, advancing the cursor past its payload.
void D_ExecuteNetCommand(uint8_t id, FByteReader &stream, int player);

// The payload length of a command, or -1 when the payload would run past the
// available bytes. Every reader that steps over commands uses this one rule.
int D_NetCommandPayloadLength(uint8_t id, const uint8_t *payload, size_t available);
// Whether the executor knows the id (unknown ids are an error when run).
bool D_NetCommandKnown(uint8_t id);
// Advances the cursor past the payload without running it; a payload that
// runs past the end is an error. Returns the payload length.
size_t D_SkipNetCommand(uint8_t id, FByteReader &stream);
// Whether a node of a network game refuses the command from that player:
// what the sender's own machine refuses its own user (cheats without
// sv_cheats, settings from anyone but the arbitrator, ids nothing sends). The
// payload must be whole. Only state every node shares decides, so all nodes
// agree; the executor asks it in every network game.
bool D_NetCommandRefused(uint8_t id, const uint8_t *payload, size_t length, int player);
// What the executor decides in the current game: the refusals above in a
// network game, and what only a single-player game writes in any game of
// several players.
bool D_NetCommandRefusedInGame(uint8_t id, const uint8_t *payload, size_t length, int player);

// One bit per player whose screen wipe is running; the world stands still
// while any is set, outside demo playback.
extern uint8_t WipingPlayerMask;

// The bytes written to the local stream of the current tic so far.
const uint8_t *D_GetLocalNetCmds(size_t *length);
// Empties the local stream of the current tic.
void D_ClearLocalNetCmds();
