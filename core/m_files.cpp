// General file services: the safe writer behind every saved file, whole-file
// reads and writes, and response files.
//
// Saved files are written beside their final name and moved into place only
// after every byte is out and the file closed cleanly, so a full disk or a
// failing card leaves the previous file whole.
#include "core/m_files.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/m_alloc.h"
#include "core/m_argv.h"
#include "core/m_error.h"
#include "core/m_print.h"

namespace
{
// The mode a plain fopen() would have given a new file, or the mode of the
// file being replaced.
mode_t NewFileMode(const char *path)
{
	struct stat info;
	if (stat(path, &info) == 0 && S_ISREG(info.st_mode))
		return info.st_mode & 07777;
	const mode_t mask = umask(0);
	umask(mask);
	return 0666 & ~mask;
}
}  // namespace

FSafeFileWriter::FSafeFileWriter(const char *path) : Path(path)
{
	TempPath.Printf("%s.XXXXXX", path);
	char *pattern = TempPath.PinBuffer();
	const int fd = mkstemp(pattern);
	TempPath.UnpinBuffer();
	if (fd < 0)
		return;
	if (fchmod(fd, NewFileMode(path)) != 0 || (Stream = fdopen(fd, "wb")) == nullptr)
	{
		const int error = errno;
		close(fd);
		unlink(TempPath.GetChars());
		errno = error;
	}
}

FSafeFileWriter::~FSafeFileWriter()
{
	Abort();
}

void FSafeFileWriter::Abort()
{
	if (Stream == nullptr)
		return;
	const int error = errno;
	fclose(Stream);
	Stream = nullptr;
	unlink(TempPath.GetChars());
	errno = error;
}

namespace
{
bool FailNextSafeCommit = false;
}

void FSafeFileWriter::FailNextCommit()
{
	FailNextSafeCommit = true;
}

bool FSafeFileWriter::Commit()
{
	return Finish(true);
}

bool FSafeFileWriter::Commit(FVerifyWritten verify, void *context)
{
	return Finish(true, verify, context);
}

bool FSafeFileWriter::CommitNew()
{
	return Finish(false);
}

bool FSafeFileWriter::Finish(bool replace, FVerifyWritten verify, void *context)
{
	if (Stream == nullptr)
		return false;
	FILE *stream = Stream;
	Stream = nullptr;
	// The data must be on the card before the rename makes it the file: a
	// power cut after the rename would otherwise leave an empty file.
	bool flushed = fflush(stream) == 0 && ferror(stream) == 0 && fsync(fileno(stream)) == 0;
	if (FailNextSafeCommit)
	{
		FailNextSafeCommit = false;
		flushed = false;
		errno = EIO;
	}
	int error = errno;
	const bool closed = fclose(stream) == 0;
	if (flushed && !closed)
		error = errno;
	if (!flushed || !closed)
	{
		unlink(TempPath.GetChars());
		errno = error;
		return false;
	}
	if (verify != nullptr && !verify(TempPath.GetChars(), context))
	{
		error = errno;
		unlink(TempPath.GetChars());
		errno = error;
		return false;
	}
	if (replace)
	{
		if (rename(TempPath.GetChars(), Path.GetChars()) == 0)
			return true;
		error = errno;
		unlink(TempPath.GetChars());
		errno = error;
		return false;
	}
	// link() refuses a name that is taken, where rename() would replace it.
	const bool linked = link(TempPath.GetChars(), Path.GetChars()) == 0;
	error = errno;
	unlink(TempPath.GetChars());
	errno = error;
	return linked;
}

int M_ReadWholeFile(const char *path, uint8_t **buffer)
{
	const int fd = open(path, O_RDONLY);
	if (fd < 0)
		I_RaiseError("Couldn't read file %s", path);
	struct stat info;
	if (fstat(fd, &info) != 0 || info.st_size < 0 || uint64_t(info.st_size) > uint64_t(INT_MAX))
	{
		close(fd);
		I_RaiseError("Couldn't read file %s", path);
	}
	const size_t length = size_t(info.st_size);
	uint8_t *block = static_cast<uint8_t *>(M_AllocChecked(length));
	size_t done = 0;
	while (done < length)
	{
		const ssize_t got = read(fd, block + done, length - done);
		if (got < 0 && errno == EINTR)
			continue;
		if (got <= 0)
			break;
		done += size_t(got);
	}
	close(fd);
	if (done < length)
	{
		free(block);
		I_RaiseError("Couldn't read file %s", path);
	}
	*buffer = block;
	return int(length);
}

bool M_WriteWholeFile(const char *path, const void *buffer, size_t length)
{
	FSafeFileWriter writer(path);
	if (writer.File() == nullptr)
		return false;
	if (length > 0 && fwrite(buffer, 1, length, writer.File()) != length)
	{
		writer.Abort();
		return false;
	}
	return writer.Commit();
}

void M_SplitResponseText(const char *text, size_t length, DArgs &out)
{
	const char *end = text + length;
	const char *p = text;
	FRefString argument;
	for (;;)
	{
		while (p < end && static_cast<unsigned char>(*p) >= 1 && static_cast<unsigned char>(*p) <= ' ')
			++p;
		if (p >= end)
			return;
		argument = "";
		if (*p == '"')
		{
			for (++p; p < end && *p != '"'; ++p)
			{
				if (*p == '\\' && p + 1 < end && p[1] == '"')
					++p;
				argument += *p;
			}
			if (p < end)
				++p;  // the closing quote
		}
		else
		{
			const char *start = p;
			while (p < end && *p != '"' && !(static_cast<unsigned char>(*p) >= 1 && static_cast<unsigned char>(*p) <= ' '))
				++p;
			argument.AppendChars(start, size_t(p - start));
		}
		out.PushArg(argument.GetChars());
	}
}

void M_ExpandResponseFiles()
{
	int at = 0;
	for (int i = 1; i < ProgramArgs.ArgCount(); ++i)
	{
		const char *arg = ProgramArgs.ArgAt(i);
		if (arg[0] != '@')
			continue;
		FILE *file = fopen(arg + 1, "rb");
		if (file == nullptr)
		{
			C_Print("No such response file (%s)!", arg + 1);
			continue;
		}
		fclose(file);
		at = i;
		break;
	}
	if (at == 0)
		return;

	const FRefString name = ProgramArgs.ArgAt(at) + 1;
	C_Print("Found response file %s!\n", name.GetChars());
	uint8_t *contents = nullptr;
	const int length = M_ReadWholeFile(name.GetChars(), &contents);

	DArgs expanded;
	for (int i = 0; i < at; ++i)
		expanded.PushArg(ProgramArgs.ArgAt(i));
	M_SplitResponseText(reinterpret_cast<const char *>(contents), size_t(length), expanded);
	free(contents);
	for (int i = at + 1; i < ProgramArgs.ArgCount(); ++i)
		expanded.PushArg(ProgramArgs.ArgAt(i));
	ProgramArgs.Assign(expanded);

	C_Print("%d command-line args:\n", ProgramArgs.ArgCount());
	for (int i = 1; i < ProgramArgs.ArgCount(); ++i)
		C_Print("%s\n", ProgramArgs.ArgAt(i));
}
