/*
 * Builds a patch in memory as one fixed-size file header followed by a header and data for each
 * sample. Fields are appended in file order, and padding to fixed offsets stands in for those the
 * tests do not set. Stated counts and sizes can differ from the real ones, and the cut comes last,
 * so it can fall anywhere.
 */
#include "tests/support/patchwriter.h"

#include "tests/support/bytewriter.h"

namespace
{

constexpr size_t HeaderSize = 239;
constexpr size_t SampleHeaderSize = 96;

void AppendSample(std::string &out, const FPatchSampleSpec &sample)
{
	std::string data;
	for (int value : sample.Values)
	{
		if (sample.Wide)
			AppendLE16(data, uint16_t(value & 0xFFFF));
		else
			data += char(value & 0xFF);
	}
	std::string header = FixedField("wave", 7);
	header += char(sample.Fractions);
	// Only the stated length changes; the data appended below keeps its true size.
	AppendLE32(header, sample.StatedBytes.value_or(uint32_t(data.size())));
	AppendLE32(header, sample.LoopStart);
	AppendLE32(header, sample.LoopEnd);
	AppendLE16(header, sample.Rate);
	AppendLE32(header, sample.LowFrequency);
	AppendLE32(header, sample.HighFrequency);
	AppendLE32(header, sample.RootFrequency);
	AppendLE16(header, 0);
	header += char(sample.Balance);
	for (uint8_t rate : sample.Rates)
		header += char(rate);
	for (uint8_t level : sample.Levels)
		header += char(level);
	for (uint8_t b : sample.Tremolo)
		header += char(b);
	for (uint8_t b : sample.Vibrato)
		header += char(b);
	header += char(sample.Modes | (sample.Wide ? 1 : 0) | (sample.Unsigned ? 2 : 0));
	header.resize(SampleHeaderSize, '\0');
	out += header;
	out += data;
}

}  // namespace

std::string WritePatch(const FPatchSpec &spec)
{
	std::string out = FixedField(spec.Signature, 12);
	out += FixedField("ID#000002", 10);
	out += FixedField("test patch", 60);
	out += char(spec.Instruments);
	// Zero padding makes the layer count land at offset 151, whatever precedes it.
	out.resize(151, '\0');
	out += char(spec.Layers);
	out.resize(198, '\0');
	out += char(spec.StatedSamples.value_or(uint8_t(spec.Samples.size())));
	out.resize(HeaderSize, '\0');
	for (const FPatchSampleSpec &sample : spec.Samples)
		AppendSample(out, sample);
	// A cut at or beyond the end changes nothing, so the file is never lengthened.
	if (spec.CutTo && *spec.CutTo < out.size())
		out.resize(*spec.CutTo);
	return out;
}
