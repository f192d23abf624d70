// Raw OPL capture files (RAWADATA): the register interface that writes a
// capture instead of driving chips, used by the writeopl command to turn a
// MUS score into a capture that plays without instruments of its own.
//
// A capture is a document: it is gathered under a temporary name beside the
// target and renamed into place only after every byte was written, so a
// failure keeps an older file as it was.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "sound/opl/oplio.h"

class FSafeFileWriter;

// The capture's layout: the signature, the clock divisor after it, then
// (value, register) records from the events offset; registers 0x00 (delay),
// 0x02 (control: a new divisor or a chip switch) and 0xFF with 0xFF (end)
// are records of their own.
inline constexpr char OPL_CAPTURESIGNATURE[] = "RAWADATA";
inline constexpr size_t OPL_CAPTURESIGNATURESIZE = 8;
inline constexpr size_t OPL_CAPTUREDIVISOROFFSET = 8;
inline constexpr size_t OPL_CAPTUREEVENTS = 10;
inline constexpr uint8_t OPL_CAPTUREDELAYREGISTER = 0x00;
inline constexpr uint8_t OPL_CAPTURECONTROLREGISTER = 0x02;
inline constexpr uint8_t OPL_CAPTUREENDREGISTER = 0xFF;
inline constexpr uint8_t OPL_CAPTUREENDDATA = 0xFF;
// The pseudo-chip of delay and end records, which no chip receives.
inline constexpr int OPL_CAPTURECHIP = 10;
// The longest delay one record holds, in ticks.
inline constexpr uint32_t OPL_CAPTUREMAXDELAY = 255;

class DiskWriterIO : public OPLio
{
public:
	DiskWriterIO();
	// Drops an unfinished capture; the target stays as it was.
	~DiskWriterIO() override;

	// Starts the capture for the file: header, chip set-up and silenced
	// voices. 0, or -1 when the file cannot be created.
	int OpenFile(const char *name);
	// Puts the capture in place; false when any write failed.
	bool Finish();

	// Records (value, register) for chip 0; registers that read back as
	// control records (0x00, 0x02, 0xFF) only from the pseudo-chip.
	void WriteRegister(int chip, int reg, uint8_t value) override;
	// Delays of any length, as records of at most OPL_CAPTUREMAXDELAY.
	void WriteDelay(uint32_t ticks);
	void WriteEnd();

private:
	void Append(const void *bytes, size_t count);

	std::unique_ptr<FSafeFileWriter> File;
	bool Failed = false;
};
