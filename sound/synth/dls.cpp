// Reading a DLS collection: the RIFF file into one block and a tree of chunks
// over it, then the collection's parts picked out of the tree. A count, size
// or offset that does not fit the chunk that states it refuses the whole
// collection, so nothing later has to doubt the arrays it indexes.
#include "sound/synth/dls.h"

#include <algorithm>
#include <cstring>

#include "core/m_bytereader.h"

namespace
{

// File codes are loaded as little-endian 32-bit numbers, so Dls_FourCC puts the first letter in
// the low byte and a plain integer compare is enough. The space in "fmt ", "ins " and "rgn " is
// the fourth byte of the code and must stay.
constexpr uint32_t CodeRiff = Dls_FourCC("RIFF");
constexpr uint32_t CodeList = Dls_FourCC("LIST");
constexpr uint32_t CodeInfo = Dls_FourCC("INFO");
constexpr uint32_t CodeName = Dls_FourCC("INAM");
constexpr uint32_t CodeArtist = Dls_FourCC("IART");
constexpr uint32_t CodeCopyright = Dls_FourCC("ICOP");
constexpr uint32_t CodeComments = Dls_FourCC("ICMT");
constexpr uint32_t CodeCollectionHeader = Dls_FourCC("colh");
constexpr uint32_t CodePoolTable = Dls_FourCC("ptbl");
constexpr uint32_t CodeWavePool = Dls_FourCC("wvpl");
constexpr uint32_t CodeWave = Dls_FourCC("wave");
constexpr uint32_t CodeFormat = Dls_FourCC("fmt ");
constexpr uint32_t CodeData = Dls_FourCC("data");
constexpr uint32_t CodeSampleHeader = Dls_FourCC("wsmp");
constexpr uint32_t CodeInstrumentList = Dls_FourCC("lins");
constexpr uint32_t CodeInstrument = Dls_FourCC("ins ");
constexpr uint32_t CodeInstrumentHeader = Dls_FourCC("insh");
constexpr uint32_t CodeArticulationList = Dls_FourCC("lart");
constexpr uint32_t CodeArticulationList2 = Dls_FourCC("lar2");
constexpr uint32_t CodeArticulation = Dls_FourCC("art1");
constexpr uint32_t CodeArticulation2 = Dls_FourCC("art2");
constexpr uint32_t CodeRegionList = Dls_FourCC("lrgn");
constexpr uint32_t CodeRegion = Dls_FourCC("rgn ");
constexpr uint32_t CodeRegion2 = Dls_FourCC("rgn2");
constexpr uint32_t CodeRegionHeader = Dls_FourCC("rgnh");
constexpr uint32_t CodeWaveLink = Dls_FourCC("wlnk");

// The fixed parts of the chunks, in bytes.
constexpr size_t CollectionHeaderBytes = 4;
// For the pool table, the sample header and the articulation, the fixed size is also the smallest
// HeaderSize accepted: a smaller one would place the table on top of the fields just read.
constexpr size_t PoolTableFixedBytes = 8;
constexpr size_t CueBytes = 4;
constexpr size_t SampleHeaderFixedBytes = 20;
constexpr size_t LoopBytes = 16;
constexpr size_t ArticulationFixedBytes = 8;
constexpr size_t ConnectionBytes = 12;
constexpr size_t InstrumentHeaderBytes = 12;
constexpr size_t RegionHeaderBytes = 12;
constexpr size_t WaveLinkBytes = 12;
constexpr size_t FormatBytes = 16;
// No instrument or region list is smaller than an empty list, so no count
// larger than the file's bytes over this is believed.
constexpr size_t EmptyListBytes = DlsChunkHeadSize + DlsListTypeSize;
// The stream is read in pieces so that only bytes that arrive are held.
constexpr size_t ReadPiece = 1 << 16;

// The chunk's code, or its list type for a list.
uint32_t Kind(const FDlsChunk &chunk)
{
	return chunk.IsList() ? chunk.ListType : chunk.Code;
}

// The reader covers the body alone, so a position such as HeaderSize counts from the first byte
// after the chunk's 8-byte head.
FBoundedReader BodyReader(const FDlsChunk &chunk)
{
	return FBoundedReader(chunk.Data, chunk.Length);
}

// Only direct children are searched, and the first match wins. Null means there is none.
const FDlsChunk *FindChild(const FDlsChunk &parent, uint32_t kind)
{
	for (const FDlsChunk *child = parent.FirstChild; child != nullptr; child = child->Next)
		if (Kind(*child) == kind)
			return child;
	return nullptr;
}

// Grows the vector just ahead of each read, so a stream that ends early has cost at most one
// unused piece. For a length of 100000 the pieces are 65536 and 34464 bytes. On false the vector
// still has its last size, part of it unread, and the caller must drop it.
bool ReadAll(FSynthStream *stream, std::vector<uint8_t> &bytes, size_t length)
{
	while (bytes.size() < length)
	{
		const size_t have = bytes.size();
		const size_t piece = std::min(ReadPiece, length - have);
		bytes.resize(have + piece);
		if (Synth_ReadStream(stream, bytes.data() + have, 1, piece) != piece)
			return false;
	}
	return true;
}

// The text of an INFO chunk, ending at its first NUL or at its end.
std::string_view ChunkText(const FDlsChunk &chunk)
{
	const char *text = reinterpret_cast<const char *>(chunk.Data);
	const void *nul = memchr(text, 0, chunk.Length);
	// The view points into the tree's bytes and is not a copy, so it lives only as long as the
	// tree. An empty chunk gives an empty view.
	return std::string_view(text, nul ? size_t(static_cast<const char *>(nul) - text) : chunk.Length);
}

// The reading of one collection, failing at the first part that does not fit.
class FCollectionReader
{
public:
	explicit FCollectionReader(FDlsCollection &collection) : Collection(collection) {}

	// Parts are read in file order, and that order matters: "colh" sizes the instrument array that
	// "lins" fills, and "ptbl" sizes the wave array that "wvpl" fills. A list that comes before
	// its header finds an empty array, adds nothing and still counts as success.
	bool Read()
	{
		const FDlsChunk *root = Collection.Tree->Root();
		for (const FDlsChunk *child = root->FirstChild; child != nullptr; child = child->Next)
			if (!ReadPart(*child))
				return false;
		return true;
	}

private:
	// The bound is loose but proportional to the file: 1200 bytes allow at most 100 lists of 12
	// bytes each. It keeps a tiny file from asking for billions of records.
	size_t MaxLists() const { return Collection.Tree->Bytes.size() / EmptyListBytes; }

	bool ReadPart(const FDlsChunk &chunk)
	{
		switch (Kind(chunk))
		{
		case CodeInfo:
			ReadTexts(chunk);
			return true;
		case CodeCollectionHeader:
			return ReadCollectionHeader(chunk);
		case CodePoolTable:
			return ReadPoolTable(chunk);
		case CodeWavePool:
			return ReadWavePool(chunk);
		case CodeInstrumentList:
			return ReadInstruments(chunk);
		// Unknown kinds are passed over, not refused, so a collection with extra chunks still
		// loads.
		default:
			return true;
		}
	}

	void ReadTexts(const FDlsChunk &info)
	{
		for (const FDlsChunk *child = info.FirstChild; child != nullptr; child = child->Next)
		{
			if (child->IsList())
				continue;
			switch (child->Code)
			{
			// When a text occurs more than once, the last one in the file stays.
			case CodeName: Collection.Name = ChunkText(*child); break;
			case CodeArtist: Collection.Artist = ChunkText(*child); break;
			case CodeCopyright: Collection.Copyright = ChunkText(*child); break;
			case CodeComments: Collection.Comments = ChunkText(*child); break;
			default: break;
			}
		}
	}

	bool ReadCollectionHeader(const FDlsChunk &chunk)
	{
		FBoundedReader reader = BodyReader(chunk);
		uint32_t count = 0;
		// The count is tested before it sizes anything; the assign below would otherwise allocate
		// whatever number the file states.
		if (chunk.Length < CollectionHeaderBytes || !reader.ReadU32(count) || count > MaxLists())
			return false;
		Collection.InstrumentCount = count;
		// Each entry starts out without a header, and FindInstrument passes over such entries. A
		// second "colh" would clear the instruments read so far.
		Collection.Instruments.assign(count, FDlsInstrument{});
		return true;
	}

	// Reads the cue offsets and makes one empty wave for each cue. The table is built locally and
	// moved into the collection only when it is complete.
	bool ReadPoolTable(const FDlsChunk &chunk)
	{
		FBoundedReader reader = BodyReader(chunk);
		FDlsPoolTable table;
		uint32_t count = 0;
		if (!reader.ReadU32(table.HeaderSize) || !reader.ReadU32(count))
			return false;
		FBoundedReader cues;
		// The cues start at HeaderSize, not right after the two fixed fields, so a longer header
		// is skipped correctly: with a HeaderSize of 12, four unknown bytes lie between the count
		// and the first cue.
		if (table.HeaderSize < PoolTableFixedBytes || !reader.Seek(table.HeaderSize) || !reader.Table(count, CueBytes, cues))
			return false;
		table.Cues.resize(count);
		// Table has already accepted the count for these bytes, so the single reads are not
		// tested.
		for (uint32_t &cue : table.Cues)
			cues.ReadU32(cue);
		Collection.PoolTable = std::move(table);
		Collection.Waves.assign(count, FDlsWave{});
		return true;
	}

	// Fills the waves in the order of their lists. Lists beyond the cue count are ignored; if
	// there are fewer, the remaining waves keep neither format nor data.
	bool ReadWavePool(const FDlsChunk &pool)
	{
		size_t next = 0;
		for (const FDlsChunk *child = pool.FirstChild; child != nullptr && next < Collection.Waves.size(); child = child->Next)
		{
			if (!child->IsList() || child->ListType != CodeWave)
				continue;
			if (!ReadWave(*child, Collection.Waves[next++]))
				return false;
		}
		return true;
	}

	// Takes the wave's chunks in whatever order they come. A missing "fmt " or "data" is no
	// failure here; the wave just stays incomplete, and CopyWaveData turns it down when an
	// instrument is built.
	bool ReadWave(const FDlsChunk &list, FDlsWave &wave)
	{
		for (const FDlsChunk *child = list.FirstChild; child != nullptr; child = child->Next)
		{
			if (child->IsList())
				continue;
			if (child->Code == CodeFormat && !ReadFormat(*child, wave))
				return false;
			if (child->Code == CodeData)
			{
				// The sample bytes stay in the tree and are only pointed to, so the tree must
				// outlive the wave.
				wave.Data = child->Data;
				wave.DataLength = child->Length;
			}
			if (child->Code == CodeSampleHeader && !ReadSampleHeader(*child, wave.Sample))
				return false;
		}
		return true;
	}

	static bool ReadFormat(const FDlsChunk &chunk, FDlsWave &wave)
	{
		// This one test covers the six reads below, which take 2+2+4+4+2+2 = 16 bytes, so their
		// results need no check. Bytes after those, as longer formats have, are ignored.
		if (chunk.Length < FormatBytes)
			return false;
		FBoundedReader reader = BodyReader(chunk);
		FDlsWaveFormat format;
		reader.ReadU16(format.FormatTag);
		reader.ReadU16(format.Channels);
		reader.ReadU32(format.SamplesPerSec);
		reader.ReadU32(format.AvgBytesPerSec);
		reader.ReadU16(format.BlockAlign);
		reader.ReadU16(format.BitsPerSample);
		wave.Format = format;
		return true;
	}

	// Serves both waves and regions, which hold the same chunk. The output is set only after the
	// whole chunk has been read, so a failure never leaves half a header behind.
	static bool ReadSampleHeader(const FDlsChunk &chunk, std::optional<FDlsSampleHeader> &out)
	{
		FBoundedReader reader = BodyReader(chunk);
		FDlsSampleHeader header;
		uint32_t count = 0;
		if (chunk.Length < SampleHeaderFixedBytes)
			return false;
		reader.ReadU32(header.HeaderSize);
		reader.ReadU16(header.UnityNote);
		reader.ReadS16(header.FineTune);
		reader.ReadS32(header.Attenuation);
		reader.ReadU32(header.Options);
		reader.ReadU32(count);
		FBoundedReader loops;
		// Loops start at HeaderSize, so a header of 24 bytes has its last four skipped. A count of
		// 0 is valid and leaves Loops empty, which SetLoop treats as no loop.
		if (header.HeaderSize < SampleHeaderFixedBytes || !reader.Seek(header.HeaderSize) || !reader.Table(count, LoopBytes, loops))
			return false;
		header.Loops.resize(count);
		for (FDlsLoop &loop : header.Loops)
		{
			loops.ReadU32(loop.Size);
			loops.ReadU32(loop.Type);
			loops.ReadU32(loop.Start);
			loops.ReadU32(loop.Length);
		}
		out = std::move(header);
		return true;
	}

	// The first "art1" or "art2" of a "lart" or "lar2" list.
	static bool ReadArticulationList(const FDlsChunk &list, std::optional<FDlsArticulation> &out)
	{
		for (const FDlsChunk *child = list.FirstChild; child != nullptr; child = child->Next)
			if (!child->IsList() && (child->Code == CodeArticulation || child->Code == CodeArticulation2))
				return ReadArticulation(*child, out);
		// A list without an articulation chunk is no error and leaves the output unset, so a later
		// list of the same owner can still supply it.
		return true;
	}

	static bool ReadArticulation(const FDlsChunk &chunk, std::optional<FDlsArticulation> &out)
	{
		FBoundedReader reader = BodyReader(chunk);
		FDlsArticulation articulation;
		uint32_t count = 0;
		if (!reader.ReadU32(articulation.HeaderSize) || !reader.ReadU32(count))
			return false;
		FBoundedReader connections;
		// The tests run from left to right: the header must cover its own fields, the table must
		// start inside the chunk, and the count must fit what follows. Only then does the count
		// size the vector.
		if (articulation.HeaderSize < ArticulationFixedBytes || !reader.Seek(articulation.HeaderSize) ||
		    !reader.Table(count, ConnectionBytes, connections))
			return false;
		articulation.Connections.resize(count);
		for (FDlsConnection &connection : articulation.Connections)
		{
			connections.ReadU16(connection.Source);
			connections.ReadU16(connection.Control);
			connections.ReadU16(connection.Destination);
			connections.ReadU16(connection.Transform);
			connections.ReadS32(connection.Scale);
		}
		out = std::move(articulation);
		return true;
	}

	static bool IsArticulationList(const FDlsChunk &chunk)
	{
		return chunk.IsList() && (chunk.ListType == CodeArticulationList || chunk.ListType == CodeArticulationList2);
	}

	bool ReadInstruments(const FDlsChunk &list)
	{
		// Counts only instrument lists, so other chunks between them take no slot. Instruments
		// beyond the number stated in "colh" are ignored.
		size_t next = 0;
		for (const FDlsChunk *child = list.FirstChild; child != nullptr && next < Collection.Instruments.size();
		     child = child->Next)
		{
			if (!child->IsList() || child->ListType != CodeInstrument)
				continue;
			if (!ReadInstrument(*child, Collection.Instruments[next++]))
				return false;
		}
		return true;
	}

	// The "insh" chunk must come before "lrgn", since ReadInstrumentHeader sizes the region array
	// that ReadRegions fills. With the order reversed, the regions would be skipped and then
	// replaced by empty entries.
	bool ReadInstrument(const FDlsChunk &list, FDlsInstrument &instrument)
	{
		for (const FDlsChunk *child = list.FirstChild; child != nullptr; child = child->Next)
		{
			if (!child->IsList() && child->Code == CodeInstrumentHeader && !ReadInstrumentHeader(*child, instrument))
				return false;
			if (child->IsList() && child->ListType == CodeInfo)
				if (const FDlsChunk *name = FindChild(*child, CodeName); name != nullptr && !name->IsList())
					instrument.Name = ChunkText(*name);
			// The first list that yields an articulation is kept. Once it is set, later lists are
			// not even read, so an error in one of them does not refuse the collection.
			if (IsArticulationList(*child) && !instrument.Articulation &&
			    !ReadArticulationList(*child, instrument.Articulation))
				return false;
			if (child->IsList() && child->ListType == CodeRegionList && !ReadRegions(*child, instrument))
				return false;
		}
		return true;
	}

	bool ReadInstrumentHeader(const FDlsChunk &chunk, FDlsInstrument &instrument)
	{
		if (chunk.Length < InstrumentHeaderBytes)
			return false;
		FBoundedReader reader = BodyReader(chunk);
		FDlsInstrumentHeader header;
		reader.ReadU32(header.Regions);
		reader.ReadU32(header.Bank);
		reader.ReadU32(header.Program);
		// Like the instrument count, the region count is held against the size of the whole file,
		// because the region list has not been seen yet.
		if (header.Regions > MaxLists())
			return false;
		instrument.Header = header;
		instrument.Regions.assign(header.Regions, FDlsRegion{});
		return true;
	}

	// Level 1 and level 2 regions share one array and one numbering, in file order. Entries left
	// over when the file has fewer regions than stated keep no link, so BuildSample makes no
	// sample from them.
	static bool ReadRegions(const FDlsChunk &list, FDlsInstrument &instrument)
	{
		size_t next = 0;
		for (const FDlsChunk *child = list.FirstChild; child != nullptr && next < instrument.Regions.size();
		     child = child->Next)
		{
			if (!child->IsList() || (child->ListType != CodeRegion && child->ListType != CodeRegion2))
				continue;
			if (!ReadRegion(*child, instrument.Regions[next++]))
				return false;
		}
		return true;
	}

	// No single part is required. A missing header or sample header gets a default in BuildSample,
	// while a region without a wave link makes no sample.
	static bool ReadRegion(const FDlsChunk &list, FDlsRegion &region)
	{
		for (const FDlsChunk *child = list.FirstChild; child != nullptr; child = child->Next)
		{
			if (IsArticulationList(*child) && !region.Articulation && !ReadArticulationList(*child, region.Articulation))
				return false;
			if (child->IsList())
				continue;
			if (child->Code == CodeRegionHeader && !ReadRegionHeader(*child, region))
				return false;
			if (child->Code == CodeWaveLink && !ReadWaveLink(*child, region))
				return false;
			if (child->Code == CodeSampleHeader && !ReadSampleHeader(*child, region.Sample))
				return false;
		}
		return true;
	}

	static bool ReadRegionHeader(const FDlsChunk &chunk, FDlsRegion &region)
	{
		// Six 16-bit fields make up the 12 bytes tested here.
		if (chunk.Length < RegionHeaderBytes)
			return false;
		FBoundedReader reader = BodyReader(chunk);
		FDlsRegionHeader header;
		reader.ReadU16(header.KeyLow);
		reader.ReadU16(header.KeyHigh);
		reader.ReadU16(header.VelocityLow);
		reader.ReadU16(header.VelocityHigh);
		reader.ReadU16(header.Options);
		reader.ReadU16(header.KeyGroup);
		region.Header = header;
		return true;
	}

	static bool ReadWaveLink(const FDlsChunk &chunk, FDlsRegion &region)
	{
		// Two 16-bit and two 32-bit fields make 12 bytes. PoolIndex is not checked here, because
		// the waves may come later in the file; LinkedWave checks it at use.
		if (chunk.Length < WaveLinkBytes)
			return false;
		FBoundedReader reader = BodyReader(chunk);
		FDlsWaveLink link;
		reader.ReadU16(link.Options);
		reader.ReadU16(link.PhaseGroup);
		reader.ReadU32(link.Channel);
		reader.ReadU32(link.PoolIndex);
		region.Link = link;
		return true;
	}

	// Filled in place, so a failed Read leaves it partly filled; Dls_LoadCollection then discards
	// it whole.
	FDlsCollection &Collection;
};

}  // namespace

// The length test is what allows the list type to be loaded from Data and its four bytes to be
// subtracted from Length without wrapping. A "LIST" of three bytes counts as a plain chunk.
bool FDlsChunk::IsList() const
{
	return (Code == CodeRiff || Code == CodeList) && Length >= DlsListTypeSize;
}

void Dls_ParseChunkList(FDlsChunkTree &tree, FDlsChunk &parent, const uint8_t *bytes, size_t length, int depth)
{
	// Starts at the end of any children already present, so that a further call appends and does
	// not replace them.
	FDlsChunk **tail = &parent.FirstChild;
	while (*tail != nullptr)
		tail = &(*tail)->Next;
	// Never passes length, which keeps the unsigned subtraction in the loop condition from
	// wrapping.
	size_t at = 0;
	// An empty chunk is a whole chunk, so a head alone is enough.
	while (length - at >= DlsChunkHeadSize)
	{
		// When a nested call stops here, the callers' next pass through their own loops meets the
		// same limit, so the whole recursion unwinds.
		if (tree.Chunks.size() >= DlsMaxChunks)
		{
			tree.TooManyChunks = true;
			return;
		}
		// The tree keeps its chunks in a deque because appending to one never moves existing
		// elements. The parent, sibling and tail pointers held across the recursion rely on this.
		FDlsChunk &chunk = tree.Chunks.emplace_back();
		chunk.Code = FBoundedReader::LoadLE32(bytes + at);
		const uint32_t stated = FBoundedReader::LoadLE32(bytes + at + 4);
		at += DlsChunkHeadSize;
		// A chunk that claims 100 bytes with 40 left in its parent becomes a 40-byte chunk and is
		// not refused. Data plus Length therefore never reaches past the parent.
		chunk.Length = uint32_t(std::min<size_t>(stated, length - at));
		chunk.Data = bytes + at;
		*tail = &chunk;
		tail = &chunk.Next;
		at += chunk.Length;
		// Writers pad odd chunks to an even length; the pad byte is no chunk.
		if ((chunk.Length & 1) != 0 && at < length)
			at++;
		if (!chunk.IsList())
			continue;
		chunk.ListType = FBoundedReader::LoadLE32(chunk.Data);
		// The first call has depth 1, so a list found at depth 125 is still opened, while one
		// found at depth 126 gets its list type but no children.
		if (depth < DlsMaxDepth)
			Dls_ParseChunkList(tree, chunk, chunk.Data + DlsListTypeSize, chunk.Length - DlsListTypeSize, depth + 1);
	}
}

// The head is read and judged before any large buffer exists, then exactly the stated length is
// read and nothing behind it.
std::unique_ptr<FDlsChunkTree> Dls_ReadChunkTree(FSynthStream *stream)
{
	if (stream == nullptr)
		return nullptr;
	uint8_t head[DlsChunkHeadSize];
	if (Synth_ReadStream(stream, head, 1, sizeof(head)) != sizeof(head))
		return nullptr;
	const uint32_t code = FBoundedReader::LoadLE32(head);
	const uint32_t length = FBoundedReader::LoadLE32(head + 4);
	// The minimum length guarantees the four bytes of the list type, which are loaded and
	// subtracted below without a further test.
	if (code != CodeRiff || length < DlsListTypeSize || length > DlsMaxFileBytes)
		return nullptr;
	auto tree = std::make_unique<FDlsChunkTree>();
	if (!ReadAll(stream, tree->Bytes, length))
		return nullptr;
	// The root must be the first chunk added, as Root() returns the front of the deque.
	FDlsChunk &root = tree->Chunks.emplace_back();
	root.Code = code;
	root.Length = length;
	// Every chunk's Data is derived from this pointer, so Bytes must not be resized once parsing
	// begins.
	root.Data = tree->Bytes.data();
	root.ListType = FBoundedReader::LoadLE32(root.Data);
	Dls_ParseChunkList(*tree, root, root.Data + DlsListTypeSize, length - DlsListTypeSize);
	// The parser returns nothing and only raises this flag, so an incomplete tree has to be caught
	// here.
	if (tree->TooManyChunks)
		return nullptr;
	return tree;
}

// The collection takes the tree before its parts are read, because names and wave data point into
// the tree's bytes and must share its lifetime. A null stream also ends as null, through
// Dls_ReadChunkTree.
std::unique_ptr<FDlsCollection> Dls_LoadCollection(FSynthStream *stream)
{
	auto collection = std::make_unique<FDlsCollection>();
	collection->Tree = Dls_ReadChunkTree(stream);
	if (collection->Tree == nullptr)
		return nullptr;
	if (!FCollectionReader(*collection).Read())
		return nullptr;
	return collection;
}
