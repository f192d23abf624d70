// The capture writer and the writeopl command: a MUS score run through the
// note engine into a RAWADATA file, one (value, register) record per write
// and delay records between the score's ticks.
#include "sound/opl/oplcapture.h"

#include <cstring>
#include <vector>

#include "console/c_dispatch.h"
#include "core/m_files.h"
#include "core/m_print.h"
#include "core/w_lump.h"
#include "core/w_wad.h"
#include "sound/opl/oplplayer.h"

namespace
{


bool ReadsAsControl(int reg)
{
	return reg == OPL_CAPTUREDELAYREGISTER || reg == OPL_CAPTURECONTROLREGISTER || reg == OPL_CAPTUREENDREGISTER;
}

// The score of the named music lump, with the bank of the loaded data; false
// (after saying why) when there is none.
bool LoadSongScore(FOplPlayer &engine, const char *song)
{
	const int lump = W_FindLumpNum(song, NSP_MUSIC);
	if (lump < 0)
	{
		C_Print("Song %s is unknown.\n", song);
		return false;
	}
	const int32_t size = W_LumpLength(lump);
	std::vector<uint8_t> bytes(size_t(size > 0 ? size : 0));
	if (!bytes.empty())
		W_ReadLump(lump, bytes.data());
	if (!engine.TakeMusScore(bytes.data(), bytes.size()))
	{
		C_Print("Song %s is not a MUS score.\n", song);
		return false;
	}
	// Without a bank the capture holds no notes, only its frame.
	engine.ReadGenMidiLump();
	return true;
}

} // namespace

DiskWriterIO::DiskWriterIO() = default;
DiskWriterIO::~DiskWriterIO() = default;

void DiskWriterIO::Append(const void *bytes, size_t count)
{
	if (File == nullptr || Failed)
		return;
	if (fwrite(bytes, 1, count, File->File()) != count)
		Failed = true;
}

int DiskWriterIO::OpenFile(const char *name)
{
	auto file = std::make_unique<FSafeFileWriter>(name);
	if (file->File() == nullptr)
		return -1;
	File = std::move(file);
	Failed = false;
	Append(OPL_CAPTURESIGNATURE, OPL_CAPTURESIGNATURESIZE);
	const uint8_t divisor[2] = { uint8_t(OPL_MUSDIVISOR & 0xFF), uint8_t(OPL_MUSDIVISOR >> 8) };
	Append(divisor, sizeof(divisor));
	NumVoices = OPL_VOICESPERCHIP;
	WriteChipSetup(0);
	SilenceVoices();
	return 0;
}

bool DiskWriterIO::Finish()
{
	if (File == nullptr)
		return false;
	std::unique_ptr<FSafeFileWriter> file = std::move(File);
	if (Failed)
	{
		file->Abort();
		return false;
	}
	return file->Commit();
}

void DiskWriterIO::WriteRegister(int chip, int reg, uint8_t value)
{
	// A note write to these registers would read back as a delay, a clock
	// change or the end; the chip has nothing there worth keeping.
	if (chip != OPL_CAPTURECHIP && ReadsAsControl(reg))
		return;
	const uint8_t record[2] = { value, uint8_t(reg) };
	Append(record, sizeof(record));
}

void DiskWriterIO::WriteDelay(uint32_t ticks)
{
	while (ticks > OPL_CAPTUREMAXDELAY)
	{
		WriteRegister(OPL_CAPTURECHIP, OPL_CAPTUREDELAYREGISTER, uint8_t(OPL_CAPTUREMAXDELAY));
		ticks -= OPL_CAPTUREMAXDELAY;
	}
	if (ticks != 0)
		WriteRegister(OPL_CAPTURECHIP, OPL_CAPTUREDELAYREGISTER, uint8_t(ticks));
}

void DiskWriterIO::WriteEnd()
{
	WriteRegister(OPL_CAPTURECHIP, OPL_CAPTUREENDREGISTER, OPL_CAPTUREENDDATA);
}

CONSOLE_COMMAND(writeopl)
{
	const int count = args.ArgCount();
	if (count != 2 && count != 3)
	{
		C_Print("Usage: writeopl [songname] <filename>\n");
		return;
	}
	const char *path = args.Arg(count - 1);
	if (!C_GameDataMayUsePath("writeopl", path))
		return;

	DiskWriterIO capture;
	FOplPlayer engine(capture);
	if (count == 2)
	{
		FOplPlayer *current = FOplPlayer::CurrentMusPlayer();
		if (current == nullptr)
		{
			C_Print("Not currently playing an OPL song.\n");
			return;
		}
		engine.CopyScoreFrom(*current);
	}
	else if (!LoadSongScore(engine, args.Arg(1)))
		return;

	if (capture.OpenFile(path) < 0)
	{
		C_Print("Could not write %s\n", path);
		return;
	}
	engine.WriteCapture(capture);
	if (!capture.Finish())
		C_Print("Could not write %s\n", path);
}

void FOplPlayer::WriteCapture(DiskWriterIO &capture)
{
	RestartScore();
	for (uint32_t delay = ReadScoreEvents(); delay != 0; delay = ReadScoreEvents())
	{
		AdvanceTime(delay);
		capture.WriteDelay(delay);
	}
	capture.WriteEnd();
}
