// Output capture through a temporary file swapped in for the descriptor.
#include "tests/support/capture.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

#include "tests/support/tempdir.h"

FOutputCapture::FOutputCapture(int fd) : Fd(fd)
{
	char path[] = "/tmp/quorl-capture-XXXXXX";
	const int file = mkstemp(path);
	if (file < 0)
		return;
	TempPath = path;
	// Text already buffered must reach the real output before the swap, or it would count as
	// captured.
	fflush(fd == 1 ? stdout : stderr);
	SavedFd = dup(fd);
	dup2(file, fd);
	close(file);
}

FOutputCapture::~FOutputCapture()
{
	Finish();
}

std::string FOutputCapture::Finish()
{
	if (Finished || SavedFd < 0)
		return "";
	Finished = true;
	// Flushed while the descriptor still points at the file; text left buffered would go to the
	// restored output instead.
	fflush(Fd == 1 ? stdout : stderr);
	dup2(SavedFd, Fd);
	close(SavedFd);
	std::string text = ReadFileText(TempPath);
	unlink(TempPath.c_str());
	return text;
}
