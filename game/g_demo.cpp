// Demo recording and playback: the IFF writer that records every player's
// commands from the start of a map, and the bounded reader that plays them
// back. Demos come from files and add-ons, so every length in one is checked
// against the bytes that are really there before it is used.
#include "game/g_demo.h"

#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "console/c_console.h"
#include "console/c_print.h"
#include "console/c_cvars.h"
#include "console/c_dispatch.h"
#include "console/c_infostrings.h"
#include "console/m_files.h"
#include "core/m_argv.h"
#include "core/m_random.h"
#include "core/w_lump.h"
#include "core/w_wad.h"
#include "game/d_bytestream.h"
#include "game/d_main.h"
#include "game/d_net.h"
#include "game/d_netcmd.h"
#include "game/d_ticcmd.h"
#include "game/d_title.h"
#include "game/d_userinfotext.h"
#include "game/g_game.h"
#include "game/g_level.h"
#include "maps/p_setup.h"
#include "platform/i_error.h"
#include "platform/i_main.h"
#include "platform/i_system.h"
#include "play/actors/p_player.h"

bool DemoRecording;
bool DemoNoDraw;
bool MultiplayerDemo;
bool DemoPlayedAlone;
bool DemoStopRequested;
int DemoPlaybackVersion;

CVAR(Bool, demo_compress, true, CVF_Saved)

namespace
{
constexpr size_t BufferStep = 128 * 1024;
constexpr int LowestPlayableVersion = 515;
constexpr int OldestReadableVersion = 519;
constexpr size_t HeaderChunkLength = 17;
// Above this a demo's inflated body is taken as damage, not as a demo.
constexpr uint32_t MaxInflatedBody = 64u * 1024 * 1024;
constexpr size_t MaxDemoName = 127;

std::vector<uint8_t> Buffer;
size_t Position;      // write position while recording, read position while playing
size_t BodyStart;
size_t BodyEnd;
size_t CompValuePos;
size_t ChunkLengthPos;
std::string DemoName;
std::string RecordFileName;
bool Timing;
int TimingStartTic;
int TimingStartGameTic;
bool ExitHookAdded;

// ---- Writing ------------------------------------------------------------

// Every write makes its own room first, so no entry can run past the buffer
// however long one tic's net commands are.
void Reserve(size_t count)
{
	if (Buffer.size() - Position >= count)
		return;
	const size_t steps = (count + Position - Buffer.size()) / BufferStep + 1;
	Buffer.resize(Buffer.size() + steps * BufferStep);
}

void PutBytes(const void *bytes, size_t count)
{
	Reserve(count);
	memcpy(Buffer.data() + Position, bytes, count);
	Position += count;
}

void PutByte(uint8_t value) { PutBytes(&value, 1); }

void PutBig(uint32_t value, int bytes)
{
	uint8_t out[4];
	for (int i = 0; i < bytes; ++i)
		out[i] = uint8_t(value >> (8 * (bytes - 1 - i)));
	PutBytes(out, size_t(bytes));
}

void StoreBig32(size_t at, uint32_t value)
{
	for (int i = 0; i < 4; ++i)
		Buffer[at + size_t(i)] = uint8_t(value >> (8 * (3 - i)));
}

void BeginChunk(const char *id)
{
	PutBytes(id, 4);
	ChunkLengthPos = Position;
	PutBig(0, 4);
}

// The pad byte keeps chunks at even offsets and is not counted.
void EndChunk()
{
	StoreBig32(ChunkLengthPos, uint32_t(Position - ChunkLengthPos - 4));
	if ((Position - ChunkLengthPos) & 1)
		PutByte(0);
}

void WriteServerVariables()
{
	for (size_t room = 4096;; room *= 2)
	{
		Reserve(room);
		uint8_t *cursor = Buffer.data() + Position;
		if (C_WriteCVarInfoString(&cursor, Buffer.data() + Buffer.size(), CVF_ServerInfo | CVF_DemoHeader, false))
		{
			Position = size_t(cursor - Buffer.data());
			return;
		}
	}
}

void FreeBuffer()
{
	std::vector<uint8_t>().swap(Buffer);
	Position = BodyStart = BodyEnd = 0;
}

std::string FixDemoFileName(const char *name)
{
	std::string path = name;
	std::replace(path.begin(), path.end(), '\\', '/');
	const size_t slash = path.rfind('/');
	const size_t dot = path.rfind('.');
	if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
		path += ".lmp";
	return path;
}

void CompressBody()
{
	const size_t length = Position - BodyStart;
	uLongf packedLength = uLongf(length + length / 100 + 12);
	std::vector<uint8_t> packed(packedLength);
	if (compress2(packed.data(), &packedLength, Buffer.data() + BodyStart, uLong(length), 9) != Z_OK)
		return;
	if (packedLength >= length)
		return;
	StoreBig32(CompValuePos, uint32_t(length));
	memcpy(Buffer.data() + BodyStart, packed.data(), packedLength);
	Position = BodyStart + packedLength;
}

void EndRecording()
{
	PutByte(NCMD_DEMOSTOP);
	if (demo_compress)
		CompressBody();
	EndChunk();
	StoreBig32(4, uint32_t(Position - 8));
	const bool written = M_WriteWholeFile(RecordFileName.c_str(), Buffer.data(), Position);
	FreeBuffer();
	DemoRecording = false;
	DemoStopRequested = false;
	if (!written)
	{
		C_Print("Could not write demo %s\n", RecordFileName.c_str());
		return;
	}
	C_Print("Demo %s recorded\n", RecordFileName.c_str());
}

// Quitting while recording must not lose the demo.
void EndRecordingAtExit()
{
	if (DemoRecording)
		G_EndDemo();
}

// The demo is written only when the recording ends, after the game was
// played: a place it can never be written to is said while the player can
// still do something about it. Nothing is created by the check.
void CheckDemoCanBeWritten()
{
	FSafeFileWriter probe(RecordFileName.c_str());
	if (probe.File() != nullptr)
		return;
	C_Print("Demo %s cannot be written: %s\n", RecordFileName.c_str(), strerror(errno));
}

// ---- Reading ------------------------------------------------------------

// Next-game settings wait for the next game except in the full-screen
// console; while one lives, the game state says so, and it is put back
// however the reading ends.
struct FStoreSettingsAtOnce
{
	FStoreSettingsAtOnce() : Saved(Game.GameState) { Game.GameState = GS_FullConsole; }
	~FStoreSettingsAtOnce() { Game.GameState = Saved; }
	FStoreSettingsAtOnce(const FStoreSettingsAtOnce &) = delete;
	FStoreSettingsAtOnce &operator=(const FStoreSettingsAtOnce &) = delete;

	int Saved;
};

uint32_t Big(const uint8_t *at, int bytes)
{
	uint32_t value = 0;
	for (int i = 0; i < bytes; ++i)
		value = (value << 8) | at[i];
	return value;
}

bool Fail(const char *message)
{
	C_Print("%s", message);
	return false;
}

bool ReadHeaderChunk(const uint8_t *data, size_t length, char *mapName)
{
	if (length < HeaderChunkLength)
		return Fail("Demo is mangled!\n");
	DemoPlaybackVersion = int(Big(data, 2));
	if (DemoPlaybackVersion < OldestReadableVersion)
		C_Print("Demo requires an older version of Quorl!\n");
	if (Big(data + 2, 2) > uint32_t(DemoVersion))
		return Fail("Demo requires a newer version of Quorl!\n");
	W_CopyName8(mapName, reinterpret_cast<const char *>(data + 4), ENameCopy::Bytes);
	RandomGlobalSeed = Big(data + 12, 4);
	FRandomStream::SeedAll();
	if (data[16] >= MAXPLAYERS)
		return Fail("Demo is mangled!\n");
	Game.ConsolePlayerNumber = data[16];
	return true;
}

bool ReadUserInfoChunk(const uint8_t *data, size_t length)
{
	if (length < 2 || data[0] >= MAXPLAYERS || memchr(data + 1, 0, length - 1) == nullptr)
		return Fail("Demo is mangled!\n");
	G_PlayerInGame[data[0]] = 1;
	D_ReadUserInfoString(data[0], reinterpret_cast<const char *>(data + 1), false);
	return true;
}

bool InflateBody(uint32_t inflatedLength)
{
	if (inflatedLength > MaxInflatedBody)
		return Fail("Could not decompress demo!\n");
	std::vector<uint8_t> inflated(inflatedLength);
	uLongf produced = inflatedLength;
	if (uncompress(inflated.data(), &produced, Buffer.data() + BodyStart, uLong(BodyEnd - BodyStart)) != Z_OK ||
		produced != inflatedLength)
		return Fail("Could not decompress demo!\n");
	Buffer.swap(inflated);
	BodyStart = 0;
	BodyEnd = inflatedLength;
	return true;
}

}  // namespace

bool G_ReadDemoHeader(char *mapName)
{
	Game.DemoPlayback = true;
	for (uint8_t &inGame : G_PlayerInGame)
		inGame = 0;
	if (Buffer.size() < 12)
		return Fail("Demo is mangled!\n");
	const size_t formEnd = size_t(Big(Buffer.data() + 4, 4)) + 8;
	if (formEnd > Buffer.size() || formEnd < 12)
		return Fail("Demo is mangled!\n");
	if (memcmp(Buffer.data() + 8, "QLEM", 4) != 0)
		return Fail("Not a Quorl demo file!\n");

	bool haveHeader = false;
	bool haveBody = false;
	bool multiplayer = false;
	uint32_t inflatedLength = 0;
	size_t pos = 12;
	while (!haveBody && pos + 8 <= formEnd)
	{
		const uint8_t *id = Buffer.data() + pos;
		const size_t length = Big(id + 4, 4);
		const size_t start = pos + 8;
		if (length + (length & 1) > formEnd - start)
			return Fail("Demo is mangled!\n");
		const uint8_t *data = Buffer.data() + start;
		pos = start + length + (length & 1);
		if (memcmp(id, "QLHD", 4) == 0)
		{
			if (!ReadHeaderChunk(data, length, mapName))
				return false;
			haveHeader = true;
		}
		else if (memcmp(id, "UINF", 4) == 0)
		{
			if (!ReadUserInfoChunk(data, length))
				return false;
		}
		else if (memcmp(id, "VARS", 4) == 0)
		{
			// Only game settings: a demo from an add-on must not change
			// anything that outlives its playback.
			// They are the settings of the game the demo starts at once, so
			// they are stored now rather than queued for the next game: a
			// demo refused after this chunk must leave none of them waiting.
			const uint8_t *cursor = data;
			const FStoreSettingsAtOnce atOnce;
			C_ReadCVarInfoString(&cursor, data + length, CVF_ServerInfo | CVF_DemoHeader);
		}
		else if (memcmp(id, "NETD", 4) == 0)
			multiplayer = true;
		else if (memcmp(id, "COMP", 4) == 0)
		{
			if (length < 4)
				return Fail("Demo is mangled!\n");
			inflatedLength = Big(data, 4);
		}
		else if (memcmp(id, "BODY", 4) == 0)
		{
			BodyStart = start;
			BodyEnd = start + length;
			haveBody = true;
		}
	}
	if (!haveHeader)
		return Fail("Demo is mangled!\n");
	int players = 0;
	for (uint8_t inGame : G_PlayerInGame)
		players += inGame ? 1 : 0;
	if (players == 0)
		return Fail("Demo has no players!\n");
	if (!haveBody)
		return Fail("Demo has no BODY chunk!\n");
	if (players > 1 || multiplayer)
		Game.MultiplayerGame = true;
	if (players > 1)
	{
		Game.NetworkGame = true;
		MultiplayerDemo = true;
	}
	if (inflatedLength != 0 && !InflateBody(inflatedLength))
		return false;
	Position = BodyStart;
	return true;
}

namespace
{
void LoadDemoBytes()
{
	const int lump = DemoName.size() <= 8 ? W_FindLumpNum(DemoName.c_str()) : -1;
	if (lump >= 0)
	{
		Buffer.resize(size_t(std::max(W_LumpLength(lump), 0)));
		W_ReadLump(lump, Buffer.data());
		return;
	}
	uint8_t *bytes = nullptr;
	const int length = M_ReadWholeFile(FixDemoFileName(DemoName.c_str()).c_str(), &bytes);
	Buffer.assign(bytes, bytes + length);
	free(bytes);
}

// A timed demo runs one tic per frame and may draw nothing; once it is over,
// for whatever reason, the loop must run and draw as before, and the end of
// a later demo must not be taken for the end of the timed run.
void ClearTimedModes()
{
	Timing = false;
	SingleTicMode = false;
	DemoNoDraw = false;
}

// Undoes what the demo set up, leaving what follows it to the caller. The
// variables are restored once the demo's network game is over, so that no
// restored setting is taken for a change to send to other players.
void RestoreAfterPlayback()
{
	D_InitLocalUserInfo();
	FreeBuffer();
	MultiplayerDemo = false;
	Game.NetworkGame = false;
	Game.MultiplayerGame = false;
	Game.DemoPlayback = false;
	C_RestoreDemoCVars();
	Game.ConsolePlayerNumber = 0;
	for (int i = 1; i < MAXPLAYERS; ++i)
		G_PlayerInGame[i] = 0;
	G_Players[0].viewTarget = nullptr;
}

// A demo that could not start undoes as much as one that ended.
void AbandonPlayback()
{
	RestoreAfterPlayback();
	ClearTimedModes();
	DemoPlayedAlone = false;
	Game.PendingAction = GA_Nothing;
}

void EndPlayback()
{
	const int elapsed = std::max(I_GetTimeTics(false) - TimingStartTic, 1);
	const int gameTics = Net.GameTicCount - TimingStartGameTic;
	const bool timed = Timing;
	RestoreAfterPlayback();
	ClearTimedModes();

	if (timed)
	{
		fprintf(stderr, "timed %d gametics in %d realtics (%.1f fps)\n(This is not really an error.)\n", gameTics,
			elapsed, double(gameTics) * TICRATE / double(elapsed));
		fflush(stderr);
		exit(0);
	}
	if (DemoPlayedAlone)
	{
		DemoPlayedAlone = false;
		C_Print("Demo ended.\n");
		Game.PendingAction = GA_FullConsole;
		return;
	}
	D_RequestTitleAdvance();
}

void RequestPlayback(const char *name)
{
	DemoName = name != nullptr ? name : "";
	Game.PendingAction = GA_PlayDemo;
}

bool DemoNameFits(FCommandArgs &args)
{
	if (args.ArgCount() < 2)
		return false;
	if (strlen(args.Arg(1)) <= MaxDemoName)
		return true;
	C_Print("Demo name too long\n");
	return false;
}
}  // namespace

void G_SetDemoBytesForTest(const uint8_t *bytes, size_t length)
{
	Buffer.assign(bytes, bytes + length);
	Position = 0;
}

void G_BeginDemoRecording(const char *name)
{
	RecordFileName = FixDemoFileName(name);
	CheckDemoCanBeWritten();
	Buffer.assign(BufferStep, 0);
	Position = 0;
	DemoRecording = true;
	// A "stop" given before the recording began (on the command line, say)
	// would end it at its first tic and leave an empty demo.
	DemoStopRequested = false;
	Game.GameInProgress = false;
	if (!ExitHookAdded)
	{
		ExitHookAdded = true;
		I_AtTerm(EndRecordingAtExit);
	}
}

void G_WriteDemoHeader(const char *mapName)
{
	const char *map = mapName != nullptr ? mapName : LevelState.MapName;
	PutBytes("FORM", 4);
	PutBig(0, 4);
	PutBytes("QLEM", 4);

	BeginChunk("QLHD");
	PutBig(DemoVersion, 2);
	PutBig(LowestPlayableVersion, 2);
	char name8[8] = {};
	memcpy(name8, map, strnlen(map, sizeof(name8)));
	PutBytes(name8, sizeof(name8));
	PutBig(RandomGlobalSeed, 4);
	PutByte(uint8_t(Game.ConsolePlayerNumber));
	EndChunk();

	for (int i = 0; i < MAXPLAYERS; ++i)
	{
		if (!G_PlayerInGame[i])
			continue;
		BeginChunk("UINF");
		PutByte(uint8_t(i));
		const FRefString info = D_UserInfoString(i, false);
		PutBytes(info.GetChars(), strlen(info.GetChars()) + 1);
		EndChunk();
	}
	if (Game.MultiplayerGame)
	{
		BeginChunk("NETD");
		EndChunk();
	}
	BeginChunk("VARS");
	WriteServerVariables();
	EndChunk();
	BeginChunk("COMP");
	CompValuePos = Position;
	PutBig(0, 4);
	EndChunk();
	BeginChunk("BODY");
	BodyStart = Position;
}

void G_RecordDemoTic(const FTicCmd *cmd, int player, int slot)
{
	if (DemoStopRequested)
	{
		G_EndDemo();
		if (!Game.NetworkGame)
			Game.PendingAction = GA_FullConsole;
		return;
	}
	if (Net.TicRepeatFactor <= 0 || Net.GameTicCount % Net.TicRepeatFactor == 0)
	{
		FNetCmdBuffer &commands = ReceivedNetCmds[player][slot];
		uint32_t length = 0;
		if (const uint8_t *bytes = commands.Read(&length))
			PutBytes(bytes, length);
		commands.Clear();
	}
	Reserve(MaxPackedUserCmdLength + 1);
	FByteWriter writer(Buffer.data() + Position, Buffer.size() - Position);
	Position += D_WriteUserCmdItem(cmd->UserCmd, &G_Players[player].ticCmd.UserCmd, writer);
}

void G_PlayDemoTic(FTicCmd *cmd, int player)
{
	while (Game.DemoPlayback)
	{
		if (Position >= BodyEnd)
		{
			G_EndDemo();
			return;
		}
		const uint8_t id = Buffer[Position++];
		FByteReader stream(Buffer.data() + Position, BodyEnd - Position);
		if (id == 1)
		{
			if (stream.Remaining() < 1 || D_PackedUserCmdLength(*stream.Pos) > stream.Remaining())
			{
				G_EndDemo();
				return;
			}
			const FUserCmd basis = cmd->UserCmd;
			Position += D_DecodeUserCmd(cmd->UserCmd, &basis, stream);
			return;
		}
		if (id == 2)
			return;
		if (id == NCMD_DEMOSTOP)
		{
			G_EndDemo();
			return;
		}
		if (id == NCMD_DEMODROPPLAYER)
		{
			if (Position >= BodyEnd)
			{
				G_EndDemo();
				return;
			}
			const uint8_t leaver = Buffer[Position++];
			if (leaver < MAXPLAYERS)
			{
				G_PlayerInGame[leaver] = 0;
				WipingPlayerMask &= uint8_t(~(1u << leaver));
			}
			continue;
		}
		const int payload = D_NetCommandKnown(id) ? D_NetCommandPayloadLength(id, stream.Pos, stream.Remaining()) : -1;
		if (payload < 0)
		{
			C_Print("Demo is mangled!\n");
			G_EndDemo();
			return;
		}
		FByteReader command(stream.Pos, size_t(payload));
		Position += size_t(payload);
		D_ExecuteNetCommand(id, command, player);
	}
}

void G_EndDemo()
{
	if (Game.DemoPlayback)
		EndPlayback();
	if (DemoRecording)
		EndRecording();
}

void G_CancelDemoPlayback()
{
	if (!Game.DemoPlayback)
		return;
	RestoreAfterPlayback();
	ClearTimedModes();
	DemoPlayedAlone = false;
}

void G_RequestDemoPlayback(const char *name) { RequestPlayback(name); }

void G_RequestTimedDemo(const char *name)
{
	DemoNoDraw = ProgramArgs.FindSwitch("-nodraw") != 0;
	Timing = true;
	SingleTicMode = true;
	RequestPlayback(name);
}

namespace
{
// A timed demo is a benchmark that a script runs and waits for: one the
// engine refuses ends the program with a failure once the refusal is shown,
// rather than leaving it at the console.
[[noreturn]] void EndRefusedTimedDemo()
{
	fflush(stdout);
	exit(RefusedTimedDemoStatus);
}

void StartPlayback()
{
	Game.PendingAction = GA_Nothing;
	try
	{
		LoadDemoBytes();
	}
	catch (const CRecoverableError &)
	{
		AbandonPlayback();
		throw;
	}
	C_Print("Playing demo %s\n", DemoName.c_str());
	C_BackupDemoCVars();
	if (Buffer.size() < 4 || memcmp(Buffer.data(), "FORM", 4) != 0)
	{
		const bool alone = DemoPlayedAlone;
		AbandonPlayback();
		if (alone)
			I_RaiseError("Cannot play non-Quorl demos.\n(They would go out of sync badly.)\n");
		C_PrintAtLevel(200, "%s", "Cannot play non-Quorl demos.\n(They would go out of sync badly.)\n");
		return;
	}
	char mapName[9] = {};
	if (!G_ReadDemoHeader(mapName))
	{
		AbandonPlayback();
		return;
	}
	// The new game would take a running playback for one to end.
	Game.DemoPlayback = false;
	DemoStartSetupFlag = false;
	try
	{
		G_BeginNewGame(mapName, false);
	}
	catch (const CRecoverableError &)
	{
		// A demo of a map that is not loaded must not leave its settings.
		DemoStartSetupFlag = true;
		AbandonPlayback();
		throw;
	}
	DemoStartSetupFlag = true;
	C_HideConsoleNow();
	Game.GameInProgress = false;
	Game.DemoPlayback = true;
	TimingStartTic = I_GetTimeTics(false);
	TimingStartGameTic = Net.GameTicCount;
}
}  // namespace

void G_StartDemoPlayback()
{
	const bool timed = Timing;
	try
	{
		StartPlayback();
	}
	catch (const CRecoverableError &error)
	{
		if (!timed)
			throw;
		C_PrintAtLevel(PL_WARNING, "\n%s\n", error.GetMessage());
		EndRefusedTimedDemo();
	}
	if (timed && !Game.DemoPlayback)
		EndRefusedTimedDemo();
}

CONSOLE_COMMAND(playdemo)
{
	if (!DemoNameFits(args))
		return;
	DemoPlayedAlone = true;
	G_RequestDemoPlayback(args.Arg(1));
}

CONSOLE_COMMAND(timedemo)
{
	if (!DemoNameFits(args))
		return;
	DemoPlayedAlone = true;
	G_RequestTimedDemo(args.Arg(1));
}

CONSOLE_COMMAND(stop) { DemoStopRequested = true; }
