// The OPL player's scores and rendering: building a player from a MUS score
// or a raw capture, reading their events, and filling stream blocks in runs
// between events.
//
// Every score is outside data: each read checks the bytes left, a cut record
// ends the song, and a score whose header points past its end is no score.
#include "sound/opl/oplplayer.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <limits>

#include "console/c_cvars.h"
#include "core/w_lump.h"
#include "core/w_wad.h"
#include "sound/opl/oplcapture.h"

EXTERN_CVAR(Bool, opl_onechip)

namespace
{

FOplPlayer *CurrentMus = nullptr;

constexpr uint32_t MusSignature = 0x1A53554D;  // "MUS" and 0x1A
constexpr size_t MusStartOffset = 6;

constexpr uint16_t SlowestDivisor = 0xFFFF;

constexpr char AdlibSignature[] = "ADLIB";
constexpr size_t AdlibSignatureSize = 5;
constexpr uint8_t AdlibVersion = 1;
constexpr size_t AdlibStrings = 6;
constexpr uint32_t AdlibEnd = 0xFFFFFFFF;

// The events of a MUS score's event byte.
enum EMusEvent
{
	MUSEV_Release = 0,
	MUSEV_Play = 1,
	MUSEV_PitchWheel = 2,
	MUSEV_System = 3,
	MUSEV_Controller = 4,
	MUSEV_ScoreEnd = 6,
};
constexpr uint8_t MusDelayFollows = 0x80;
constexpr uint8_t MusVolumeFollows = 0x80;
constexpr uint8_t MusNoteMask = 0x7F;
constexpr uint8_t MusChannelMask = 0x0F;
constexpr int MusEventShift = 4;
constexpr uint8_t MusEventMask = 0x07;
// A delay longer than this many bytes is not a MUS delay.
constexpr int MusMaxDelayBytes = 5;

// Mixed samples are 32-bit sums of both chips; the stream takes 16 bits.
int16_t ClampSample(int32_t value)
{
	return int16_t(std::clamp<int32_t>(value, std::numeric_limits<int16_t>::min(), std::numeric_limits<int16_t>::max()));
}

// The player's mutex for one scope; Locked tells whether it was taken.
struct FMutexLock
{
	explicit FMutexLock(SDL_mutex *mutex) : Mutex(mutex), Locked(mutex != nullptr && SDL_mutexP(mutex) == 0) {}
	~FMutexLock()
	{
		if (Locked)
			SDL_mutexV(Mutex);
	}
	FMutexLock(const FMutexLock &) = delete;
	FMutexLock &operator=(const FMutexLock &) = delete;

	SDL_mutex *Mutex;
	bool Locked;
};

} // namespace

FOplPlayer *FOplPlayer::CurrentMusPlayer()
{
	return CurrentMus;
}

FOplPlayer::FOplPlayer(FILE *file, const uint8_t *memory, size_t length, int rate, int blockSamples)
	: FOplPlayer(std::make_unique<OPLio>(), file, memory, length, rate, blockSamples)
{
}

FOplPlayer::FOplPlayer(std::unique_ptr<OPLio> io, FILE *file, const uint8_t *memory, size_t length, int rate,
	int blockSamples)
	: Io(io.get()), OwnedIo(std::move(io)), Rate(rate)
{
	TwoChips = !opl_onechip;
	FreeAllVoices();
	Mutex = SDL_CreateMutex();
	if (Mutex == nullptr)
		return;
	Build(file, memory, length, blockSamples);
}

FOplPlayer::FOplPlayer(OPLio &io) : Io(&io)
{
	// The interface has silenced its voices when it opened.
	FreeAllVoices();
	ResetChannels();
}

FOplPlayer::~FOplPlayer()
{
	// Only a playing player clears it; the capture writer's engine never
	// becomes the current one.
	if (OwnedIo != nullptr || CurrentMus == this)
		CurrentMus = nullptr;
	if (IsValid())
		Io->CloseDevice();
	if (Mutex != nullptr)
		SDL_DestroyMutex(Mutex);
}

void FOplPlayer::ClearScore()
{
	Score.clear();
	Score.shrink_to_fit();
	Reader = FBoundedReader();
}

void FOplPlayer::Build(FILE *file, const uint8_t *memory, size_t length, int blockSamples)
{
	if (blockSamples <= 0 || Rate <= 0 || !ReadScore(file, memory, length))
		return;
	if (Io->OpenDevice(TwoChips ? 2 : 1, Rate) < 0)
	{
		ClearScore();
		return;
	}
	bool prepared = false;
	if (Score.size() >= 4 && FBoundedReader::LoadLE32(Score.data()) == MusSignature)
		prepared = PrepareMus();
	else if (Score.size() >= OPL_CAPTURESIGNATURESIZE && memcmp(Score.data(), OPL_CAPTURESIGNATURE, OPL_CAPTURESIGNATURESIZE) == 0)
		prepared = PrepareRawData();
	else if (Score.size() > AdlibSignatureSize && memcmp(Score.data(), AdlibSignature, AdlibSignatureSize) == 0 &&
		Score[AdlibSignatureSize] == AdlibVersion)
		prepared = PrepareAdlib();
	if (!prepared)
	{
		Io->CloseDevice();
		ClearScore();
		return;
	}
	if (Kind == EOplScoreKind::Mus)
		CurrentMus = this;
	Mix.assign(size_t(blockSamples), 0);
	Rewind();
}

bool FOplPlayer::ReadScore(FILE *file, const uint8_t *memory, size_t length)
{
	if (length == 0 || (file == nullptr && memory == nullptr))
		return false;
	Score.resize(length);
	if (file == nullptr)
	{
		memcpy(Score.data(), memory, length);
		return true;
	}
	if (fread(Score.data(), 1, length, file) == length)
		return true;
	ClearScore();
	return false;
}

bool FOplPlayer::ReadGenMidiLump()
{
	const int lump = W_FindLumpNum("GENMIDI");
	if (lump < 0)
		return false;
	const int32_t size = W_LumpLength(lump);
	if (size <= 0)
		return false;
	std::vector<uint8_t> bytes;
	bytes.resize(size_t(size));
	W_ReadLump(lump, bytes.data());
	FBoundedReader reader(bytes.data(), bytes.size());
	return ReadInstrumentBank(reader) == 0;
}

bool FOplPlayer::TakeMusScore(const uint8_t *data, size_t length)
{
	FBoundedReader header(data, length);
	if (header.LE32At(0) != MusSignature || !header.Has(MusStartOffset, 2))
		return false;
	// A start at or past the end leaves no score to play.
	const size_t start = header.LE16At(MusStartOffset);
	if (start >= length)
		return false;
	Score.assign(data, data + length);
	Kind = EOplScoreKind::Mus;
	ScoreStart = start;
	Reader = FBoundedReader(Score.data(), Score.size());
	return true;
}

bool FOplPlayer::PrepareMus()
{
	std::vector<uint8_t> score = std::move(Score);
	if (!TakeMusScore(score.data(), score.size()) || !ReadGenMidiLump())
		return false;
	// The nearest whole number of samples to rate / 140, in integers.
	TickSamples = std::max((Rate / 14 + 5) / 10, 1);
	return true;
}

bool FOplPlayer::PrepareRawData()
{
	if (Score.size() < OPL_CAPTUREEVENTS)
		return false;
	if (FBoundedReader::LoadLE16(&Score[OPL_CAPTUREDIVISOROFFSET]) == 0)
	{
		Score[OPL_CAPTUREDIVISOROFFSET] = uint8_t(SlowestDivisor & 0xFF);
		Score[OPL_CAPTUREDIVISOROFFSET + 1] = uint8_t(SlowestDivisor >> 8);
	}
	Kind = EOplScoreKind::RawData;
	ScoreStart = OPL_CAPTUREEVENTS;
	Reader = FBoundedReader(Score.data(), Score.size());
	return true;
}

bool FOplPlayer::PrepareAdlib()
{
	FBoundedReader reader(Score.data(), Score.size());
	reader.Seek(AdlibStrings);
	// Two strings, then a byte, none of which means anything here.
	for (int text = 0; text < 2; ++text)
	{
		const void *end = memchr(reader.Here(), 0, reader.Remaining());
		if (end == nullptr)
			return false;
		reader.Skip(size_t(static_cast<const uint8_t *>(end) - reader.Here()) + 1);
	}
	uint32_t dataLength = 0;
	if (!reader.Skip(1) || reader.Remaining() < 8 || !reader.ReadU32(dataLength))
		return false;
	if (dataLength != 0 && dataLength < reader.Remaining())
		Score.resize(reader.Position() + dataLength);
	Kind = EOplScoreKind::Adlib;
	ScoreStart = reader.Position();
	Reader = FBoundedReader(Score.data(), Score.size());
	TickSamples = std::max(Rate / OPL_ADLIBTICKRATE, 1);
	return true;
}

void FOplPlayer::SetDivisor(uint16_t divisor)
{
	if (divisor == 0)
		divisor = SlowestDivisor;
	// Never below one sample, so a tick always moves the song on.
	TickSamples = int(std::max<int64_t>(int64_t(Rate) * divisor / OPL_DIVISORCLOCK, 1));
}

void FOplPlayer::RestartScore()
{
	ResetChannels();
	Time = 0;
	Reader.Seek(ScoreStart);
}

void FOplPlayer::RewindScore()
{
	SilenceAll();
	RestartScore();
	if (Kind == EOplScoreKind::RawData)
		SetDivisor(FBoundedReader::LoadLE16(&Score[OPL_CAPTUREDIVISOROFFSET]));
}

void FOplPlayer::Rewind()
{
	if (!IsValid())
		return;
	RewindScore();
	SamplesToEvent = 0;
}

void FOplPlayer::CopyScoreFrom(const FOplPlayer &other)
{
	Score = other.Score;
	Bank = other.Bank;
	Kind = other.Kind;
	ScoreStart = other.ScoreStart;
	Reader = FBoundedReader(Score.data(), Score.size());
}

uint32_t FOplPlayer::NextTick()
{
	switch (Kind)
	{
	case EOplScoreKind::Mus:
		return ReadScoreEvents();
	case EOplScoreKind::RawData:
		return ReadRawDataEvents();
	case EOplScoreKind::Adlib:
		return ReadAdlibEvents();
	}
	return 0;
}

bool FOplPlayer::ReadMusDelay(uint32_t &delay)
{
	delay = 0;
	for (int count = 0; count < MusMaxDelayBytes; ++count)
	{
		uint8_t byte = 0;
		if (!Reader.ReadU8(byte))
			return false;
		delay = (delay << 7) | (byte & 0x7F);
		if (!(byte & 0x80))
			return true;
	}
	return false;
}

// One event; false at the score's end (its event or the end of the bytes).
bool FOplPlayer::ReadMusEvent()
{
	uint8_t event = 0;
	if (!Reader.ReadU8(event))
		return false;
	const int channel = event & MusChannelMask;
	uint8_t a = 0;
	uint8_t b = 0;
	switch ((event >> MusEventShift) & MusEventMask)
	{
	case MUSEV_Release:
		if (!Reader.ReadU8(a))
			return false;
		StopNote(channel, a & MusNoteMask);
		break;
	case MUSEV_Play:
		if (!Reader.ReadU8(a))
			return false;
		if ((a & MusVolumeFollows) && !Reader.ReadU8(b))
			return false;
		StartNote(channel, a & MusNoteMask, (a & MusVolumeFollows) ? b : -1);
		break;
	case MUSEV_PitchWheel:
		if (!Reader.ReadU8(a))
			return false;
		BendPitch(channel, a);
		break;
	case MUSEV_System:
		if (!Reader.ReadU8(a))
			return false;
		SetController(channel, a, 0);
		break;
	case MUSEV_Controller:
		if (!Reader.ReadU8(a) || !Reader.ReadU8(b))
			return false;
		SetController(channel, a, b);
		break;
	case MUSEV_ScoreEnd:
		return false;
	default:
		break;
	}
	return true;
}

uint32_t FOplPlayer::ReadScoreEvents()
{
	for (;;)
	{
		const size_t at = Reader.Position();
		if (!ReadMusEvent())
			return 0;
		if (!(Score[at] & MusDelayFollows))
			continue;
		uint32_t delay = 0;
		if (!ReadMusDelay(delay))
			return 0;
		if (delay != 0)
			return delay;
	}
}

uint32_t FOplPlayer::ReadRawDataEvents()
{
	uint8_t data = 0;
	uint8_t reg = 0;
	while (Reader.ReadU8(data) && Reader.ReadU8(reg))
	{
		switch (reg)
		{
		case OPL_CAPTUREDELAYREGISTER:
			if (data != 0)
				return data;
			break;
		case OPL_CAPTURECONTROLREGISTER:
			if (data == 0)
			{
				uint16_t divisor = 0;
				if (!Reader.ReadU16(divisor))
					return 0;
				SetDivisor(divisor);
			}
			break;
		case OPL_CAPTUREENDREGISTER:
			if (data == OPL_CAPTUREENDDATA)
				return 0;
			break;
		default:
			Io->WriteRegister(0, reg, data);
			break;
		}
	}
	return 0;
}

uint32_t FOplPlayer::ReadAdlibEvents()
{
	uint32_t event = 0;
	while (Reader.ReadU32(event))
	{
		if (event == AdlibEnd)
			return 0;
		Io->WriteRegister(0, int(event & 0xFF), uint8_t(event >> 8));
		if (event >> 16)
			return event >> 16;
	}
	return 0;
}

void FOplPlayer::RenderRun(int32_t *mix, int count)
{
	if (count > 0)
		Io->RenderChips(mix, count);
}

// Performs the events due now. False when the song has ended for good.
bool FOplPlayer::RunToNextEvent(bool &rewoundWithoutDelay)
{
	for (;;)
	{
		const uint32_t delay = NextTick();
		if (delay != 0)
		{
			SamplesToEvent = int64_t(delay) * TickSamples;
			AdvanceTime(delay);
			rewoundWithoutDelay = false;
			return true;
		}
		// A score that ends again right after its rewind would rewind
		// forever without a sample played.
		if (!Looping || rewoundWithoutDelay)
			return false;
		RewindScore();
		rewoundWithoutDelay = true;
	}
}

bool FOplPlayer::RenderBlock(int16_t *buffer, int bytes)
{
	const int samples = std::max(bytes, 0) / 2;
	FMutexLock lock(Mutex);
	if (!lock.Locked || !IsValid() || Mix.empty())
	{
		std::fill(buffer, buffer + samples, int16_t(0));
		// A lock that failed once may work next time; no score never will.
		return !lock.Locked;
	}

	bool playing = true;
	bool rewoundWithoutDelay = false;
	for (int done = 0; done < samples;)
	{
		const int chunk = std::min<int>(samples - done, int(Mix.size()));
		std::fill(Mix.begin(), Mix.begin() + chunk, 0);
		// Events run when the next sample is due, so a block that ends on
		// an event boundary leaves the event to the next block.
		int filled = 0;
		while (filled < chunk)
		{
			if (playing && SamplesToEvent <= 0)
			{
				playing = RunToNextEvent(rewoundWithoutDelay);
				continue;
			}
			const int left = chunk - filled;
			const int run = playing ? int(std::min<int64_t>(SamplesToEvent, left)) : left;
			RenderRun(&Mix[size_t(filled)], run);
			filled += run;
			if (playing)
				SamplesToEvent -= run;
		}
		for (int i = 0; i < chunk; ++i)
			buffer[done + i] = ClampSample(Mix[size_t(i)]);
		done += chunk;
	}
	return playing;
}

void FOplPlayer::ReopenChips()
{
	TwoChips = !opl_onechip;
	FMutexLock lock(Mutex);
	if (!lock.Locked)
		return;
	Io->CloseDevice();
	// The chips come back silent, and so do the voices.
	FreeAllVoices();
	if (Io->OpenDevice(TwoChips ? 2 : 1, Rate) < 0)
		ClearScore();
}
