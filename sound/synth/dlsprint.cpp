// The DLS dumps. Nothing from the file is ever a format: codes go out as
// characters and texts through "%.*s" with their lengths, cleaned of bytes
// that a terminal would act on.
#include "sound/synth/dlsprint.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace
{

// A chunk at depth 3 is printed after 3 * 2 = 6 spaces.
constexpr int IndentPerLevel = 2;
constexpr const char *UnknownName = "UNKNOWN";

struct FCodeName
{
	uint16_t Code;
	const char *Name;
};

// Also searched for a connection's control, since controls use the same codes as sources. The
// order of the entries does not matter to the lookup.
constexpr FCodeName SourceNames[] = {
	{0x0000, "CONN_SRC_NONE"},
	{0x0001, "CONN_SRC_LFO"},
	{0x0002, "CONN_SRC_KEYONVELOCITY"},
	{0x0003, "CONN_SRC_KEYNUMBER"},
	{0x0004, "CONN_SRC_EG1"},
	{0x0005, "CONN_SRC_EG2"},
	{0x0006, "CONN_SRC_PITCHWHEEL"},
	{0x0007, "CONN_SRC_POLYPRESSURE"},
	{0x0008, "CONN_SRC_CHANNELPRESSURE"},
	{0x0009, "CONN_SRC_VIBRATO"},
	{0x0080, "CONN_SRC_CC1"},
	{0x0087, "CONN_SRC_CC7"},
	{0x008A, "CONN_SRC_CC10"},
	{0x008B, "CONN_SRC_CC11"},
	{0x0091, "CONN_SRC_CC91"},
	{0x0093, "CONN_SRC_CC93"},
	{0x0100, "CONN_SRC_RPN0"},
	{0x0101, "CONN_SRC_RPN1"},
	{0x0102, "CONN_SRC_RPN2"},
};

constexpr FCodeName DestinationNames[] = {
	{0x0000, "CONN_DST_NONE"},
	{0x0001, "CONN_DST_ATTENUATION"},
	{0x0003, "CONN_DST_PITCH"},
	{0x0004, "CONN_DST_PAN"},
	{0x0005, "CONN_DST_KEYNUMBER"},
	{0x0010, "CONN_DST_LEFT"},
	{0x0011, "CONN_DST_RIGHT"},
	{0x0012, "CONN_DST_CENTER"},
	{0x0013, "CONN_DST_LFE_CHANNEL"},
	{0x0014, "CONN_DST_LEFTREAR"},
	{0x0015, "CONN_DST_RIGHTREAR"},
	{0x0080, "CONN_DST_CHORUS"},
	{0x0081, "CONN_DST_REVERB"},
	{0x0104, "CONN_DST_LFO_FREQUENCY"},
	{0x0105, "CONN_DST_LFO_STARTDELAY"},
	{0x0114, "CONN_DST_VIB_FREQUENCY"},
	{0x0115, "CONN_DST_VIB_STARTDELAY"},
	{0x0206, "CONN_DST_EG1_ATTACKTIME"},
	{0x0207, "CONN_DST_EG1_DECAYTIME"},
	{0x0209, "CONN_DST_EG1_RELEASETIME"},
	{0x020A, "CONN_DST_EG1_SUSTAINLEVEL"},
	{0x020B, "CONN_DST_EG1_DELAYTIME"},
	{0x020C, "CONN_DST_EG1_HOLDTIME"},
	{0x020D, "CONN_DST_EG1_SHUTDOWNTIME"},
	{0x030A, "CONN_DST_EG2_ATTACKTIME"},
	{0x030B, "CONN_DST_EG2_DECAYTIME"},
	{0x030D, "CONN_DST_EG2_RELEASETIME"},
	{0x030E, "CONN_DST_EG2_SUSTAINLEVEL"},
	{0x030F, "CONN_DST_EG2_DELAYTIME"},
	{0x0310, "CONN_DST_EG2_HOLDTIME"},
	{0x0500, "CONN_DST_FILTER_CUTOFF"},
	{0x0501, "CONN_DST_FILTER_Q"},
};

constexpr FCodeName TransformNames[] = {
	{0x0000, "CONN_TRN_NONE"},
	{0x0001, "CONN_TRN_CONCAVE"},
	{0x0002, "CONN_TRN_CONVEX"},
	{0x0003, "CONN_TRN_SWITCH"},
};

// Takes the table by reference so that its length is deduced and needs no terminating entry. The
// first entry with the code wins, and a code without one gives UnknownName, so the result is never
// null and can go straight to "%s".
template <size_t Count>
const char *NameOf(const FCodeName (&names)[Count], uint16_t code)
{
	for (const FCodeName &name : names)
		if (name.Code == code)
			return name.Name;
	return UnknownName;
}

// Keeps 0x20 to 0x7E. Tabs, line breaks, 0x7F and everything from 0x80 up turn into '?', so a
// character stored as two UTF-8 bytes shows as two question marks.
char Printable(uint8_t byte)
{
	return byte >= 0x20 && byte < 0x7F ? char(byte) : '?';
}

// Takes the lowest byte first, the order in which a little-endian read packed the characters:
// 0x46464952 gives "RIFF". The result has four characters whatever the code is.
std::string CodeText(uint32_t code)
{
	std::string text;
	for (int shift = 0; shift < 32; shift += 8)
		text += Printable(uint8_t(code >> shift));
	return text;
}

// Replaces byte for byte, so the length stays the same. A zero byte inside the text becomes '?'
// too, and therefore cannot end the later "%.*s" early.
std::string CleanText(std::string_view text)
{
	std::string clean;
	clean.reserve(text.size());
	for (char c : text)
		clean += Printable(uint8_t(c));
	return clean;
}

// A view with a null pointer prints no line at all, while an empty text with a real pointer still
// prints its label.
void PrintText(const char *label, std::string_view text)
{
	if (text.data() == nullptr)
		return;
	const std::string clean = CleanText(text);
	printf("%s: %.*s\n", label, int(clean.size()), clean.c_str());
}

// Loop numbers count from 0 in the order held. The loop lines go two spaces deeper than the
// caller's indent, which lets regions and waves share this.
void PrintSampleHeader(const char *indent, const FDlsSampleHeader &header)
{
	printf("%sSample: Size: %u, Unity note: %u, Fine tune: %d, Attenuation: %d, Options: 0x%X, Loops: %zu\n", indent,
		header.HeaderSize, unsigned(header.UnityNote), int(header.FineTune), int(header.Attenuation), header.Options,
		header.Loops.size());
	for (size_t i = 0; i < header.Loops.size(); i++)
	{
		const FDlsLoop &loop = header.Loops[i];
		printf("%s  Loop %zu: Size: %u, Type: %u, Start: %u, Length: %u\n", indent, i, loop.Size, loop.Type, loop.Start,
			loop.Length);
	}
}

// The control goes through the source table, and the scale is printed as the raw signed number,
// without conversion to a unit.
void PrintArticulation(const char *indent, const FDlsArticulation &articulation)
{
	printf("%sArticulation: Size: %u, Connections: %zu\n", indent, articulation.HeaderSize,
		articulation.Connections.size());
	for (const FDlsConnection &connection : articulation.Connections)
		printf("%s  Source: %s, Control: %s, Destination: %s, Transform: %s, Scale: %d\n", indent,
			Dls_SourceName(connection.Source), Dls_SourceName(connection.Control),
			Dls_DestinationName(connection.Destination), Dls_TransformName(connection.Transform),
			int(connection.Scale));
}

// Each part of a region is optional and prints nothing when absent, so a region with none of them
// shows as its heading alone.
void PrintRegion(size_t index, const FDlsRegion &region)
{
	printf("  Region %zu:\n", index);
	if (const std::optional<FDlsRegionHeader> &header = region.Header)
		printf("    Keys: %u-%u, Velocities: %u-%u, Options: 0x%X, Key group: %u\n", unsigned(header->KeyLow),
			unsigned(header->KeyHigh), unsigned(header->VelocityLow), unsigned(header->VelocityHigh),
			unsigned(header->Options), unsigned(header->KeyGroup));
	if (const std::optional<FDlsWaveLink> &link = region.Link)
		printf("    Wave link: Options: 0x%X, Phase group: %u, Channel: %u, Pool index: %u\n", unsigned(link->Options),
			unsigned(link->PhaseGroup), link->Channel, link->PoolIndex);
	if (region.Sample)
		PrintSampleHeader("    ", *region.Sample);
	if (region.Articulation)
		PrintArticulation("    ", *region.Articulation);
}

// The region count in the bank line is the one stated by the instrument's header. The regions
// listed below it are those actually held, so a difference between the two shows up in the dump.
void PrintInstrument(size_t index, const FDlsInstrument &instrument)
{
	const std::string name = CleanText(instrument.Name);
	printf("Instrument %zu: %.*s\n", index, int(name.size()), name.c_str());
	if (const std::optional<FDlsInstrumentHeader> &header = instrument.Header)
		printf("  Bank: 0x%08X, Program: %u, Regions: %u\n", header->Bank, header->Program, header->Regions);
	if (instrument.Articulation)
		PrintArticulation("  ", *instrument.Articulation);
	for (size_t i = 0; i < instrument.Regions.size(); i++)
		PrintRegion(i, instrument.Regions[i]);
}

// Without a format only the data length is known to be meaningful here, and the function returns
// before the sample header, which is then not shown even if the wave has one.
void PrintWave(size_t index, const FDlsWave &wave)
{
	if (!wave.Format)
	{
		printf("  Wave %zu: no format (length = %u)\n", index, wave.DataLength);
		return;
	}
	const FDlsWaveFormat &format = *wave.Format;
	printf("  Wave %u: Format: %hu, %hu channels, %u Hz, %hu bits (length = %u)\n", unsigned(index), format.FormatTag,
		format.Channels, format.SamplesPerSec, format.BitsPerSample, wave.DataLength);
	if (wave.Sample)
		PrintSampleHeader("    ", *wave.Sample);
}

}  // namespace

const char *Dls_SourceName(uint16_t code)
{
	return NameOf(SourceNames, code);
}

const char *Dls_DestinationName(uint16_t code)
{
	return NameOf(DestinationNames, code);
}

const char *Dls_TransformName(uint16_t code)
{
	return NameOf(TransformNames, code);
}

// Prints a chunk before its children and calls itself one level deeper for each. The clamp bounds
// the indent only: a negative depth counts as 0 instead of turning into a huge string size, and a
// depth beyond DlsMaxDepth keeps the widest indent.
void Dls_PrintChunkTree(const FDlsChunk &chunk, int depth)
{
	const std::string indent(size_t(std::clamp(depth, 0, DlsMaxDepth) * IndentPerLevel), ' ');
	const std::string code = CodeText(chunk.Code);
	printf("%sChunk: %s (%u bytes)", indent.c_str(), code.c_str(), chunk.Length);
	if (chunk.IsList())
		printf(" subtype: %s", CodeText(chunk.ListType).c_str());
	printf("\n");
	// A chunk without children gets no braces and no flush of its own; its line is flushed when an
	// enclosing chunk closes.
	if (chunk.FirstChild == nullptr)
		return;
	printf("%s{\n", indent.c_str());
	// Only the children's Next links are followed. Siblings of the chunk passed in at the top are
	// not printed, so a caller that wants them has to walk them itself.
	for (const FDlsChunk *child = chunk.FirstChild; child != nullptr; child = child->Next)
		Dls_PrintChunkTree(*child, depth + 1);
	printf("%s}\n", indent.c_str());
	fflush(stdout);
}

// Prints the stated instrument count first and then the instruments held, as for regions. Cues
// appear only when there is a pool table, and the final flush makes the whole dump visible before
// the program goes on.
void Dls_PrintCollection(const FDlsCollection &collection)
{
	printf("DLS Data:\n");
	printf("Instruments: %u\n", collection.InstrumentCount);
	for (size_t i = 0; i < collection.Instruments.size(); i++)
		PrintInstrument(i, collection.Instruments[i]);
	if (collection.PoolTable)
	{
		printf("Cues: %zu\n", collection.PoolTable->Cues.size());
		for (size_t i = 0; i < collection.PoolTable->Cues.size(); i++)
			printf("  Cue %zu: Offset: %u\n", i, collection.PoolTable->Cues[i]);
	}
	printf("Waves: %zu\n", collection.Waves.size());
	for (size_t i = 0; i < collection.Waves.size(); i++)
		PrintWave(i, collection.Waves[i]);
	PrintText("Name", collection.Name);
	PrintText("Artist", collection.Artist);
	PrintText("Copyright", collection.Copyright);
	PrintText("Comments", collection.Comments);
	fflush(stdout);
}
