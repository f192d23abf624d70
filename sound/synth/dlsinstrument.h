// DLS instruments become synthesizer instruments: one sample per region of
// the matching instrument, its data copied out of the collection and its
// envelope made from the articulation's connections, so that playing a DLS
// instrument is no different from playing a patch.
#pragma once

#include <cstdint>
#include <memory>

#include "sound/synth/dls.h"
#include "sound/synth/patch.h"

// Envelope times, in milliseconds, are limited to this.
constexpr double DlsMaxEnvelopeMs = 20000.0;
// Shorter envelope stages run as this long.
constexpr double DlsMinEnvelopeMs = 6.0;

// The connection destinations the envelope and pan are taken from.
enum EDlsDestination : uint16_t
{
	DLSDST_Pan = 0x0004,
	DLSDST_AttackTime = 0x0206,
	DLSDST_DecayTime = 0x0207,
	DLSDST_ReleaseTime = 0x0209,
	DLSDST_SustainLevel = 0x020A,
	DLSDST_HoldTime = 0x020C,
};

// The collection's instrument for the bank and program made for the output,
// or null when the collection (which may be null) has none, nor for bank 0
// one of that program in another bank. A region whose wave link, format or
// data is missing or bad adds no sample; its loop is kept inside its data.
std::unique_ptr<FSynthInstrument> Dls_BuildInstrument(
	const FDlsCollection *collection, const FSynthOutput &output, bool drum, int bank, int program);

// A summed time of a connection list (absolute time cents << 16) in
// milliseconds, 0 for no time.
double Dls_EnvelopeMs(int64_t timeSum);
