// A temporary directory for one test, removed with everything in it.
#pragma once

#include <string>

class FTempDir
{
public:
	FTempDir();
	~FTempDir();
	FTempDir(const FTempDir &) = delete;
	FTempDir &operator=(const FTempDir &) = delete;

	const std::string &Path() const { return DirPath; }
	// Path of a file inside the directory.
	std::string File(const std::string &name) const { return DirPath + "/" + name; }
	// Writes a file (creating its directory part) and returns its path.
	std::string Write(const std::string &name, const std::string &contents) const;
	void MakeDir(const std::string &name) const;

private:
	std::string DirPath;
};

// The whole contents of a file ("" when it cannot be read).
std::string ReadFileText(const std::string &path);
