// Net commands: the local streams the writers fill for the tic being built,
// the received streams of every player, the payload rule that steps over a
// command, and the executor that runs one (what each command does is in
// d_netcmdeffects.cpp).
//
// Received streams come from peers and demo files. Each command's payload is
// measured against the bytes that are really there before anything runs, and
// the effect then reads only from that measured payload, so a short stream is
// an error instead of a read past the end, and every command always moves the
// cursor by exactly its payload length whatever its effect does. In a network
// game a node refuses what the sender's own machine would have refused its
// user; those checks read only state every node shares, so all nodes agree.
#include "game/d_netcmd.h"

#include <array>
#include <cstring>
#include <memory>

#include "console/c_cheatguard.h"
#include "console/c_cvars.h"
#include "console/c_print.h"
#include "game/d_bytestream.h"
#include "game/d_net.h"
#include "game/d_netcmdeffects.h"
#include "game/g_demo.h"
#include "game/g_game.h"
#include "platform/i_error.h"

FNetCmdBuffer ReceivedNetCmds[MAXPLAYERS][36];
uint8_t WipingPlayerMask;

// ---- Local streams ---------------------------------------------------------

namespace
{
constexpr int LocalSlotCount = 36;
constexpr size_t InitialStreamSize = 256;

// All slots share one size, so a doubling for one is a doubling for all and a
// slot never has to be told apart by its capacity.
std::unique_ptr<uint8_t[]> LocalStreams[LocalSlotCount];
size_t LocalStreamLengths[LocalSlotCount];
size_t LocalStreamSize;
int CurrentTic = -1;
int CurrentSlot;
size_t CurrentLength;

// Grows every slot until count more bytes fit in the current one. The test
// keeps one byte spare, as a full buffer always did.
void ReserveLocal(size_t count)
{
	size_t size = LocalStreamSize;
	while (CurrentLength + count >= size)
	{
		size *= 2;
		C_DebugPrint("Expanding special size to %d\n", int(size));
	}
	if (size == LocalStreamSize)
		return;
	for (std::unique_ptr<uint8_t[]> &stream : LocalStreams)
	{
		std::unique_ptr<uint8_t[]> grown(new uint8_t[size]());
		memcpy(grown.get(), stream.get(), LocalStreamSize);
		stream = std::move(grown);
	}
	LocalStreamSize = size;
}

// A network packet holds one tic of all eight players only while each
// player's commands of the tic stay within this many bytes.
constexpr size_t NetworkTicStreamCap = 155;

// Keeps the whole commands of a closed tic that fit under the cap; the ones
// past it are never sent, and their writer's user is told.
void CapClosedStream()
{
	if (!Game.NetworkGame || CurrentLength <= NetworkTicStreamCap)
		return;
	const uint8_t *bytes = LocalStreams[CurrentSlot].get();
	size_t kept = 0;
	while (kept < CurrentLength)
	{
		const int payload = D_NetCommandPayloadLength(bytes[kept], bytes + kept + 1, CurrentLength - kept - 1);
		if (payload < 0 || kept + 1 + size_t(payload) > NetworkTicStreamCap)
			break;
		kept += 1 + size_t(payload);
	}
	CurrentLength = kept;
	C_Print("Too many commands in one tic: the last were not sent\n");
}

void AppendLocal(const uint8_t *bytes, size_t count)
{
	if (CurrentTic < 0)
		return;
	ReserveLocal(count);
	memcpy(LocalStreams[CurrentSlot].get() + CurrentLength, bytes, count);
	CurrentLength += count;
}
}  // namespace

void D_WriteNetCmdByte(uint8_t value)
{
	AppendLocal(&value, 1);
}

void D_WriteNetCmdWord(int16_t value)
{
	const uint16_t bits = uint16_t(value);
	const uint8_t bytes[2] = {uint8_t(bits >> 8), uint8_t(bits)};
	AppendLocal(bytes, sizeof(bytes));
}

void D_WriteNetCmdLong(int32_t value)
{
	const uint32_t bits = uint32_t(value);
	const uint8_t bytes[4] = {uint8_t(bits >> 24), uint8_t(bits >> 16), uint8_t(bits >> 8), uint8_t(bits)};
	AppendLocal(bytes, sizeof(bytes));
}

void D_WriteNetCmdFloat(float value)
{
	int32_t bits;
	static_assert(sizeof(bits) == sizeof(value));
	memcpy(&bits, &value, sizeof(bits));
	D_WriteNetCmdLong(bits);
}

void D_WriteNetCmdString(const char *text)
{
	if (text == nullptr)
		text = "";
	AppendLocal(reinterpret_cast<const uint8_t *>(text), strlen(text) + 1);
}

void D_WriteNetCmdBytes(const uint8_t *bytes, int count)
{
	for (int i = 0; i < count; ++i)
		D_WriteNetCmdByte(bytes[i]);
}

void D_BeginNetCmdTic()
{
	// Before the network layer sets the factor up there is no tic to build.
	if (Net.TicRepeatFactor <= 0)
		return;
	const int tic = Net.BuildTicCount / Net.TicRepeatFactor;
	if (tic == CurrentTic)
		return;
	if (LocalStreamSize == 0)
	{
		LocalStreamSize = InitialStreamSize;
		for (std::unique_ptr<uint8_t[]> &stream : LocalStreams)
			stream.reset(new uint8_t[LocalStreamSize]());
	}
	if (CurrentTic >= 0)
	{
		CapClosedStream();
		LocalStreamLengths[CurrentSlot] = CurrentLength;
	}
	CurrentTic = tic;
	CurrentSlot = tic % LocalSlotCount;
	CurrentLength = 0;
}

const uint8_t *D_GetNetCmdSlot(int slot, size_t *length)
{
	*length = 0;
	if (CurrentTic < 0 || slot < 0 || slot >= LocalSlotCount)
		return nullptr;
	*length = slot == CurrentSlot ? CurrentLength : LocalStreamLengths[slot];
	return LocalStreams[slot].get();
}

const uint8_t *D_GetLocalNetCmds(size_t *length)
{
	return D_GetNetCmdSlot(CurrentSlot, length);
}

void D_ClearLocalNetCmds()
{
	CurrentLength = 0;
}

// ---- Received streams ------------------------------------------------------

FNetCmdBuffer::~FNetCmdBuffer()
{
	delete[] Bytes;
}

void FNetCmdBuffer::Store(const uint8_t *bytes, uint32_t length)
{
	if (length > Capacity)
	{
		// Whole blocks of 256, so that streams of similar size reuse memory.
		// A length within one block of the 32-bit limit gets exactly its size.
		const uint64_t rounded = (uint64_t(length) + 255) / 256 * 256;
		const uint32_t capacity = rounded <= UINT32_MAX ? uint32_t(rounded) : length;
		uint8_t *grown = new uint8_t[capacity];
		delete[] Bytes;
		Bytes = grown;
		Capacity = capacity;
	}
	if (length > 0)
		memcpy(Bytes, bytes, length);
	Length = length;
}

const uint8_t *FNetCmdBuffer::Read(uint32_t *length) const
{
	*length = Length;
	return Length != 0 ? Bytes : nullptr;
}

// ---- The payload rule ------------------------------------------------------

namespace
{
enum EPayload : uint8_t
{
	PAY_None,
	PAY_Byte,
	PAY_Long,
	PAY_String,
	PAY_TwoStrings,
	PAY_ByteString,
	PAY_StringWord,
	PAY_Script,          // word, count byte, that many longs
	PAY_ServerInfo,      // length-and-type byte, name, value of that type
	PAY_ServerInfoBit,   // length byte, name, bit byte
};

// What a node refuses from a peer in a network game.
enum ERefusal : uint8_t
{
	REF_None,
	REF_Cheat,         // unless sv_cheats
	REF_CheatNumber,   // unless sv_cheats, but the chase camera outside deathmatch;
	                   // the freeze only from the arbitrator, who needs no sv_cheats
	REF_Arbitrator,    // from anyone but the arbitrator
	REF_ServerInfo,    // arbitrator only, and only for server settings
	REF_Unsent,        // written by no part of the game
	REF_SinglePlayer,  // in any game of several players, networked or not
};

struct FNetCommandRule
{
	EPayload Payload = PAY_None;
	ERefusal Refusal = REF_None;
};

// The length of a NUL-terminated string at offset within the available
// bytes, its NUL included, or -1 when it has none there.
int StringLength(const uint8_t *payload, size_t available, size_t offset)
{
	if (offset >= available)
		return -1;
	const void *nul = memchr(payload + offset, 0, available - offset);
	if (nul == nullptr)
		return -1;
	return int(static_cast<const uint8_t *>(nul) - (payload + offset)) + 1;
}

// A fixed part of size bytes followed by a string, or -1.
int FixedThenString(const uint8_t *payload, size_t available, size_t size)
{
	const int text = StringLength(payload, available, size);
	return text < 0 ? -1 : int(size) + text;
}

int Fixed(size_t available, size_t size)
{
	return size <= available ? int(size) : -1;
}

int PayloadLength(EPayload shape, const uint8_t *payload, size_t available)
{
	switch (shape)
	{
	case PAY_None:
		return 0;
	case PAY_Byte:
		return Fixed(available, 1);
	case PAY_Long:
		return Fixed(available, 4);
	case PAY_String:
		return FixedThenString(payload, available, 0);
	case PAY_ByteString:
		return FixedThenString(payload, available, 1);
	case PAY_StringWord:
	{
		const int text = StringLength(payload, available, 0);
		return text < 0 ? -1 : Fixed(available, size_t(text) + 2);
	}
	case PAY_TwoStrings:
	{
		const int first = StringLength(payload, available, 0);
		return first < 0 ? -1 : FixedThenString(payload, available, size_t(first));
	}
	case PAY_Script:
		if (available < 3)
			return -1;
		return Fixed(available, 3 + 4 * size_t(payload[2]));
	case PAY_ServerInfo:
	{
		if (available < 1)
			return -1;
		const size_t name = 1 + (payload[0] & 0x3F);
		switch (payload[0] >> 6)
		{
		case CVAR_Bool:
			return Fixed(available, name + 1);
		case CVAR_Int:
		case CVAR_Float:
			return Fixed(available, name + 4);
		default:
			return FixedThenString(payload, available, name);
		}
	}
	case PAY_ServerInfoBit:
		if (available < 1)
			return -1;
		return Fixed(available, 1 + (payload[0] & 0x3F) + 1);
	}
	return 0;
}

constexpr std::array<FNetCommandRule, 256> MakeRules()
{
	std::array<FNetCommandRule, 256> rules{};
	auto set = [&rules](int id, EPayload payload, ERefusal refusal) {
		rules[id] = FNetCommandRule{payload, refusal};
	};
	// Items of the tic data, never run as commands; demo body markers that
	// the demo reader handles itself.
	set(NCMD_DEMODROPPLAYER, PAY_Byte, REF_None);

	set(NCMD_MUSIC, PAY_String, REF_Unsent);
	set(NCMD_PRINT, PAY_String, REF_Unsent);
	set(NCMD_CENTERPRINT, PAY_String, REF_Unsent);
	set(NCMD_USERINFO, PAY_String, REF_None);
	set(NCMD_SERVERINFO, PAY_ServerInfo, REF_ServerInfo);
	set(NCMD_CHEAT, PAY_Byte, REF_CheatNumber);
	set(NCMD_GIVE, PAY_StringWord, REF_Cheat);
	set(NCMD_SAY, PAY_ByteString, REF_None);
	set(NCMD_CHANGEMAP, PAY_String, REF_Arbitrator);
	// "kill" sends it for the sender alone: no guard, in every game.
	set(NCMD_SUICIDE, PAY_None, REF_None);
	set(NCMD_ADDBOT, PAY_ByteString, REF_Arbitrator);
	set(NCMD_KILLBOTS, PAY_None, REF_None);
	set(NCMD_USEALLITEMS, PAY_None, REF_None);
	set(NCMD_USEITEM, PAY_Long, REF_None);
	set(NCMD_PAUSE, PAY_None, REF_None);
	set(NCMD_SAVEGAME, PAY_TwoStrings, REF_None);
	set(NCMD_SUMMON, PAY_String, REF_Cheat);
	set(NCMD_FOVALL, PAY_Byte, REF_Arbitrator);
	set(NCMD_FOV, PAY_Byte, REF_None);
	set(NCMD_CHANGEMAPAT, PAY_ByteString, REF_Arbitrator);
	set(NCMD_RUNSCRIPT, PAY_Script, REF_None);
	set(NCMD_SERVERINFOBIT, PAY_ServerInfoBit, REF_ServerInfo);
	set(NCMD_DROPITEM, PAY_Long, REF_None);
	set(NCMD_WARP, PAY_Long, REF_Cheat);
	set(NCMD_CENTERVIEW, PAY_None, REF_None);
	set(NCMD_SUMMONFRIEND, PAY_String, REF_Cheat);
	set(NCMD_SPRAY, PAY_String, REF_None);
	set(NCMD_CROUCH, PAY_None, REF_None);
	set(NCMD_RUNSCRIPTALWAYS, PAY_Script, REF_None);
	set(NCMD_CHECKAUTOSAVE, PAY_None, REF_None);
	// Only the single-player check of an autosave writes it; from anyone else
	// it would save every node's game on their behalf.
	set(NCMD_AUTOSAVE, PAY_None, REF_SinglePlayer);
	set(NCMD_MORPH, PAY_String, REF_Cheat);
	set(NCMD_SUMMONFOE, PAY_String, REF_Cheat);
	set(NCMD_WIPEON, PAY_None, REF_None);
	set(NCMD_WIPEOFF, PAY_None, REF_None);
	set(NCMD_TAKE, PAY_StringWord, REF_Cheat);
	return rules;
}

constexpr std::array<FNetCommandRule, 256> Rules = MakeRules();

// The flags that decide whether a variable is a server setting; a flag
// variable has none of its own and follows its owner.
uint32_t ArbitrationFlags(FBaseCVar *var)
{
	if (var->GetValueType() == CVAR_Flag)
		return static_cast<FFlagCVar *>(var)->GetOwner().GetFlags();
	return var->GetFlags();
}

bool Refused(ERefusal refusal, const uint8_t *payload, size_t length, int player)
{
	switch (refusal)
	{
	case REF_None:
		return false;
	case REF_Cheat:
		return !sv_cheats;
	case REF_CheatNumber:
	{
		constexpr uint8_t ChaseCameraCheat = 20;
		constexpr uint8_t FreezeCheat = 37;
		// The freeze stops the world for everyone: a game setting, not a cheat.
		if (payload[0] == FreezeCheat)
			return player != Net.ArbitratorPlayer;
		const bool chaseOutsideDeathmatch = payload[0] == ChaseCameraCheat && deathmatch == 0;
		return !sv_cheats && !chaseOutsideDeathmatch;
	}
	case REF_Arbitrator:
		return player != Net.ArbitratorPlayer;
	case REF_ServerInfo:
	{
		if (player != Net.ArbitratorPlayer)
			return true;
		FByteReader name(payload, length);
		FBaseCVar *var = D_ServerInfoVariable(name);
		return var != nullptr && (ArbitrationFlags(var) & CVF_ServerInfo) == 0;
	}
	case REF_Unsent:
		return true;
	case REF_SinglePlayer:
		return Game.MultiplayerGame || Game.NetworkGame;
	}
	return false;
}
}  // namespace

bool D_NetCommandRefused(uint8_t id, const uint8_t *payload, size_t length, int player)
{
	return Refused(Rules[id].Refusal, payload, length, player);
}

bool D_NetCommandRefusedInGame(uint8_t id, const uint8_t *payload, size_t length, int player)
{
	// Peers are checked in network games only; what only a single-player
	// game writes is refused in every game of several players, demos of one
	// included, so playback decides as the recording machine did.
	const ERefusal refusal = Rules[id].Refusal;
	const bool checked = Game.NetworkGame || refusal == REF_SinglePlayer;
	return checked && Refused(refusal, payload, length, player);
}

int D_NetCommandPayloadLength(uint8_t id, const uint8_t *payload, size_t available)
{
	return PayloadLength(Rules[id].Payload, payload, available);
}

bool D_NetCommandKnown(uint8_t id)
{
	return D_NetCommandEffect(id) != nullptr;
}

size_t D_SkipNetCommand(uint8_t id, FByteReader &stream)
{
	const int length = D_NetCommandPayloadLength(id, stream.Pos, stream.Remaining());
	if (length < 0)
		I_RaiseError("Net command %d runs past the end of its stream", id);
	stream.Pos += length;
	return size_t(length);
}

void D_ExecuteNetCommand(uint8_t id, FByteReader &stream, int player)
{
	const int length = D_NetCommandPayloadLength(id, stream.Pos, stream.Remaining());
	if (length < 0)
		I_RaiseError("Net command %d of player %d runs past the end of its stream", id, player + 1);
	// The cursor moves past the payload first: whatever the effect reads or
	// raises, the next command starts where the payload rule says.
	FByteReader payload(stream.Pos, size_t(length));
	stream.Pos += length;

	const FNetCommandEffect run = D_NetCommandEffect(id);
	if (run == nullptr)
		I_RaiseError("Unknown net command: %d", id);
	if (D_NetCommandRefusedInGame(id, payload.Pos, payload.Remaining(), player))
		return;
	run(payload, player);
}

void D_RunPlayerNetCommands(int player, int slot)
{
	if (Net.TicRepeatFactor > 0 && Net.GameTicCount % Net.TicRepeatFactor != 0)
		return;
	FNetCmdBuffer &buffer = ReceivedNetCmds[player][slot];
	// Cleared however the run ends, so that an error in one command does
	// not leave the stream to run again when the ring comes round.
	struct FClearAfterRun
	{
		FNetCmdBuffer &Buffer;
		~FClearAfterRun()
		{
			if (!DemoRecording)
				Buffer.Clear();
		}
	} clear{buffer};

	uint32_t length;
	const uint8_t *bytes = buffer.Read(&length);
	if (bytes == nullptr)
		return;
	FByteReader stream(bytes, length);
	while (stream.Remaining() > 0)
	{
		const uint8_t id = D_ReadByte(stream);
		D_ExecuteNetCommand(id, stream, player);
	}
}
