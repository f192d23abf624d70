/*
 * Assembles a DLS file from the inside out: each helper builds its body as a byte string and wraps
 * it in a chunk or list, so a length is known by the time it is written in front.
 * WriteDlsCollection joins the instrument, wave and text lists under one RIFF chunk and records
 * where each wave starts. Stated values replace only the number written, leaving the bytes that
 * follow as they are, which is how a collection can contradict itself.
 */
#include "tests/support/dlswriter.h"

#include "tests/support/bytewriter.h"

namespace
{

// The fields SampleChunk writes before any padding: 4 + 2 + 2 + 4 + 4 + 4 bytes.
constexpr uint32_t SampleHeaderFixedBytes = 20;
constexpr uint32_t LoopBytes = 16;
constexpr uint32_t ArticulationFixedBytes = 8;

std::string SampleChunk(const FDlsSampleSpec &spec)
{
	std::string body;
	AppendLE32(body, spec.StatedHeaderSize.value_or(spec.HeaderSize));
	AppendLE16(body, spec.UnityNote);
	AppendLE16(body, 0);  // fine tune
	AppendLE32(body, 0);  // attenuation
	AppendLE32(body, 0);  // options
	AppendLE32(body, spec.StatedLoops.value_or(uint32_t(spec.Loops.size())));
	// A HeaderSize of 24 adds four zero bytes before the loops; one below 20 shortens nothing, as
	// the fixed fields are already written.
	if (spec.HeaderSize > SampleHeaderFixedBytes)
		body.append(spec.HeaderSize - SampleHeaderFixedBytes, '\0');
	for (const FDlsLoopSpec &loop : spec.Loops)
	{
		// Each loop record opens with its own size, which counts this field: four fields of four
		// bytes.
		AppendLE32(body, LoopBytes);
		AppendLE32(body, 0);  // forward
		AppendLE32(body, loop.Start);
		AppendLE32(body, loop.Length);
	}
	return DlsChunkBytes("wsmp", body);
}

std::string ArticulationList(const FDlsArticulationSpec &spec)
{
	std::string body;
	AppendLE32(body, spec.StatedHeaderSize.value_or(spec.HeaderSize));
	AppendLE32(body, spec.StatedConnections.value_or(uint32_t(spec.Connections.size())));
	// Padding follows HeaderSize, not the stated size, so a differing stated size makes the header
	// disagree with where the connections begin.
	if (spec.HeaderSize > ArticulationFixedBytes)
		body.append(spec.HeaderSize - ArticulationFixedBytes, '\0');
	for (const FDlsConnection &connection : spec.Connections)
	{
		AppendLE16(body, connection.Source);
		AppendLE16(body, connection.Control);
		AppendLE16(body, connection.Destination);
		AppendLE16(body, connection.Transform);
		AppendLE32(body, uint32_t(connection.Scale));
	}
	return DlsListBytes("lart", DlsChunkBytes("art1", body));
}

std::string RegionList(const FDlsRegionSpec &spec)
{
	std::string header;
	AppendLE16(header, spec.KeyLow);
	AppendLE16(header, spec.KeyHigh);
	AppendLE16(header, spec.VelocityLow);
	AppendLE16(header, spec.VelocityHigh);
	AppendLE16(header, 0);  // options
	AppendLE16(header, 0);  // key group
	std::string children = DlsChunkBytes("rgnh", header);
	if (spec.Sample)
		children += SampleChunk(*spec.Sample);
	// Tests for presence, not value: index 0 is a real wave and still gets its link.
	if (spec.PoolIndex)
	{
		std::string link;
		AppendLE16(link, 0);  // options
		AppendLE16(link, 0);  // phase group
		AppendLE32(link, 1);  // channel: left
		AppendLE32(link, *spec.PoolIndex);
		children += DlsChunkBytes("wlnk", link);
	}
	if (spec.Articulation)
		children += ArticulationList(*spec.Articulation);
	return DlsListBytes("rgn ", children);
}

std::string InstrumentList(const FDlsInstrumentSpec &spec)
{
	std::string header;
	AppendLE32(header, spec.StatedRegions.value_or(uint32_t(spec.Regions.size())));
	AppendLE32(header, spec.Bank);
	AppendLE32(header, spec.Program);
	std::string regions;
	for (const FDlsRegionSpec &region : spec.Regions)
		regions += RegionList(region);
	std::string children = DlsChunkBytes("insh", header) + DlsListBytes("lrgn", regions);
	if (spec.Articulation)
		children += ArticulationList(*spec.Articulation);
	// The NUL belongs to the body and is counted: "Sine" states 5 bytes, and the pad byte after it
	// is not counted.
	children += DlsListBytes("INFO", DlsChunkBytes("INAM", spec.Name + '\0'));
	return DlsListBytes("ins ", children);
}

std::string WaveList(const FDlsWaveSpec &spec)
{
	std::string format;
	AppendLE16(format, spec.FormatTag);
	AppendLE16(format, spec.Channels);
	AppendLE32(format, spec.Rate);
	// Bytes per second, then bytes per sample frame: 22050 Hz mono at 16 bits gives 44100 and 2.
	// The division drops odd bits, so 12 bits count as one byte.
	AppendLE32(format, spec.Rate * spec.Channels * (spec.Bits / 8));
	AppendLE16(format, uint16_t(spec.Channels * (spec.Bits / 8)));
	AppendLE16(format, spec.Bits);
	std::string data;
	// Raw data replaces the samples without changing the format chunk, so the two may disagree.
	if (spec.RawData)
		data = *spec.RawData;
	else
		for (int16_t value : spec.Samples)
			AppendLE16(data, uint16_t(value));
	std::string children = DlsChunkBytes("fmt ", format);
	if (spec.Sample)
		children += SampleChunk(*spec.Sample);
	children += DlsChunkBytes("data", data);
	return DlsListBytes("wave", children);
}

std::string InfoList(const FDlsCollectionSpec &spec)
{
	// Built by count because a "\0" literal would convert to an empty string.
	const std::string end = spec.TextsWithoutNul ? "" : std::string(1, '\0');
	std::string children;
	const std::pair<const char *, const std::string *> texts[] = {
		{"INAM", &spec.Name}, {"IART", &spec.Artist}, {"ICOP", &spec.Copyright}, {"ICMT", &spec.Comments}};
	for (const auto &[code, text] : texts)
		if (!text->empty())
			children += DlsChunkBytes(code, *text + end);
	return children.empty() ? "" : DlsListBytes("INFO", children);
}

}  // namespace

std::string DlsChunkBytes(const std::string &code, const std::string &body, std::optional<uint32_t> stated)
{
	std::string out = code.substr(0, 4);
	out.resize(4, ' ');
	AppendLE32(out, stated.value_or(uint32_t(body.size())));
	out += body;
	// The pad depends on the real body size, even when another length is stated, so the next chunk
	// still starts on an even offset.
	if (body.size() % 2 != 0)
		out += '\0';
	return out;
}

std::string DlsListBytes(const std::string &type, const std::string &children, const std::string &code)
{
	std::string listType = type.substr(0, 4);
	listType.resize(4, ' ');
	return DlsChunkBytes(code, listType + children);
}

std::string WriteDlsCollection(const FDlsCollectionSpec &spec)
{
	std::string colh;
	AppendLE32(colh, spec.StatedInstruments.value_or(uint32_t(spec.Instruments.size())));
	std::string instruments;
	for (const FDlsInstrumentSpec &instrument : spec.Instruments)
		instruments += InstrumentList(instrument);
	std::string waves;
	std::string cues;
	for (const FDlsWaveSpec &wave : spec.Waves)
	{
		// Taken before the wave is appended, so it is the offset of this wave's list from the
		// first one: two default waves give 0 and 52.
		AppendLE32(cues, uint32_t(waves.size()));
		waves += WaveList(wave);
	}
	std::string ptbl;
	// The size of the two counts ahead of the cues, this one included.
	AppendLE32(ptbl, 8);
	AppendLE32(ptbl, spec.StatedCues.value_or(uint32_t(spec.Waves.size())));
	ptbl += cues;
	const std::string body = "DLS " + DlsChunkBytes("colh", colh) + DlsListBytes("lins", instruments) +
	                         DlsChunkBytes("ptbl", ptbl) + DlsListBytes("wvpl", waves) + InfoList(spec);
	std::string file = DlsChunkBytes("RIFF", body, spec.StatedRiffLength);
	// Cut after the RIFF length is written, so the header still states the uncut size; a limit at
	// or beyond the end changes nothing.
	if (spec.CutTo && *spec.CutTo < file.size())
		file.resize(*spec.CutTo);
	return file;
}
