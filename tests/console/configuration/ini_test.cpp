// The ini file: what a file reads as, what is written back, the keys and
// values the writer refuses, and a save that fails half-way.
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <dirent.h>
#include <string>
#include <sys/resource.h>
#include <vector>

#include "console/configfile.h"
#include "tests/support/capture.h"
#include "tests/support/outputtext.h"
#include "tests/support/tempdir.h"

namespace
{
// Reads text as an ini file and writes it back.
std::string RoundTrip(const std::string &text)
{
	FTempDir dir;
	const std::string path = dir.Write("in.ini", text);
	FConfigFile config(path.c_str());
	// The output goes to another file, so what is read back comes only from what the reader kept
	// in memory.
	config.SetPath(dir.File("out.ini").c_str());
	EXPECT_TRUE(config.WriteFile());
	return ReadFileText(dir.File("out.ini"));
}

// Lists all names in a directory except "." and "..", so a temporary file left behind by a save
// would show up.
std::vector<std::string> FilesIn(const std::string &path)
{
	std::vector<std::string> names;
	DIR *dir = opendir(path.c_str());
	while (dirent *entry = readdir(dir))
	{
		const std::string name = entry->d_name;
		if (name != "." && name != "..")
			names.push_back(name);
	}
	closedir(dir);
	return names;
}
}  // namespace

TEST(IniFile, ReadsAndWritesBack)
{
	const std::string longValue(400, 'v');
	// Only the first '=' splits a line, so k = a=b has the value a=b. Blanks around key and value
	// are dropped, and lines with no key or no '=' are skipped. A merged section keeps the
	// spelling and place of its first header. The writer ends each section with an empty line,
	// even one without entries.
	const struct
	{
		const char *What;
		std::string In;
		std::string Out;
	} cases[] = {
		{"value with '='", "[s]\nk = a=b\n", "[s]\nk=a=b\n\n"},
		{"blanks, comments, short and '='-less lines", "  # c\n// d\n[s]\n\tk\t=\t v \r\nx\nnoequals\n=v\n",
			"[s]\nk=v\n\n"},
		{"headers differing in case merge", "[Sec]\na=1\n[other]\n[SEC]\nc=3\n", "[Sec]\na=1\nc=3\n\n[other]\n\n"},
		{"header without ']'", "[open\nk=v\n", "[open]\nk=v\n\n"},
		{"duplicate keys stay", "[s]\nk=1\nk=2\n", "[s]\nk=1\nk=2\n\n"},
		{"a long line stays whole", "[s]\nk=" + longValue + "\nnext=1\n", "[s]\nk=" + longValue + "\nnext=1\n\n"},
	};
	for (const auto &c : cases)
		EXPECT_EQ(RoundTrip(c.In), c.Out) << c.What;
}

TEST(IniFile, LookupsAndChanges)
{
	FTempDir dir;
	FConfigFile config(dir.Write("a.ini", "[s]\nKey=1\nkey=2\n[t]\nx=y\n").c_str());
	EXPECT_EQ(config.GetEntryValue("key"), nullptr);  // no section current yet
	// Section and key names match without regard to case, and of several equal keys the first one
	// is found.
	ASSERT_TRUE(config.SelectSection("S"));
	EXPECT_STREQ(config.GetEntryValue("KEY"), "1");

	// Without the third argument the first matching entry is changed and keeps its spelling,
	// "Key". With true a new entry is added even though the key exists.
	config.SetEntryValue("key", "3");
	config.SetEntryValue("key", "4", true);
	const char *key;
	const char *value;
	std::string seen;
	while (config.NextEntry(key, value))
		seen += std::string(key) + "=" + value + ";";
	EXPECT_EQ(seen, "Key=3;key=2;key=4;");

	// Selecting another section moves the current position; the saved one brings back section "s".
	const FConfigFile::FPosition position = config.SavePosition();
	ASSERT_TRUE(config.SelectNextSection());
	EXPECT_STREQ(config.CurrentSectionName(), "t");
	config.RestorePosition(position);
	EXPECT_STREQ(config.CurrentSectionName(), "s");

	// A missing section is only created, and made current, when the second argument is true.
	EXPECT_FALSE(config.SelectSection("new"));
	ASSERT_TRUE(config.SelectSection("new", true));
	config.SetEntryValue("a", "b");
	// Removes the entries but leaves the section current, so lookups in it now find nothing.
	config.EmptyCurrentSection();
	EXPECT_EQ(config.GetEntryValue("a"), nullptr);
	EXPECT_FALSE(config.NextEntry(key, value));
}

TEST(IniFile, EntryBeforeAnySectionIsNotAnIniFile)
{
	FTempDir dir;
	const std::string path = dir.Write("old.ini", "# old\nmouse_sensitivity 1.0\n[s]\nk=v\n");
	int calls = 0;
	std::string hookPath;
	// The hook is a plain function pointer, so its lambda cannot capture anything and reaches the
	// test's variables through the user pointer.
	struct FSeen
	{
		int *Calls;
		std::string *Path;
	} seen{&calls, &hookPath};
	FConfigFile config(path.c_str(), [](const char *p, FConfigFile *, void *user) {
		auto *s = static_cast<FSeen *>(user);
		++*s->Calls;
		*s->Path = p;
	}, &seen);
	// The constructor itself called the hook, because an entry stands before the first header.
	EXPECT_EQ(calls, 1);
	EXPECT_EQ(hookPath, path);
	// Nothing of the file is kept, not even the proper section after the stray line.
	EXPECT_FALSE(config.SelectFirstSection());

	FILE *file = fopen(path.c_str(), "r");
	// Reading the same text directly reports failure by its result, and the stream stays the
	// caller's to close.
	EXPECT_FALSE(config.ReadFile(file));
	fclose(file);

	FConfigFile missing(dir.File("none.ini").c_str(), [](const char *, FConfigFile *, void *user) {
		++*static_cast<FSeen *>(user)->Calls;
	}, &seen);
	// A file that does not exist is no reason to call the hook, so the count is still 1.
	EXPECT_EQ(calls, 1);
}

// The syntax cannot carry these; writing them as they are would put other
// sections and keys into the file.
TEST(IniFile, WriterRefusesWhatCannotBeReadBack)
{
	FTempDir dir;
	FConfigFile config;
	config.SetPath(dir.File("w.ini").c_str());
	config.SelectSection("s", true);
	// Read back, "a=b" would split at its '=', "[x" would become a header, "#c" and "//d" would be
	// skipped as comments, and outer blanks would be lost.
	const char *const unsafe[] = {"a=b", "[x", "#c", "//d", " lead", "trail ", "tab\tkey", "new\nline"};
	for (const char *key : unsafe)
		config.SetEntryValue(key, "1");
	config.SetEntryValue("ok", "1");
	config.SetEntryValue("v", "line1\n[evil]\nk=v");
	config.SetEntryValue("cr", "a\rb");

	FOutputCapture out(1);
	ASSERT_TRUE(config.WriteFile());
	const std::string printed = out.Finish();
	// One message for each refused key. The two values with a line break get a message of their
	// own kind.
	EXPECT_EQ(CountOf(printed, "Not saving"), int(sizeof(unsafe) / sizeof(unsafe[0])));
	EXPECT_EQ(CountOf(printed, "line break"), 2);

	// A value is cut at its first line break, be it \n or \r, so "[evil]" never starts a section
	// of its own.
	EXPECT_EQ(ReadFileText(dir.File("w.ini")), "[s]\nok=1\nv=line1\ncr=a\n\n");
}

TEST(IniFile, FailedSaveKeepsTheOldFile)
{
	FTempDir dir;
	const std::string old = "[keep]\nk=v\n";
	const std::string path = dir.Write("q.ini", old);
	FConfigFile config;
	config.SetPath(path.c_str());
	config.SelectSection("big", true);
	// Fifty entries of more than 100 bytes each come to over 5000 bytes, well past the limit of
	// 1024 set below.
	for (int i = 0; i < 50; ++i)
		config.SetEntryValue(("key" + std::to_string(i)).c_str(), std::string(100, 'x').c_str());

	// A file-size limit makes the write fail the way a full card does.
	rlimit saved;
	getrlimit(RLIMIT_FSIZE, &saved);
	// By default this signal ends the process. Ignored, it lets the write fail with EFBIG instead.
	void (*oldHandler)(int) = signal(SIGXFSZ, SIG_IGN);
	rlimit small = saved;
	// Only the soft limit is lowered, so the test may raise it again afterwards.
	small.rlim_cur = 1024;
	setrlimit(RLIMIT_FSIZE, &small);
	errno = 0;
	const bool written = config.WriteFile();
	// Taken at once, before the calls that restore the limit and the handler can change errno.
	const int error = errno;
	setrlimit(RLIMIT_FSIZE, &saved);
	signal(SIGXFSZ, oldHandler);

	EXPECT_FALSE(written);
	EXPECT_EQ(error, EFBIG);
	EXPECT_EQ(ReadFileText(path), old);
	// The old file is the only one left: the failed save cleans up whatever it had begun to write.
	EXPECT_EQ(FilesIn(dir.Path()), std::vector<std::string>{"q.ini"});

	// A missing directory fails too, and errno still tells the caller why.
	config.SetPath(dir.File("nodir/q.ini").c_str());
	EXPECT_FALSE(config.WriteFile());
	EXPECT_EQ(errno, ENOENT);
}

TEST(IniFile, CopiesKeepOrder)
{
	FTempDir dir;
	FConfigFile config(dir.Write("c.ini", "[a]\nk=1\nk=2\n[b]\nx=y\n").c_str());
	// The copy keeps sections, entries and duplicate keys in order, and has its own path to write
	// to.
	FConfigFile copy(config);
	copy.SetPath(dir.File("copy.ini").c_str());
	ASSERT_TRUE(copy.WriteFile());
	EXPECT_EQ(ReadFileText(dir.File("copy.ini")), "[a]\nk=1\nk=2\n\n[b]\nx=y\n\n");
}
