// Temporary directories for tests.
#include "tests/support/tempdir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

FTempDir::FTempDir()
{
	std::string pattern = (std::filesystem::temp_directory_path() / "quorl-test-XXXXXX").string();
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
