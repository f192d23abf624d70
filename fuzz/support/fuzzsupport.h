// What every harness shares: a quiet engine (printing dropped, classes
// registered) set up once per process, one input run with the engine's
// recoverable errors caught, and a scratch file for entry points that read
// from disk. A recoverable error is the engine refusing the input cleanly;
// anything else (a sanitizer report, an abort, an exit, a hang) is a finding.
// With QUORL_FUZZ_PRINT set the engine's messages go to standard error.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/m_error.h"

// Sets the engine up for the harness once; later calls do nothing.
void Fuzz_Start();

// Shows the refusal when QUORL_FUZZ_PRINT is set.
void Fuzz_Refused(const CRecoverableError &error);

// Runs one input's body; a recoverable error ends it like a refusal.
template <typename FBody>
void Fuzz_Run(FBody &&body)
{
	try
	{
		body();
	}
	catch (const CRecoverableError &error)
	{
		Fuzz_Refused(error);
	}
}

// Replaces the lump collection with one file made of the bytes (the
// collection takes a copy over) and builds its lookup chains.
void Fuzz_AttachAsOnlyFile(const char *name, const uint8_t *data, size_t size);

// The path of a file in the process's scratch directory holding the bytes;
// every call rewrites the same file, so a run leaves one file behind at most.
const std::string &Fuzz_WriteScratchFile(const char *name, const uint8_t *data, size_t size);
// The process's scratch directory, made on first use and removed at exit.
const std::string &Fuzz_ScratchDirectory();
