// General file services: the writer that every saved file (ini, demos,
// screenshots, savegames) goes through, reading and writing a whole file, and
// response files on the command line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "core/refstring.h"

// Writes a file under a temporary name in the same directory and only then
// puts it in place, so a failed write never destroys the file it was meant to
// replace. A path that is a symbolic link writes the link's target (beside
// it, renamed over it), so the link stays; the replaced file's mode is kept.
// Where the directory takes no new file but the file itself may be written,
// the whole text is gathered in memory and written over the file at commit.
// Destroying an uncommitted writer removes the temporary file. A file the
// user made read-only is kept: File() is null with EACCES.
class FSafeFileWriter
{
public:
	// Creates the temporary file; File() is null (errno set) when that failed.
	explicit FSafeFileWriter(const char *path);
	~FSafeFileWriter();

	FSafeFileWriter(const FSafeFileWriter &) = delete;
	FSafeFileWriter &operator=(const FSafeFileWriter &) = delete;

	FILE *File() const { return Stream; }

	// Flushes, syncs and closes the file, checking every step, then renames it
	// over the path. False, with errno of the failure, when anything went
	// wrong; the temporary file is gone then and the old file is as it was.
	bool Commit();
	// The same, but verify (when given) reads the closed temporary file back
	// first; false from it keeps the old file.
	using FVerifyWritten = bool (*)(const char *tempPath, void *context);
	bool Commit(FVerifyWritten verify, void *context);
	// The same, but the file only takes a name that is still free: an
	// existing file of that name is never replaced (EEXIST). Needs no hard
	// links.
	bool CommitNew();
	// Drops the temporary file.
	void Abort();

	// Test seam: the next commit fails as a failed write would (EIO), so
	// tests can show that a full disk keeps the old file.
	static void FailNextCommit();
	// Test seam: link() fails as on a file system without hard links (EPERM)
	// until called with false.
	static void FailLinks(bool fail);
	// Test seam: the directory takes no new file (EACCES) until called with
	// false, as for a user who may write the file but not its directory.
	static void FailTempFiles(bool fail);

	// The file the writer replaces: the path with its symbolic links followed.
	const char *FinalPath() const { return Path.GetChars(); }

private:
	void OpenInMemory();
	void DropInPlace();
	bool Finish(bool replace, FVerifyWritten verify = nullptr, void *context = nullptr);
	bool FinishInPlace(bool replace);
	bool MoveIntoPlace();
	bool MoveIntoFreeName();

	FRefString Path;
	FRefString TempPath;
	FILE *Stream = nullptr;
	// Writing in place: the file, and the memory the text is gathered in.
	int InPlaceFd = -1;
	char *MemoryBytes = nullptr;
	size_t MemoryLength = 0;
};

// Makes a write past the file-size limit fail with EFBIG instead of ending
// the program; the writer calls it, and so does the program's start.
void M_IgnoreFileSizeSignal();

// Reads the whole file into a new block (free() it); returns its length. A
// file that cannot be opened or read whole, or whose size does not fit the
// length, raises "Couldn't read file %s".
int M_ReadWholeFile(const char *path, uint8_t **buffer);

// Writes the bytes as the whole file (mode 0666 less the umask); true when
// every byte is in place. On failure the old file stays as it was.
bool M_WriteWholeFile(const char *path, const void *buffer, size_t length);

// Replaces the first "@file" argument that names a readable file with the
// arguments that file holds, and prints the resulting list.
void M_ExpandResponseFiles();

// Splits a response file's text into arguments and appends them to the list:
// blanks and control characters separate; a double-quoted argument runs to
// the next unescaped quote, \" standing for a quote.
class DArgs;
void M_SplitResponseText(const char *text, size_t length, DArgs &out);
