// Temporary directories for tests.
#include "tests/support/tempdir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace
{
// A death test's child process runs the test up to the statement that ends
// it and never unwinds, so the directories it made would stay behind. Every
// directory of one test process, and of the children it starts, is made
// inside one root that the process removes at its end; a child finds the
// root in the environment.
constexpr char RootVariable[] = "QUORL_TEST_TEMP_ROOT";

class FTempRoot
{
public:
	FTempRoot()
	{
		if (const char *inherited = getenv(RootVariable); inherited != nullptr && inherited[0] != '\0')
		{
			Path = inherited;
			return;
		}
		std::string pattern = (std::filesystem::temp_directory_path() / "quorl-test-XXXXXX").string();
		if (mkdtemp(pattern.data()) == nullptr)
			return;
		Path = pattern;
		Owner = getpid();
		setenv(RootVariable, Path.c_str(), 1);
	}
	~FTempRoot()
	{
		if (Owner != getpid())
			return;
		std::error_code error;
		std::filesystem::remove_all(Path, error);
	}
	FTempRoot(const FTempRoot &) = delete;
	FTempRoot &operator=(const FTempRoot &) = delete;

	const std::string &Dir() const { return Path; }

private:
	std::string Path;
	pid_t Owner = -1;
};

// Made before main(), so that it is in the environment before any child.
FTempRoot TempRoot;
}  // namespace

FTempDir::FTempDir()
{
	const std::string root = TempRoot.Dir().empty() ? std::filesystem::temp_directory_path().string() : TempRoot.Dir();
	std::string pattern = root + "/quorl-test-XXXXXX";
	if (mkdtemp(pattern.data()) == nullptr)
		ADD_FAILURE() << "mkdtemp failed";
	DirPath = pattern;
}

FTempDir::~FTempDir()
{
	std::error_code error;
	std::filesystem::remove_all(DirPath, error);
}

std::string FTempDir::Write(const std::string &name, const std::string &contents) const
{
	const std::string path = File(name);
	std::filesystem::create_directories(std::filesystem::path(path).parent_path());
	std::ofstream out(path, std::ios::binary);
	out << contents;
	return path;
}

void FTempDir::MakeDir(const std::string &name) const
{
	std::filesystem::create_directories(File(name));
}

std::string ReadFileText(const std::string &path)
{
	std::ifstream in(path, std::ios::binary);
	std::ostringstream text;
	text << in.rdbuf();
	return text.str();
}
