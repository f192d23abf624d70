// Info strings in their two forms, and the demo backup of the player's own
// server settings.
//
// Info strings arrive from savegames, demos and other nodes, so the reader is
// bounded by the caller's buffer, never writes into it, and changes only the
// variables its caller allows.
#include "console/c_infostrings.h"

#include <cstdlib>
#include <cstring>

#include "console/c_cvars.h"
#include "console/c_print.h"
#include "core/m_misc.h"
#include "core/tarray.h"

namespace
{

// The text being built, without its NUL.
class FInfoText
{
public:
	void Append(const char *text) { AppendChars(text, strlen(text)); }

	void AppendChars(const char *text, size_t length)
	{
		Chars.Grow(unsigned(length));
		for (size_t i = 0; i < length; ++i)
			Chars.Push(text[i]);
	}

	// A backslash in a value would end it and shift every later item, and the
	// readers of this format cannot be changed; '/' is the nearest harmless
	// character.
	void AppendValue(const FBaseCVar *var)
	{
		Chars.Push('\\');
		const char *value = var->GetText();
		if (strchr(value, '\\') != nullptr)
			C_PrintAtLevel(PL_WARNING, "%s: a backslash in its value is written as '/'\n",
				var->GetName());
		for (; *value != '\0'; ++value)
			Chars.Push(*value == '\\' ? '/' : *value);
	}

	const TArray<char> &Text() const { return Chars; }

private:
	TArray<char> Chars;
};

void BuildNameValueForm(FInfoText &text, uint32_t mask)
{
	for (FBaseCVar *var = FBaseCVar::GetFirst(); var != nullptr; var = var->GetNext())
	{
		const uint32_t flags = var->GetFlags();
		if (!(flags & mask) || (flags & CVF_NotStored))
			continue;
		text.Append("\\");
		text.Append(var->GetName());
		text.AppendValue(var);
	}
}

void BuildCompactForm(FInfoText &text, uint32_t mask)
{
	char head[16];
	snprintf(head, sizeof(head), "\\\\%xx", mask);
	text.Append(head);
	TArray<FBaseCVar *> sorted;
	C_SortCVarsByName(mask, sorted);
	for (unsigned int i = sorted.Size(); i-- > 0;)
		text.AppendValue(sorted[i]);
}

// The stored change without SetValue's rules: the compact form comes from the
// arbitrator's set-up, which has already decided the values.
void StoreDirectly(FBaseCVar *var, const char *value)
{
	var->SetValueImmediate(UCVarValue::FromString(value), CVAR_String);
}

void ReadCompactForm(char *text, uint32_t allowedMask)
{
	char *cursor = text + 2;
	const unsigned long mask = strtoul(cursor, nullptr, 16);
	if (mask > UINT32_MAX || (mask & ~static_cast<unsigned long>(allowedMask)) != 0)
		return;
	cursor = strchr(cursor, '\\');
	TArray<FBaseCVar *> sorted;
	C_SortCVarsByName(uint32_t(mask), sorted);
	for (unsigned int i = sorted.Size(); i-- > 0 && cursor != nullptr;)
	{
		char *value = cursor + 1;
		cursor = strchr(value, '\\');
		if (cursor != nullptr)
			*cursor = '\0';
		StoreDirectly(sorted[i], value);
		if (cursor != nullptr)
			*cursor = '\\';
	}
}

void ReadNameValueForm(char *text, uint32_t allowedMask)
{
	char *cursor = text;
	while (cursor != nullptr && *cursor == '\\')
	{
		char *name = cursor + 1;
		char *value = strchr(name, '\\');
		if (value == nullptr)
			return;
		*value++ = '\0';
		cursor = strchr(value, '\\');
		if (cursor != nullptr)
			*cursor = '\0';
		FBaseCVar *var = C_LookupCVar(name);
		if (var != nullptr && (var->GetFlags() & allowedMask))
			var->SetValue(UCVarValue::FromString(value), CVAR_String);
		if (cursor != nullptr)
			*cursor = '\\';
	}
}

struct FDemoBackup
{
	char *Name;
	char *Value;
};
// Growable: any number of server settings may be backed up.
TArray<FDemoBackup> DemoBackup;

void ForgetDemoBackup()
{
	for (const FDemoBackup &entry : DemoBackup)
	{
		delete[] entry.Name;
		delete[] entry.Value;
	}
	DemoBackup.Clear();
}

}  // namespace

bool C_WriteCVarInfoString(uint8_t **cursor, const uint8_t *end, uint32_t mask, bool compact)
{
	FInfoText text;
	if (compact)
		BuildCompactForm(text, mask);
	else
		BuildNameValueForm(text, mask);

	const size_t length = text.Text().Size();
	if (end < *cursor || size_t(end - *cursor) < length + 1)
		return false;
	if (length != 0)
		memcpy(*cursor, text.Text().Data(), length);
	(*cursor)[length] = '\0';
	*cursor += length + 1;
	return true;
}

bool C_ReadCVarInfoString(const uint8_t **cursor, const uint8_t *end, uint32_t allowedMask)
{
	const uint8_t *start = *cursor;
	if (end <= start)
		return false;
	const void *nul = memchr(start, '\0', size_t(end - start));
	if (nul == nullptr)
		return false;
	if (*start != '\\')
		return true;

	// The readers cut the text with NULs; they work on a copy so that the
	// caller's buffer stays untouched.
	const size_t length = size_t(static_cast<const uint8_t *>(nul) - start);
	char *text = CopyString(reinterpret_cast<const char *>(start));
	if (text[1] == '\\')
		ReadCompactForm(text, allowedMask);
	else
		ReadNameValueForm(text, allowedMask);
	delete[] text;
	*cursor = start + length + 1;
	return true;
}

void C_BackupDemoCVars()
{
	ForgetDemoBackup();
	for (FBaseCVar *var = FBaseCVar::GetFirst(); var != nullptr; var = var->GetNext())
	{
		const uint32_t flags = var->GetFlags();
		if (!(flags & (CVF_ServerInfo | CVF_DemoHeader)))
			continue;
		DemoBackup.Push({ CopyString(var->GetName()), CopyString(var->GetText()) });
	}
}

void C_RestoreDemoCVars()
{
	// Stored at once: these are the player's own values, not changes to wait
	// for the next game or to send to other players. A change the player made
	// during the demo stays queued for the next game.
	for (const FDemoBackup &entry : DemoBackup)
	{
		if (FBaseCVar *var = C_LookupCVar(entry.Name))
			var->SetValueImmediate(UCVarValue::FromString(entry.Value), CVAR_String);
	}
	ForgetDemoBackup();
}
