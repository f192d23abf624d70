// Writes DLS collections for the synthesizer's tests: RIFF chunks and lists
// one by one, or a whole collection of instruments, regions, articulations
// and waves, with options to state counts that are not there and to cut the
// file short.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sound/synth/dls.h"

// A chunk: code, stated length (the body's size unless given), body and the
// pad byte of an odd body.
std::string DlsChunkBytes(const std::string &code, const std::string &body, std::optional<uint32_t> stated = {});
// A "LIST" (or "RIFF") chunk of the list type over the children's bytes.
std::string DlsListBytes(const std::string &type, const std::string &children, const std::string &code = "LIST");

struct FDlsLoopSpec
{
	uint32_t Start = 0;
	uint32_t Length = 0;
};

// A "wsmp" chunk.
struct FDlsSampleSpec
{
	uint16_t UnityNote = 60;
	std::vector<FDlsLoopSpec> Loops;
	std::optional<uint32_t> StatedLoops;
	// The loops follow this many bytes of header.
	uint32_t HeaderSize = 20;
	std::optional<uint32_t> StatedHeaderSize;
};

// An "art1" chunk inside a "lart" list.
struct FDlsArticulationSpec
{
	std::vector<FDlsConnection> Connections;
	std::optional<uint32_t> StatedConnections;
	// The connections follow this many bytes of header.
	uint32_t HeaderSize = 8;
	std::optional<uint32_t> StatedHeaderSize;
};

struct FDlsRegionSpec
{
	uint16_t KeyLow = 0;
	uint16_t KeyHigh = 127;
	uint16_t VelocityLow = 0;
	uint16_t VelocityHigh = 127;
	// No "wlnk" chunk when empty.
	std::optional<uint32_t> PoolIndex = 0;
	std::optional<FDlsSampleSpec> Sample;
	std::optional<FDlsArticulationSpec> Articulation;
};

struct FDlsInstrumentSpec
{
	std::string Name = "Sine";
	uint32_t Bank = 0;
	uint32_t Program = 0;
	std::vector<FDlsRegionSpec> Regions = {FDlsRegionSpec{}};
	std::optional<uint32_t> StatedRegions;
	std::optional<FDlsArticulationSpec> Articulation;
};

struct FDlsWaveSpec
{
	std::vector<int16_t> Samples = {0, 1000, 0, -1000};
	uint16_t FormatTag = 1;
	uint16_t Channels = 1;
	uint32_t Rate = 22050;
	uint16_t Bits = 16;
	// The "data" body instead of Samples when set.
	std::optional<std::string> RawData;
	std::optional<FDlsSampleSpec> Sample;
};

struct FDlsCollectionSpec
{
	std::vector<FDlsInstrumentSpec> Instruments = {FDlsInstrumentSpec{}};
	std::vector<FDlsWaveSpec> Waves = {FDlsWaveSpec{}};
	std::optional<uint32_t> StatedInstruments;
	std::optional<uint32_t> StatedCues;
	// An INFO list when any is set; each text chunk ends in a NUL unless
	// TextsWithoutNul.
	std::string Name, Artist, Copyright, Comments;
	bool TextsWithoutNul = false;
	std::optional<uint32_t> StatedRiffLength;
	// Keeps only this many bytes of the file.
	std::optional<size_t> CutTo;
};

std::string WriteDlsCollection(const FDlsCollectionSpec &spec);
