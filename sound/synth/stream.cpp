/*
 * Puts files, memory blocks and caller-supplied readers behind one pair of read and close
 * functions with a context pointer. The file and memory openers allocate a context and pass it to
 * the callback opener, and from then on reading and skipping go through the stored function.
 * Closing runs the close function, which frees the context and, if asked, the source, before the
 * stream itself is deleted.
 */
#include "sound/synth/stream.h"

#include <cstdint>
#include <algorithm>
#include <cstring>
#include <new>

#include "sound/synth/config.h"

namespace
{

struct FFileContext
{
	FILE *File = nullptr;
	bool CloseWithStream = false;
};

struct FMemoryContext
{
	const uint8_t *Block = nullptr;
	size_t Pos = 0;
	size_t End = 0;
	bool FreeWithStream = false;
};

size_t ReadFile(void *context, void *destination, size_t size, size_t count)
{
	return fread(destination, size, count, static_cast<FFileContext *>(context)->File);
}

void CloseFile(void *context)
{
	auto *file = static_cast<FFileContext *>(context);
	if (file->CloseWithStream)
		fclose(file->File);
	delete file;
}

// Whole items only, as fread gives them.
size_t ReadMemory(void *context, void *destination, size_t size, size_t count)
{
	auto *memory = static_cast<FMemoryContext *>(context);
	// Guards the division below against a zero item size.
	if (size == 0)
		return 0;
	// Dividing the bytes left, instead of multiplying size by count, cannot overflow. With 10
	// bytes left, size 4 and count 5, this gives 2 items; 8 bytes are copied and 2 remain unread.
	const size_t items = std::min(count, (memory->End - memory->Pos) / size);
	if (items == 0)
		return 0;
	memcpy(destination, memory->Block + memory->Pos, items * size);
	memory->Pos += items * size;
	return items;
}

void CloseMemory(void *context)
{
	auto *memory = static_cast<FMemoryContext *>(context);
	if (memory->FreeWithStream)
		delete[] memory->Block;
	delete memory;
}

}  // namespace

FSynthStream *Synth_OpenCallbackStream(FSynthReadFunc read, FSynthCloseFunc close, void *context)
{
	if (read == nullptr)
		return nullptr;
	auto *stream = new (std::nothrow) FSynthStream;
	if (stream == nullptr)
		return nullptr;
	stream->Read = read;
	stream->Close = close;
	stream->Context = context;
	return stream;
}

FSynthStream *Synth_WrapFileStream(FILE *file, bool closeWithStream)
{
	if (file == nullptr)
		return nullptr;
	auto *context = new (std::nothrow) FFileContext{file, closeWithStream};
	if (context == nullptr)
		return nullptr;
	FSynthStream *stream = Synth_OpenCallbackStream(ReadFile, CloseFile, context);
	// Only the context is freed on failure; the file stays open and still belongs to the caller,
	// whatever closeWithStream says.
	if (stream == nullptr)
		delete context;
	return stream;
}

FSynthStream *Synth_OpenFileStream(const char *name)
{
	FILE *file = Synth_OpenFile(name);
	if (file == nullptr)
		return nullptr;
	FSynthStream *stream = Synth_WrapFileStream(file, true);
	if (stream == nullptr)
		fclose(file);
	return stream;
}

FSynthStream *Synth_OpenMemoryStream(const void *block, size_t size, bool freeWithStream)
{
	if (block == nullptr)
		return nullptr;
	auto *context = new (std::nothrow) FMemoryContext{static_cast<const uint8_t *>(block), 0, size, freeWithStream};
	if (context == nullptr)
		return nullptr;
	// Ownership of the block passes only on success: after a null return the caller still holds
	// it, even with freeWithStream set.
	FSynthStream *stream = Synth_OpenCallbackStream(ReadMemory, CloseMemory, context);
	if (stream == nullptr)
		delete context;
	return stream;
}

size_t Synth_ReadStream(FSynthStream *stream, void *destination, size_t size, size_t count)
{
	if (stream == nullptr || destination == nullptr)
		return 0;
	return stream->Read(stream->Context, destination, size, count);
}

size_t Synth_SkipStream(FSynthStream *stream, size_t bytes)
{
	uint8_t piece[SynthSkipPiece];
	size_t skipped = 0;
	while (skipped < bytes)
	{
		// Skipping 2500 bytes asks for 1024, 1024 and then 452. A short read ends the loop, so a
		// null stream yields 0.
		const size_t want = std::min(bytes - skipped, sizeof(piece));
		const size_t got = Synth_ReadStream(stream, piece, 1, want);
		skipped += got;
		if (got < want)
			break;
	}
	return skipped;
}

void Synth_CloseStream(FSynthStream *stream)
{
	if (stream == nullptr)
		return;
	if (stream->Close != nullptr)
		stream->Close(stream->Context);
	delete stream;
}
