// The argument list. Every string is an owned copy made with new[], and the
// pointer array is sized exactly to the count; lists are short and built once.
#include "core/m_argv.h"

#include <cstring>
#include <memory>
#include <strings.h>

namespace
{
char *CopyOf(const char *string)
{
	const size_t size = strlen(string) + 1;
	char *copy = new char[size];
	memcpy(copy, string, size);
	return copy;
}

bool IsSwitch(const char *arg)
{
	return arg[0] == '-' || arg[0] == '+';
}

bool EndsWith(const char *arg, const char *extension)
{
	const size_t length = strlen(arg);
	const size_t extensionLength = strlen(extension);
	return length >= extensionLength && strcasecmp(arg + length - extensionLength, extension) == 0;
}

// Looks at the last path component only, and never at the first character,
// so ".profile" and "dir/" count as having no extension.
bool HasNoExtension(const char *arg)
{
	for (size_t at = strlen(arg); at > 1; --at)
	{
		const char c = arg[at - 1];
		if (c == '/')
			return true;
		if (c == '.')
			return false;
	}
	return true;
}
}  // namespace

DEFINE_OBJECT_CLASS(DArgs)

// The program's command line, set once by the process entry.
DArgs ProgramArgs;

DArgs::DArgs() = default;

DArgs::DArgs(int count, const char *const *strings)
{
	SetFromArgv(count, strings);
}

// A copy is a new object with a slot of its own.
DArgs::DArgs(const DArgs &other) : DObject()
{
	Assign(other);
}

DArgs::~DArgs()
{
	ClearArgs();
}

int DArgs::ArgCount() const
{
	return Count;
}

const char *DArgs::ArgAt(int index) const
{
	if (index < 0 || index >= Count)
		return nullptr;
	return Strings[index];
}

char **DArgs::ArgsFrom(int index) const
{
	if (index < 0 || index >= Count)
		return nullptr;
	return Strings + index;
}

int DArgs::FindSwitch(const char *name, int start) const
{
	for (int i = start < 0 ? 0 : start; i < Count; ++i)
	{
		if (strcasecmp(Strings[i], name) == 0)
			return i;
	}
	return 0;
}

const char *DArgs::SwitchValue(const char *name) const
{
	const int at = FindSwitch(name);
	if (at == 0 || at + 1 >= Count || IsSwitch(Strings[at + 1]))
		return nullptr;
	return Strings[at + 1];
}

void DArgs::PushArg(const char *string)
{
	std::unique_ptr<char *[]> grown(new char *[Count + 1]);
	grown[Count] = CopyOf(string);
	if (Count != 0)
		memcpy(grown.get(), Strings, Count * sizeof(char *));
	delete[] Strings;
	Strings = grown.release();
	Count++;
}

void DArgs::ClearArgs()
{
	for (int i = 0; i < Count; ++i)
		delete[] Strings[i];
	delete[] Strings;
	Strings = nullptr;
	Count = 0;
}

void DArgs::SetFromArgv(int count, const char *const *strings)
{
	ClearArgs();
	if (count <= 0)
		return;
	Strings = new char *[count];
	for (int i = 0; i < count; ++i)
	{
		Strings[i] = CopyOf(strings[i]);
		Count = i + 1;
	}
}

void DArgs::Assign(const DArgs &other)
{
	// Assigning a list to itself must not flush the strings it copies from.
	if (&other == this)
		return;
	SetFromArgv(other.Count, other.Strings);
}

DArgs *DArgs::CollectFileArgs(const char *name, const char *extension, bool acceptNoExtension) const
{
	auto *files = new DArgs;

	if (extension != nullptr && extension[0] != '\0' && Count >= 2)
	{
		for (int i = 1; i < Count && !IsSwitch(Strings[i]); ++i)
		{
			const char *arg = Strings[i];
			if (EndsWith(arg, extension) || (acceptNoExtension && HasNoExtension(arg)))
				files->PushArg(arg);
		}
	}

	if (name == nullptr)
		return files;
	for (int i = FindSwitch(name); i != 0; i = FindSwitch(name, i))
	{
		for (++i; i < Count && !IsSwitch(Strings[i]); ++i)
			files->PushArg(Strings[i]);
	}
	return files;
}
