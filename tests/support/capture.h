// Captures what the code under test writes to standard output or standard
// error, at the file-descriptor level so that stdio and raw writes both count.
#pragma once

#include <string>

class FOutputCapture
{
public:
	// fd is 1 (standard output) or 2 (standard error).
	explicit FOutputCapture(int fd);
	~FOutputCapture();
	FOutputCapture(const FOutputCapture &) = delete;
	FOutputCapture &operator=(const FOutputCapture &) = delete;

	// Stops capturing and returns everything written meanwhile.
	std::string Finish();

private:
	int Fd;
	int SavedFd = -1;
	std::string TempPath;
	bool Finished = false;
};
