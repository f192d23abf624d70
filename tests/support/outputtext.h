// Small helpers for checking the text a program or command printed: how often
// a piece occurs in it, its lines one by one, whether some lines come in an
// order, and the lines it should be, joined as printed.
#pragma once

#include <algorithm>
#include <cctype>
#include <sstream>
#include <string>
#include <vector>

// Overlapping occurrences count too.
inline int CountOf(const std::string &text, const std::string &piece)
{
	int count = 0;
	for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1))
		++count;
	return count;
}

// The lines without their line breaks; a last line without one still counts.
inline std::vector<std::string> SplitLines(const std::string &text)
{
	std::vector<std::string> lines;
	std::istringstream in(text);
	for (std::string line; std::getline(in, line);)
		lines.push_back(line);
	return lines;
}

// True when one of the text's lines is exactly line.
inline bool HasLine(const std::string &text, const std::string &line)
{
	const std::vector<std::string> lines = SplitLines(text);
	return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Each line followed by a line break.
inline std::string JoinedLines(const std::vector<std::string> &lines)
{
	std::string text;
	for (const std::string &line : lines)
		text += line + "\n";
	return text;
}

// True when output holds each wanted line as a whole line, in the order wanted;
// other lines may come between them.
inline bool HoldsInOrder(const std::vector<std::string> &output, const std::vector<std::string> &wanted)
{
	auto at = output.begin();
	for (const std::string &line : wanted)
	{
		at = std::find(at, output.end(), line);
		if (at == output.end())
			return false;
		++at;
	}
	return true;
}

// The lines of the text that speak of an error in any case, but the timed
// demo report's own "(This is not really an error.)".
inline std::vector<std::string> ErrorLines(const std::string &text)
{
	std::vector<std::string> lines;
	for (const std::string &line : SplitLines(text))
	{
		std::string lower = line;
		for (char &c : lower)
			c = char(tolower(static_cast<unsigned char>(c)));
		if (lower.find("error") != std::string::npos && line != "(This is not really an error.)")
			lines.push_back(line);
	}
	return lines;
}
