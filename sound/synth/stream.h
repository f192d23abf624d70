// The synthesizer's input streams: a song is read through one of these
// whatever holds its bytes (a named file, an open C stream, a memory block or
// a reader of the caller's), so the readers never care where bytes live.
#pragma once

#include <cstddef>
#include <cstdio>

// Items read (of size bytes each, up to count) into destination.
using FSynthReadFunc = size_t (*)(void *context, void *destination, size_t size, size_t count);
using FSynthCloseFunc = void (*)(void *context);

struct FSynthStream
{
	FSynthReadFunc Read = nullptr;
	FSynthCloseFunc Close = nullptr;
	void *Context = nullptr;
};

// Skipping reads and drops bytes in pieces of this size.
constexpr size_t SynthSkipPiece = 1024;

// The file found through the search path (see Synth_OpenFile), or null.
FSynthStream *Synth_OpenFileStream(const char *name);
// A stream over size bytes at block; with freeWithStream the stream frees the
// block (delete[] of uint8_t) when it is closed. Null when it cannot be made.
FSynthStream *Synth_OpenMemoryStream(const void *block, size_t size, bool freeWithStream);
// A stream over an open C stream, closed with the stream when closeWithStream.
FSynthStream *Synth_WrapFileStream(FILE *file, bool closeWithStream);
// A stream over the caller's reader; close may be null.
FSynthStream *Synth_OpenCallbackStream(FSynthReadFunc read, FSynthCloseFunc close, void *context);

size_t Synth_ReadStream(FSynthStream *stream, void *destination, size_t size, size_t count);
// Bytes actually skipped (fewer at the end of the stream).
size_t Synth_SkipStream(FSynthStream *stream, size_t bytes);
// Runs the stream's close function and frees it; null is allowed.
void Synth_CloseStream(FSynthStream *stream);
