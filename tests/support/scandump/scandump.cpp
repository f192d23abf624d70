// scandump: reads a file through the script scanner and prints its tokens, so
// the lexer's rules can be checked from a shell or a program test.
//
//   scandump [-ctokenstrings] [-noescapes] [-c] FILE
//
// One line per token: "line|text", or with -c (C-like tokens)
// "line|kind name|text", followed by "|value" for integer and float
// constants. A line feed inside a text prints as \n. A script error is written
// to standard error and gives status 1.
#include <clocale>
#include <cstdio>
#include <cstring>

#include "core/sc_man.h"
#include "platform/i_error.h"

namespace
{
void PrintText(const char *text, int length)
{
	for (int i = 0; i < length; ++i)
	{
		if (text[i] == '\n')
			fputs("\\n", stdout);
		else
			putchar(text[i]);
	}
}

void PrintToken(const FScriptScanner &sc, bool cTokens)
{
	printf("%d|", int(sc.LineNumber));
	if (cTokens)
		printf("%s|", FScriptScanner::SC_TokenKindName(sc.TokenKind).GetChars());
	PrintText(sc.TokenText, sc.TokenLength);
	if (cTokens && sc.TokenKind == TK_IntConst)
		printf("|%d", int(sc.IntValue));
	else if (cTokens && sc.TokenKind == TK_FloatConst)
		printf("|%g", sc.FloatValue);
	putchar('\n');
}

int Usage()
{
	fputs("usage: scandump [-ctokenstrings] [-noescapes] [-c] FILE\n", stderr);
	return 2;
}
}  // namespace

int main(int argc, char **argv)
{
	setlocale(LC_ALL, "C");

	bool cStrings = false;
	bool escapes = true;
	bool cTokens = false;
	const char *file = nullptr;
	for (int i = 1; i < argc; ++i)
	{
		if (strcmp(argv[i], "-ctokenstrings") == 0)
			cStrings = true;
		else if (strcmp(argv[i], "-noescapes") == 0)
			escapes = false;
		else if (strcmp(argv[i], "-c") == 0)
			cTokens = true;
		else if (file == nullptr)
			file = argv[i];
		else
			return Usage();
	}
	if (file == nullptr)
		return Usage();

	try
	{
		FScriptScanner sc;
		sc.SC_OpenFromFile(file);
		sc.SC_UseCTokens(cStrings);
		sc.SC_UseEscapes(escapes);
		while (cTokens ? sc.SC_NextToken() : sc.SC_NextString())
			PrintToken(sc, cTokens);
	}
	catch (const CRecoverableError &error)
	{
		fflush(stdout);
		fputs(error.GetMessage(), stderr);
		return 1;
	}
	return 0;
}
