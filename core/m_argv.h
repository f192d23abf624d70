// The argument list: the command line is one, and lists of files and switch
// values are gathered from it as new ones.
#pragma once

#include "core/dobject.h"

class DArgs : public DObject
{
	DECLARE_OBJECT_CLASS(DArgs, DObject)
public:
	DArgs();
	DArgs(int count, const char *const *strings);
	DArgs(const DArgs &other);
	~DArgs();

	DArgs &operator=(const DArgs &) = delete;

	int ArgCount() const;
	// Null when index is outside the list.
	const char *ArgAt(int index) const;
	// The rest of the list from index on; null when index is outside it.
	char **ArgsFrom(int index) const;
	// Index of the first argument from start on that equals name, ignoring
	// case; 0 when there is none. Starting at 1 skips the program's name.
	int FindSwitch(const char *name, int start = 1) const;
	// The argument after the first name, or null when it is missing or is
	// itself a switch ("-" or "+").
	const char *SwitchValue(const char *name) const;
	void PushArg(const char *string);
	void ClearArgs();
	void SetFromArgv(int count, const char *const *strings);
	void Assign(const DArgs &other);
	// A new list (the caller deletes it) of the leading file arguments that
	// end in extension, or have no extension when acceptNoExtension is set,
	// followed by the values after every occurrence of the switch name.
	DArgs *CollectFileArgs(const char *name, const char *extension, bool acceptNoExtension) const;

private:
	int Count = 0;
	char **Strings = nullptr;
};

// The program's command line.
extern DArgs ProgramArgs;
