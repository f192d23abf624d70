// The safe file writer: what it replaces (a symbolic link's target, the old
// file's mode), how it commits a new file without hard links, how it writes a
// file whose directory takes no new file, and what it refuses or fails
// cleanly (a read-only file, a file-size limit).
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "core/m_files.h"
#include "tests/support/capture.h"
#include "tests/support/tempdir.h"

namespace
{
size_t EntriesIn(const std::string &dir)
{
	size_t count = 0;
	DIR *listing = opendir(dir.c_str());
	if (listing == nullptr)
		return 0;
	while (const dirent *entry = readdir(listing))
		count += std::string(entry->d_name) != "." && std::string(entry->d_name) != "..";
	closedir(listing);
	return count;
}

bool WriteText(const std::string &path, const std::string &text, bool fresh = false)
{
	FSafeFileWriter writer(path.c_str());
	if (writer.File() == nullptr)
		return false;
	fwrite(text.data(), 1, text.size(), writer.File());
	return fresh ? writer.CommitNew() : writer.Commit();
}

mode_t ModeOf(const std::string &path)
{
	struct stat info;
	return stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

bool IsLink(const std::string &path)
{
	struct stat info;
	return lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

// Each seam is cleared however the test ends.
struct FSeamsCleared
{
	~FSeamsCleared()
	{
		FSafeFileWriter::FailLinks(false);
		FSafeFileWriter::FailTempFiles(false);
	}
};
}  // namespace

// A saved ini reached through a link: the link stays a link and its target
// (absolute, relative, or through a second link) gets the new text.
TEST(SafeFileWriter, ASymbolicLinkKeepsPointingAtTheWrittenFile)
{
	FTempDir dir;
	const std::string real = dir.Write("real/q.ini", "old\n");
	chmod(real.c_str(), 0640);
	const struct
	{
		const char *Link;
		std::string Target;
	} cases[] = {
		{"absolute.ini", real},
		{"relative.ini", "real/q.ini"},
		{"twice.ini", "relative.ini"},
	};
	for (const auto &c : cases)
	{
		const std::string link = dir.File(c.Link);
		ASSERT_EQ(symlink(c.Target.c_str(), link.c_str()), 0);
		ASSERT_TRUE(WriteText(link, std::string("via ") + c.Link)) << c.Link;
		EXPECT_TRUE(IsLink(link)) << c.Link;
		EXPECT_EQ(ReadFileText(real), std::string("via ") + c.Link);
		EXPECT_EQ(ModeOf(real), 0640u) << c.Link;
		EXPECT_EQ(EntriesIn(dir.File("real")), 1u) << c.Link;
	}
	EXPECT_EQ(EntriesIn(dir.Path()), 4u);

	// A link to nothing yet makes its target.
	const std::string dangling = dir.File("dangling.ini");
	ASSERT_EQ(symlink("real/new.ini", dangling.c_str()), 0);
	ASSERT_TRUE(WriteText(dangling, "made"));
	EXPECT_TRUE(IsLink(dangling));
	EXPECT_EQ(ReadFileText(dir.File("real/new.ini")), "made");
}

// The handheld's FAT card has no hard links: a screenshot still gets its free
// name, and a taken name is still never written over.
TEST(SafeFileWriter, ANewFileIsCommittedWithoutHardLinks)
{
	FSeamsCleared cleared;
	FTempDir dir;
	FSafeFileWriter::FailLinks(true);
	const std::string path = dir.File("shot.pcx");
	ASSERT_TRUE(WriteText(path, "first", true)) << strerror(errno);
	EXPECT_EQ(ReadFileText(path), "first");

	EXPECT_FALSE(WriteText(path, "second", true));
	EXPECT_EQ(errno, EEXIST);
	EXPECT_EQ(ReadFileText(path), "first");
	EXPECT_EQ(EntriesIn(dir.Path()), 1u);
}

// A file the user may write in a directory that takes no new file is written
// where it is, once the whole text is ready; a failed write keeps it.
TEST(SafeFileWriter, ADirectoryWithoutRoomForATemporaryFileIsWrittenInPlace)
{
	FSeamsCleared cleared;
	FTempDir dir;
	const std::string path = dir.Write("q.ini", "a longer old text\n");
	chmod(path.c_str(), 0604);
	FSafeFileWriter::FailTempFiles(true);

	{
		FSafeFileWriter writer(path.c_str());
		ASSERT_NE(writer.File(), nullptr);
		fputs("new", writer.File());
		FSafeFileWriter::FailNextCommit();
		EXPECT_FALSE(writer.Commit());
	}
	EXPECT_EQ(ReadFileText(path), "a longer old text\n");

	ASSERT_TRUE(WriteText(path, "new\n"));
	EXPECT_EQ(ReadFileText(path), "new\n");
	EXPECT_EQ(ModeOf(path), 0604u);
	EXPECT_EQ(EntriesIn(dir.Path()), 1u);

	// Nothing to write in place: the failure is the directory's.
	errno = 0;
	EXPECT_FALSE(WriteText(dir.File("missing.ini"), "x"));
	EXPECT_EQ(errno, EACCES);
	EXPECT_FALSE(WriteText(dir.File("fresh.pcx"), "x", true));
	EXPECT_EQ(EntriesIn(dir.Path()), 1u);
}

// A file the user made read-only is reported and kept, mode and all.
TEST(SafeFileWriter, AReadOnlyFileIsKept)
{
	FTempDir dir;
	const std::string path = dir.Write("q.ini", "old\n");
	chmod(path.c_str(), 0444);
	FOutputCapture capture(1);
	errno = 0;
	EXPECT_FALSE(WriteText(path, "new\n"));
	EXPECT_EQ(errno, EACCES);
	EXPECT_EQ(capture.Finish(), path + " is read-only; it is kept as it is.\n");
	EXPECT_EQ(ReadFileText(path), "old\n");
	EXPECT_EQ(ModeOf(path), 0444u);
	EXPECT_EQ(EntriesIn(dir.Path()), 1u);
}

// Past a file-size limit the write fails (EFBIG) instead of ending the
// program, and the temporary file goes.
TEST(SafeFileWriter, AFileSizeLimitFailsTheWriteAndLeavesNoTemporaryFile)
{
	FTempDir dir;
	const std::string path = dir.Write("q.ini", "old\n");
	const pid_t child = fork();
	if (child == 0)
	{
		const struct rlimit limit = {4096, 4096};
		if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
			_exit(3);
		if (WriteText(path, std::string(65536, 'x')))
			_exit(1);
		_exit(errno == EFBIG ? 0 : 2);
	}
	int status = 0;
	ASSERT_EQ(waitpid(child, &status, 0), child);
	ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
	EXPECT_EQ(WEXITSTATUS(status), 0);
	EXPECT_EQ(ReadFileText(path), "old\n");
	EXPECT_EQ(EntriesIn(dir.Path()), 1u);
}
