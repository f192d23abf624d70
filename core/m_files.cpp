// General file services: the safe writer behind every saved file, whole-file
// reads and writes, and response files.
//
// Saved files are written beside their final name and moved into place only
// after every byte is out and the file closed cleanly, so a full disk or a
// failing card leaves the previous file whole.
#include "core/m_files.h"

#include <cerrno>
#include <climits>
#include <csignal>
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
bool FailNextSafeCommit = false;
bool FailSafeLinks = false;
bool FailSafeTempFiles = false;

// Symbolic links followed before the loop is taken for a cycle (the kernel's
// own limit).
constexpr int MaxLinksFollowed = 40;

// The file a path ends at: symbolic links on the last component are followed
// (a relative link from the directory of the link), so that a saved file
// replaces the link's target and the link stays a link. A path that ends at
// nothing is itself the file to create.
FRefString ResolveFinalPath(const char *path)
{
	FRefString current(path);
	for (int i = 0; i < MaxLinksFollowed; ++i)
	{
		struct stat info;
		if (lstat(current.GetChars(), &info) != 0 || !S_ISLNK(info.st_mode))
			return current;
		char target[PATH_MAX];
		const ssize_t length = readlink(current.GetChars(), target, sizeof(target) - 1);
		if (length <= 0)
			return current;
		target[length] = '\0';
		if (target[0] == '/')
		{
			current = target;
			continue;
		}
		const int slash = current.LastIndexOf('/');
		FRefString next;
		if (slash >= 0)
			next.AppendChars(current.GetChars(), size_t(slash + 1));
		next += target;
		current = next;
	}
	return current;
}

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

// A file that exists and that its permission bits keep this user from
// writing. The owner's bit counts even for the superuser, whom the
// permissions would not stop: the user made the file read-only on purpose.
bool IsReadOnlyFile(const char *path)
{
	struct stat info;
	if (stat(path, &info) != 0 || !S_ISREG(info.st_mode))
		return false;
	return (info.st_mode & S_IWUSR) == 0 || (access(path, W_OK) != 0 && errno == EACCES);
}

// The replaced file's owner goes to its replacement where the user may give
// it (a user may keep a file's group); a refusal keeps the user's own.
void KeepOwner(int fd, const char *path)
{
	struct stat info;
	if (stat(path, &info) != 0 || !S_ISREG(info.st_mode))
		return;
	[[maybe_unused]] const int ignored = fchown(fd, info.st_uid, info.st_gid);
}

bool WriteAll(int fd, const char *bytes, size_t length)
{
	size_t done = 0;
	while (done < length)
	{
		const ssize_t wrote = write(fd, bytes + done, length - done);
		if (wrote < 0 && errno == EINTR)
			continue;
		if (wrote <= 0)
		{
			if (wrote == 0)
				errno = EIO;
			return false;
		}
		done += size_t(wrote);
	}
	return true;
}

int LinkUnlessFailing(const char *from, const char *to)
{
	if (FailSafeLinks)
	{
		errno = EPERM;
		return -1;
	}
	return link(from, to);
}

// Errors of link() that say the file system has no hard links (FAT, some
// network shares) rather than that the name is taken.
bool LinksUnsupported(int error)
{
	return error == EPERM || error == EOPNOTSUPP || error == ENOSYS || error == EMLINK;
}
}  // namespace

void M_IgnoreFileSizeSignal()
{
	// A file-size limit (ulimit -f) would otherwise end the program in the
	// middle of a write, silently and with the temporary file left behind;
	// ignored, the write fails with EFBIG like a full card, and is reported.
	static const bool ignored = signal(SIGXFSZ, SIG_IGN) != SIG_ERR;
	(void)ignored;
}

FSafeFileWriter::FSafeFileWriter(const char *path) : Path(ResolveFinalPath(path))
{
	M_IgnoreFileSizeSignal();
	if (IsReadOnlyFile(Path.GetChars()))
	{
		// The user made the file read-only: replacing it through a rename
		// would override that choice.
		C_Print("%s is read-only; it is kept as it is.\n", Path.GetChars());
		errno = EACCES;
		return;
	}
	TempPath.Printf("%s.XXXXXX", Path.GetChars());
	char *pattern = TempPath.PinBuffer();
	int fd = -1;
	if (FailSafeTempFiles)
		errno = EACCES;
	else
		fd = mkstemp(pattern);
	TempPath.UnpinBuffer();
	if (fd < 0)
	{
		OpenInMemory();
		return;
	}
	KeepOwner(fd, Path.GetChars());
	if (fchmod(fd, NewFileMode(Path.GetChars())) != 0 || (Stream = fdopen(fd, "wb")) == nullptr)
	{
		const int error = errno;
		close(fd);
		unlink(TempPath.GetChars());
		errno = error;
	}
}

// A directory that takes no new file (the user may write the file but not
// its directory) leaves writing the file where it is. The whole text goes to
// memory first, so the file is only touched once everything to put in it
// was produced.
void FSafeFileWriter::OpenInMemory()
{
	const int error = errno;
	if (error != EACCES && error != EPERM && error != EROFS)
		return;
	const int fd = open(Path.GetChars(), O_WRONLY);
	if (fd < 0)
	{
		errno = error;
		return;
	}
	Stream = open_memstream(&MemoryBytes, &MemoryLength);
	if (Stream == nullptr)
	{
		close(fd);
		errno = error;
		return;
	}
	InPlaceFd = fd;
	TempPath = "";
}

FSafeFileWriter::~FSafeFileWriter()
{
	Abort();
}

void FSafeFileWriter::Abort()
{
	const int error = errno;
	if (Stream != nullptr)
	{
		fclose(Stream);
		Stream = nullptr;
		if (InPlaceFd < 0)
			unlink(TempPath.GetChars());
	}
	DropInPlace();
	errno = error;
}

void FSafeFileWriter::DropInPlace()
{
	if (InPlaceFd >= 0)
		close(InPlaceFd);
	InPlaceFd = -1;
	free(MemoryBytes);
	MemoryBytes = nullptr;
	MemoryLength = 0;
}

void FSafeFileWriter::FailNextCommit()
{
	FailNextSafeCommit = true;
}

void FSafeFileWriter::FailLinks(bool fail)
{
	FailSafeLinks = fail;
}

void FSafeFileWriter::FailTempFiles(bool fail)
{
	FailSafeTempFiles = fail;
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

// The memory holds the whole file: write it over the old one, then cut the
// old one's tail. A failure here may leave the file damaged, and says so.
bool FSafeFileWriter::FinishInPlace(bool replace)
{
	if (!replace)
	{
		DropInPlace();
		errno = EEXIST;
		return false;
	}
	bool written = lseek(InPlaceFd, 0, SEEK_SET) == 0 && WriteAll(InPlaceFd, MemoryBytes, MemoryLength) &&
	               ftruncate(InPlaceFd, off_t(MemoryLength)) == 0 && fsync(InPlaceFd) == 0;
	int error = errno;
	if (close(InPlaceFd) != 0 && written)
	{
		written = false;
		error = errno;
	}
	InPlaceFd = -1;
	DropInPlace();
	errno = error;
	return written;
}

bool FSafeFileWriter::Finish(bool replace, FVerifyWritten verify, void *context)
{
	if (Stream == nullptr)
		return false;
	FILE *stream = Stream;
	Stream = nullptr;
	// The data must be on the card before the rename makes it the file: a
	// power cut after the rename would otherwise leave an empty file.
	const bool inMemory = InPlaceFd >= 0;
	bool flushed = fflush(stream) == 0 && ferror(stream) == 0 && (inMemory || fsync(fileno(stream)) == 0);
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
		if (inMemory)
			DropInPlace();
		else
			unlink(TempPath.GetChars());
		errno = error;
		return false;
	}
	// Verifying reads a file back; the bytes in memory are what was produced.
	if (inMemory)
		return FinishInPlace(replace);
	if (verify != nullptr && !verify(TempPath.GetChars(), context))
	{
		error = errno;
		unlink(TempPath.GetChars());
		errno = error;
		return false;
	}
	if (replace)
		return MoveIntoPlace();
	return MoveIntoFreeName();
}

bool FSafeFileWriter::MoveIntoPlace()
{
	if (rename(TempPath.GetChars(), Path.GetChars()) == 0)
		return true;
	const int error = errno;
	unlink(TempPath.GetChars());
	errno = error;
	return false;
}

// link() refuses a name that is taken, where rename() would replace it. A
// file system without hard links (the handheld's FAT card) reserves the
// name by creating it exclusively instead, and the finished file is renamed
// over that reservation.
bool FSafeFileWriter::MoveIntoFreeName()
{
	if (LinkUnlessFailing(TempPath.GetChars(), Path.GetChars()) == 0)
	{
		unlink(TempPath.GetChars());
		return true;
	}
	int error = errno;
	if (!LinksUnsupported(error))
	{
		unlink(TempPath.GetChars());
		errno = error;
		return false;
	}
	const int reserved = open(Path.GetChars(), O_WRONLY | O_CREAT | O_EXCL, 0600);
	if (reserved < 0)
	{
		error = errno;
		unlink(TempPath.GetChars());
		errno = error;
		return false;
	}
	close(reserved);
	if (rename(TempPath.GetChars(), Path.GetChars()) == 0)
		return true;
	error = errno;
	unlink(Path.GetChars());
	unlink(TempPath.GetChars());
	errno = error;
	return false;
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
