// The crash catcher and the program's crash report.
//
// A crashed process can hold any lock (the allocator's, stdio's, SDL's audio
// thread's), so the handler and the child it forks use only async-signal-safe
// calls: no stdio, no allocation, no shell. The child formats everything into
// fixed buffers by hand, writes with write(2) and puts the finished log in
// place with one rename, so a reader never sees half a log and a planted link
// is never followed. The parent waits a bounded time and then returns, and
// the repeated fault ends it with the signal's default action.
//
// Running a debugger against the parent and showing the log in a message
// window start other programs; they are built only with QUORL_CRASH_DEBUGGER.
#include "platform/i_crash.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <ctime>

#include "core/m_argv.h"
#include "core/m_files.h"
#include "core/version.h"
#include "core/w_wad.h"

namespace
{
const char *CrashLogPath;
FCrashReportWriter CrashReportWriter;
FCrashReportLines CrashReportLines;

// Filled only after a crash; fixed in size so the handler never allocates.
char ReportBuffer[1024];
char TempLogName[256];

// The handlers run here: a fault from a stack run out has no stack left to
// run them on. Static, since the catcher must not need the allocator.
constexpr size_t HandlerStackBytes = 64 * 1024;
alignas(16) char HandlerStack[HandlerStackBytes];

void InstallHandlerStack()
{
	stack_t stack;
	memset(&stack, 0, sizeof(stack));
	stack.ss_sp = HandlerStack;
	stack.ss_size = sizeof(HandlerStack);
	sigaltstack(&stack, nullptr);
}

// How long the crashed process waits for the child that writes the log.
constexpr int ChildWaitSeconds = 30;

struct FReasonRow
{
	int Signal;
	const char *Name;        // without signal information
	const char *Codes[8];    // by code 1..8
};

const FReasonRow ReasonTable[] = {
	{SIGSEGV, "Segmentation fault", {"Address not mapped to object", "Invalid permissions for mapped object"}},
	{SIGFPE, "FPU exception",
		{"Integer divide by zero", "Integer overflow", "Floating point divide by zero", "Floating point overflow",
			"Floating point underflow", "Floating point inexact result", "Floating point invalid operation",
			"Subscript out of range"}},
	{SIGILL, "Illegal instruction",
		{"Illegal opcode", "Illegal operand", "Illegal addressing mode", "Illegal trap", "Privileged opcode",
			"Privileged register", "Coprocessor error", "Internal stack error"}},
	{SIGBUS, "System BUS error",
		{"Invalid address alignment", "Non-existent physical address", "Object specific hardware error"}},
};

void WriteAll(int fd, const char *text, size_t length)
{
	while (length > 0)
	{
		const ssize_t written = write(fd, text, length);
		if (written < 0 && errno == EINTR)
			continue;
		if (written <= 0)
			return;
		text += written;
		length -= size_t(written);
	}
}

void WriteText(int fd, const char *text) { WriteAll(fd, text, strlen(text)); }

// Writes what a sink of a local buffer built.
template <size_t N>
void WriteSink(int fd, const char (&buffer)[N], const FCrashTextSink &sink)
{
	WriteAll(fd, buffer, size_t(sink.Pos - buffer));
}

void WriteFatalLine(int fd, const char *prefix, const char *reason, int signal)
{
	char line[256];
	FCrashTextSink sink{line, line + sizeof(line) - 1};
	sink.Add(prefix);
	sink.Add(reason);
	sink.Add(" (signal ");
	sink.AddSigned(signal);
	sink.Add(")\n");
	WriteSink(fd, line, sink);
}

void WriteSystemLines(int fd)
{
	char text[1024];
	FCrashTextSink sink{text, text + sizeof(text) - 1};
	struct utsname names;
	sink.Add("System: ");
	if (uname(&names) == 0)
	{
		const char *parts[] = {names.sysname, names.nodename, names.release, names.version, names.machine};
		for (size_t i = 0; i < sizeof(parts) / sizeof(parts[0]); ++i)
		{
			if (i > 0)
				sink.Add(" ");
			sink.Add(parts[i]);
		}
	}
	sink.Add("\nGCC version: ");
	sink.Add(__VERSION__);
	sink.Add("\n\n");
	WriteSink(fd, text, sink);
}

// The temporary log beside the final one: "<path>.<pid>.tmp".
bool MakeTempLogName(pid_t pid)
{
	FCrashTextSink sink{TempLogName, TempLogName + sizeof(TempLogName) - 1};
	sink.Add(CrashLogPath);
	sink.Add(".");
	sink.AddSigned(pid);
	sink.Add(".tmp");
	if (sink.Pos >= sink.End)
		return false;
	*sink.Pos = '\0';
	return true;
}

void SleepBriefly()
{
	struct timespec pause = {0, 50 * 1000 * 1000};
	nanosleep(&pause, nullptr);
}

// Waits for the child at most the given time; false when it did not end.
bool WaitForChild(pid_t child, int seconds)
{
	for (int waited = 0; waited < seconds * 20; ++waited)
	{
		int status;
		const pid_t result = waitpid(child, &status, WNOHANG);
		if (result == child || (result < 0 && errno != EINTR))
			return true;
		SleepBriefly();
	}
	return false;
}

#ifdef QUORL_CRASH_DEBUGGER
// Runs the program with its argument vector and waits a bounded time for it.
void RunProgram(char *const argv[])
{
	const pid_t child = fork();
	if (child < 0)
		return;
	if (child == 0)
	{
		execvp(argv[0], argv);
		_exit(127);
	}
	if (!WaitForChild(child, ChildWaitSeconds))
		kill(child, SIGKILL);
}

void RunDebugger(int logFd, pid_t parent)
{
	static const char Script[] =
		"shell echo \"\"\nshell echo \"* Loaded Libraries\"\ninfo sharedlibrary\n"
		"shell echo \"\"\nshell echo \"* Threads\"\ninfo threads\n"
		"shell echo \"\"\nshell echo \"* FPU Status\"\ninfo float\n"
		"shell echo \"\"\nshell echo \"* Registers\"\ninfo registers\n"
		"shell echo \"\"\nshell echo \"* Bytes near %pc:\"\nx/x $pc-3\nx/x $pc\n"
		"shell echo \"\"\nshell echo \"* Backtrace\"\nbacktrace full\nkill\nquit\n";
	char scriptName[64];
	FCrashTextSink nameSink{scriptName, scriptName + sizeof(scriptName) - 1};
	nameSink.Add("gdb-respfile-");
	nameSink.AddSigned(getpid());
	*nameSink.Pos = '\0';
	const int fd = open(scriptName, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0600);
	if (fd < 0)
	{
		WriteText(logFd, "Could not create gdb command file\n");
		return;
	}
	WriteAll(fd, Script, sizeof(Script) - 1);
	close(fd);

	char commandOption[96];
	FCrashTextSink commandSink{commandOption, commandOption + sizeof(commandOption) - 1};
	commandSink.Add("--command=");
	commandSink.Add(scriptName);
	*commandSink.Pos = '\0';
	char pidOption[32];
	FCrashTextSink pidSink{pidOption, pidOption + sizeof(pidOption) - 1};
	pidSink.Add("--pid=");
	pidSink.AddSigned(parent);
	*pidSink.Pos = '\0';
	char gdb[] = "gdb", quiet[] = "--quiet", batch[] = "--batch";
	char *const argv[] = {gdb, quiet, batch, commandOption, pidOption, nullptr};
	RunProgram(argv);
	unlink(scriptName);
}

void ShowLogWindow(const char *path)
{
	char file[260];
	FCrashTextSink sink{file, file + sizeof(file) - 1};
	sink.Add(path);
	*sink.Pos = '\0';
	char program[] = "xmessage", buttons[] = "-buttons", label[] = "Damn it:0", center[] = "-center",
		 fileOption[] = "-file";
	char *const argv[] = {program, buttons, label, center, fileOption, file, nullptr};
	RunProgram(argv);
}
#endif

// The forked child: writes the log and ends without running exit handlers.
[[noreturn]] void WriteCrashLog(int logFd, bool ownFile, const char *reason, int signal, const siginfo_t *info,
                                pid_t parent)
{
	WriteFatalLine(STDERR_FILENO, "\n\n*** Fatal Error ***\n", reason, signal);
	dup2(logFd, STDOUT_FILENO);
	if (ownFile)
	{
		char line[512];
		FCrashTextSink sink{line, line + sizeof(line) - 1};
		sink.Add("\nGenerating ");
		sink.Add(CrashLogPath);
		sink.Add(" and killing process ");
		sink.AddSigned(parent);
		sink.Add(", please wait... ");
		WriteSink(STDERR_FILENO, line, sink);
		WriteFatalLine(logFd, "*** Fatal Error ***\n", reason, signal);
	}
	if (info != nullptr)
	{
		char line[64];
		FCrashTextSink sink{line, line + sizeof(line) - 1};
		sink.Add("Address: 0x");
		sink.AddHex(uint64_t(uintptr_t(info->si_addr)));
		sink.Add("\n");
		WriteSink(logFd, line, sink);
	}
	WriteText(logFd, "\n");
	WriteSystemLines(logFd);

	if (CrashReportWriter != nullptr)
	{
		const int length = CrashReportWriter(ReportBuffer, ReportBuffer + sizeof(ReportBuffer));
		if (length > 0)
		{
			// The length counts the closing NUL, which the log does not get.
			const size_t limit = size_t(length) < sizeof(ReportBuffer) ? size_t(length) : sizeof(ReportBuffer);
			const size_t text = strnlen(ReportBuffer, limit);
			WriteAll(logFd, ReportBuffer, text);
			WriteText(logFd, "\n");
		}
	}
#ifdef QUORL_CRASH_DEBUGGER
	RunDebugger(logFd, parent);
#endif
	if (ownFile)
	{
		fsync(logFd);
		close(logFd);
		rename(TempLogName, CrashLogPath);
#ifdef QUORL_CRASH_DEBUGGER
		ShowLogWindow(CrashLogPath);
#endif
	}
	_exit(0);
}

bool IsCaughtSignal(int signal)
{
	for (const FReasonRow &row : ReasonTable)
	{
		if (row.Signal == signal)
			return true;
	}
	return false;
}
}  // namespace

void FCrashTextSink::Add(const char *text)
{
	while (*text != '\0' && Pos < End)
		*Pos++ = *text++;
}

void FCrashTextSink::AddN(const char *text, size_t count)
{
	for (size_t i = 0; i < count && text[i] != '\0' && Pos < End; ++i)
		*Pos++ = text[i];
}

void FCrashTextSink::AddSigned(int64_t value)
{
	char digits[24];
	int n = 0;
	uint64_t magnitude = value < 0 ? uint64_t(0) - uint64_t(value) : uint64_t(value);
	do
	{
		digits[n++] = char('0' + magnitude % 10);
		magnitude /= 10;
	} while (magnitude != 0);
	if (value < 0 && Pos < End)
		*Pos++ = '-';
	while (n > 0 && Pos < End)
		*Pos++ = digits[--n];
}

void FCrashTextSink::AddHex(uint64_t value)
{
	char digits[20];
	int n = 0;
	do
	{
		digits[n++] = "0123456789abcdef"[value & 0xF];
		value >>= 4;
	} while (value != 0);
	while (n > 0 && Pos < End)
		*Pos++ = digits[--n];
}

const char *I_CrashReason(int signal, int code, bool hasInfo)
{
	for (const FReasonRow &row : ReasonTable)
	{
		if (row.Signal != signal)
			continue;
		if (!hasInfo)
			return row.Name;
		if (code < 1 || code > 8)
			return nullptr;
		return row.Codes[code - 1];
	}
	return nullptr;
}

void I_CrashSignalHandler(int signal, siginfo_t *info, void *)
{
	const int savedErrno = errno;
	const char *reason = I_CrashReason(signal, info != nullptr ? info->si_code : 0, info != nullptr);
	if (reason == nullptr)
	{
		// Not a fault of this process (a signal sent by another one): the
		// handler is reset already, so this ends the program at once.
		raise(signal);
		errno = savedErrno;
		return;
	}

	const pid_t parent = getpid();
	int logFd = STDERR_FILENO;
	const bool ownFile = CrashLogPath != nullptr;
	if (ownFile)
	{
		logFd = MakeTempLogName(parent) ? open(TempLogName, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0600) : -1;
		if (logFd < 0)
		{
			char line[320];
			FCrashTextSink sink{line, line + sizeof(line) - 1};
			sink.Add("Could not create ");
			sink.Add(CrashLogPath);
			sink.Add(" following signal.\n");
			WriteSink(STDERR_FILENO, line, sink);
			raise(signal);
			errno = savedErrno;
			return;
		}
	}

	const pid_t child = fork();
	if (child < 0)
	{
		if (ownFile)
		{
			close(logFd);
			unlink(TempLogName);
		}
		errno = savedErrno;
		return;
	}
	if (child == 0)
		WriteCrashLog(logFd, ownFile, reason, signal, info, parent);

	if (ownFile)
		close(logFd);
	if (!WaitForChild(child, ChildWaitSeconds))
	{
		kill(child, SIGKILL);
		waitpid(child, nullptr, 0);
		if (ownFile)
			unlink(TempLogName);
	}
	errno = savedErrno;
}

int I_InstallCrashCatcher(int count, int *signals, const char *logPath, FCrashReportWriter writer)
{
	CrashLogPath = logPath;
	CrashReportWriter = writer;
	// Not a fault but the same start-up signal set-up: a log or a document
	// written past a file-size limit fails and is reported, instead of the
	// program ending without a word.
	M_IgnoreFileSizeSignal();
	if (count <= 0 || signals == nullptr)
		return 0;

	InstallHandlerStack();
	struct sigaction action;
	memset(&action, 0, sizeof(action));
	sigemptyset(&action.sa_mask);
	action.sa_sigaction = I_CrashSignalHandler;
	action.sa_flags = SA_SIGINFO | SA_NODEFER | SA_RESETHAND | SA_ONSTACK;

	int result = 0;
	for (int i = 0; i < count; ++i)
	{
		if (!IsCaughtSignal(signals[i]) || sigaction(signals[i], &action, nullptr) != 0)
		{
			signals[i] = 0;
			result = -1;
		}
	}
	return result;
}

void I_SetCrashReportLines(FCrashReportLines lines) { CrashReportLines = lines; }

int I_WriteCrashReport(char *start, char *end)
{
	if (start == nullptr || end - start < 2)
		return 0;
	// Two bytes stay free for the closing newline and NUL.
	FCrashTextSink sink{start, end - 2};
	sink.Add("Quorl version " QUORL_VERSION_TEXT " (r" QUORL_REVISION_TEXT ") (" QUORL_BUILD_DATE_TEXT ")\n");
	sink.Add("\nCommand line:");
	for (int i = 0; i < ProgramArgs.ArgCount(); ++i)
	{
		sink.Add(" ");
		sink.Add(ProgramArgs.ArgAt(i));
	}
	sink.Add("\n");
	for (int file = 0; file < W_FileCount(); ++file)
	{
		const char *name = W_FileName(file);
		if (name == nullptr)
			break;
		sink.Add("\nWad ");
		sink.AddSigned(file);
		sink.Add(": ");
		sink.Add(name);
	}
	if (CrashReportLines != nullptr)
		CrashReportLines(sink);
	*sink.Pos++ = '\n';
	*sink.Pos++ = '\0';
	return int(sink.Pos - start);
}
