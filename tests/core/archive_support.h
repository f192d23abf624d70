// Archives over bytes for the archive tests: one that collects what it writes
// in memory, and one that reads a given byte vector the way a savegame chunk
// is read, straight from a stream.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "core/dthinker.h"
#include "core/farchive.h"
#include "core/fcompressedfile.h"
#include "tests/core/error_support.h"
#include "tests/core/objectmodel_support.h"
#include "tests/support/fileholders.h"

using FBytes = std::vector<uint8_t>;

class FArchiveWriter
{
public:
	FArchiveWriter()
	{
		RegisterClassesOnce();
		File.Open(nullptr, FFile::EWriting);
		Arc = std::make_unique<FArchive>(File);
	}

	FArchive &operator*() { return *Arc; }
	FArchive *operator->() { return Arc.get(); }
	FBytes Bytes() const { return FBytes(File.GetBuffer(), File.GetBuffer() + File.GetLength()); }

private:
	FCompressedMemFile File;
	std::unique_ptr<FArchive> Arc;
};

class FArchiveReader
{
public:
	explicit FArchiveReader(const FBytes &bytes) : Stream(tmpfile())
	{
		RegisterClassesOnce();
		if (!bytes.empty())
			fwrite(bytes.data(), 1, bytes.size(), Stream.get());
		fwrite("\0\0\0\0", 1, 4, Stream.get());  // the chunk's CRC, which is not checked here
		rewind(Stream.get());
		Arc = std::make_unique<FPNGChunkArchive>(Stream.get(), MakeChunkId('t', 'E', 's', 't'),
			uint32_t(bytes.size()));
	}

	FArchive &operator*() { return *Arc; }
	FArchive *operator->() { return Arc.get(); }

private:
	// The archive reads the stream, so it is declared after it and goes first.
	FFilePtr Stream;
	std::unique_ptr<FPNGChunkArchive> Arc;
};

// A string's archive form: its count (length + 1, below 128 here) and text.
inline FBytes ArchivedString(const char *text)
{
	FBytes bytes{uint8_t(strlen(text) + 1)};
	bytes.insert(bytes.end(), text, text + strlen(text));
	return bytes;
}

inline FBytes Concat(std::initializer_list<FBytes> parts)
{
	FBytes all;
	for (const FBytes &part : parts)
		all.insert(all.end(), part.begin(), part.end());
	return all;
}

// A thinker archived on its own; read back (the caller destroys it); and the
// message reading it back raises ("(nothing raised)" when none; the objects
// read are destroyed either way).
inline FBytes WriteThinker(DThinker *thinker)
{
	FArchiveWriter writer;
	DObject *object = thinker;
	writer->ArchiveObjectRef(object, &DThinker::StaticClass);
	return writer.Bytes();
}

inline DThinker *ReadThinker(const FBytes &bytes)
{
	FArchiveReader reader(bytes);
	DObject *object = nullptr;
	reader->ArchiveObjectRef(object, &DThinker::StaticClass);
	return static_cast<DThinker *>(object);
}

inline std::string ThinkerRefusal(const FBytes &bytes)
{
	FArchiveReader reader(bytes);
	const std::string message = RaisedMessage([&] {
		DObject *object = nullptr;
		reader->ArchiveObjectRef(object, &DThinker::StaticClass);
	});
	reader->DestroyObjectsRead();
	return message;
}
