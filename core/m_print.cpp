// The print front: formatting, and the one sink the text goes to.
//
// The sink is plain data set during static initialisation by the console, so
// it is in place before any code of main() prints.
#include "core/m_print.h"

#include "core/m_error.h"
#include "core/refstring.h"

namespace
{
constinit FPrintSink Sink;
}  // namespace

void C_SetPrintSink(const FPrintSink &sink)
{
	Sink = sink;
}

const FPrintSink &C_CurrentPrintSink()
{
	return Sink;
}

int C_PrintText(int level, const char *text)
{
	if (Sink.Print == nullptr)
		return 0;
	return Sink.Print(level, text);
}

int C_FormatPrint(int level, const char *format, va_list args)
{
	if (I_IsFatalErrorInProgress())
		return 0;
	FRefString text;
	text.PrintfV(format, args);
	return C_PrintText(level, text.GetChars());
}

int C_Print(const char *format, ...)
{
	va_list args;
	va_start(args, format);
	const int result = C_FormatPrint(PL_GENERAL, format, args);
	va_end(args);
	return result;
}

int C_PrintAtLevel(int level, const char *format, ...)
{
	va_list args;
	va_start(args, format);
	const int result = C_FormatPrint(level, format, args);
	va_end(args);
	return result;
}

int C_DebugPrint(const char *format, ...)
{
	if (Sink.DebugEnabled == nullptr || !Sink.DebugEnabled())
		return 0;
	va_list args;
	va_start(args, format);
	const int result = C_FormatPrint(PL_GENERAL, format, args);
	va_end(args);
	return result;
}
