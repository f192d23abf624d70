// What the console's tests share: running a command text the way typed lines
// run, catching what it prints, reading console lines as they show on screen,
// and the net command bytes it wrote for this machine.
#pragma once

#include <cstdint>
#include <string>

#include "console/c_dispatch.h"
#include "game/d_net.h"
#include "game/d_netcmd.h"
#include "tests/support/capture.h"

// The command runner works on a writable text, so each run gets its own copy
// and the caller's string stays as it was.
inline void RunConsoleText(const std::string &text)
{
	std::string copy = text;
	C_RunCommandText(copy.data(), 0);
}

// Everything written to standard output while the action runs.
template <typename F>
std::string Printed(F &&action)
{
	FOutputCapture capture(1);
	action();
	return capture.Finish();
}

inline std::string ConsoleOutput(const std::string &text)
{
	return Printed([&] { RunConsoleText(text); });
}

// A line as the console shows it: colour escapes and their selectors dropped.
inline std::string VisibleText(const std::string &line)
{
	std::string out;
	for (size_t i = 0; i < line.size(); ++i)
	{
		if (line[i] != '\x1C')
		{
			out += line[i];
			continue;
		}
		if (i + 1 < line.size() && line[i + 1] == '[')
			i = line.find(']', i);
		else
			++i;
		if (i == std::string::npos)
			break;
	}
	return out;
}

// Writers fill the local stream of the tic being built, and there is none
// until one begins; this begins one without leaving the tic factor changed.
inline void BeginLocalNetCmdTic()
{
	const int factor = Net.TicRepeatFactor;
	Net.TicRepeatFactor = 1;
	D_BeginNetCmdTic();
	Net.TicRepeatFactor = factor;
}

// The net command bytes written to the local stream of the current tic so far.
inline std::string LocalNetBytes()
{
	size_t length = 0;
	const uint8_t *bytes = D_GetLocalNetCmds(&length);
	return std::string(reinterpret_cast<const char *>(bytes), length);
}
