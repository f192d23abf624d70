// Zip packages for tests.
#include "tests/support/zipwriter.h"

#include <zlib.h>

#include <stdexcept>

#include "tests/support/bytewriter.h"

// Packs members into a zip archive held in memory. Build walks the members once, growing the local
// part and the central directory side by side, and then joins them with the end record. Replaced
// fields change only the numbers written, not where the bytes go.
std::string RawDeflate(const std::string &data)
{
	z_stream stream = {};
	// Negative window bits make zlib leave out its header and checksum.
	if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
		throw std::runtime_error("deflateInit2 failed");
	// The bound is asked for after the init because it depends on the stream's settings; with that
	// much room one Z_FINISH call can complete.
	std::string out(deflateBound(&stream, uLong(data.size())), '\0');
	stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.data()));
	stream.avail_in = uInt(data.size());
	stream.next_out = reinterpret_cast<Bytef *>(out.data());
	stream.avail_out = uInt(out.size());
	const int result = deflate(&stream, Z_FINISH);
	out.resize(stream.total_out);
	// The stream is released before the result is checked, so the throw below leaks nothing.
	deflateEnd(&stream);
	if (result != Z_STREAM_END)
		throw std::runtime_error("deflate did not finish");
	return out;
}

FZipWriter::FMember &FZipWriter::Add(const std::string &name, const std::string &data, uint16_t method)
{
	FMember member;
	member.Name = name;
	member.Data = data;
	member.Method = method;
	Members.push_back(member);
	// Callers change the member through this reference, after the local copy has been stored.
	return Members.back();
}

std::string FZipWriter::Build() const
{
	std::string out;
	std::string directory;
	for (const FMember &member : Members)
	{
		const std::string packed = member.Method == Deflated ? RawDeflate(member.Data) : member.Data;
		// The checksum covers the uncompressed data, whatever the method.
		const uint32_t crc = uint32_t(crc32(0, reinterpret_cast<const Bytef *>(member.Data.data()), uInt(member.Data.size())));
		const uint32_t packedSize = member.PackedSize.value_or(uint32_t(packed.size()));
		const uint32_t size = member.Size.value_or(uint32_t(member.Data.size()));
		// Taken before anything of this member is appended, so it is where its local header
		// starts.
		const uint32_t localHeader = uint32_t(out.size());

		// The fields both headers share, from "version needed" on.
		std::string common;
		AppendLE16(common, 20);
		AppendLE16(common, member.Flags);
		AppendLE16(common, member.Method);
		AppendLE16(common, 0);       // time
		AppendLE16(common, 0x21);    // date: 1980-01-01
		AppendLE32(common, crc);
		AppendLE32(common, packedSize);
		AppendLE32(common, size);
		AppendLE16(common, uint16_t(member.Name.size()));

		out += "PK\x03\x04";
		out += common;
		AppendLE16(out, uint16_t(member.LocalExtra.size()));
		out += member.Name + member.LocalExtra + packed;

		directory += "PK\x01\x02";
		AppendLE16(directory, 20);  // version made by
		directory += common;
		AppendLE16(directory, uint16_t(member.CentralExtra.size()));
		AppendLE16(directory, uint16_t(member.Comment.size()));
		AppendLE16(directory, 0);  // disk
		AppendLE16(directory, 0);  // internal attributes
		AppendLE32(directory, 0);  // external attributes
		AppendLE32(directory, member.LocalHeader.value_or(localHeader));
		directory += member.Name + member.CentralExtra + member.Comment;
	}

	// Measured before the directory is appended; later it would point past it.
	const uint32_t directoryOffset = uint32_t(out.size());
	out += directory;
	out += "PK\x05\x06";
	AppendLE16(out, ThisDisk);
	AppendLE16(out, DirectoryDisk);
	AppendLE16(out, EntriesHere.value_or(uint16_t(Members.size())));
	AppendLE16(out, TotalEntries.value_or(uint16_t(Members.size())));
	AppendLE32(out, DirectorySize.value_or(uint32_t(directory.size())));
	AppendLE32(out, DirectoryOffset.value_or(directoryOffset));
	AppendLE16(out, uint16_t(Comment.size()));
	return out + Comment;
}
