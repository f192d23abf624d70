// The argument list: the command line is one, and lists of files and switch
// values are gathered from it as new ones.
#pragma once

class DArgs
{
public:
	DArgs();
	DArgs(int count, char **strings);
	DArgs(const DArgs &other);
	~DArgs();

	DArgs &operator=(const DArgs &) = delete;

	int ArgCount() const;
	const char *ArgAt(int index) const;
	char **ArgsFrom(int index) const;
	int FindSwitch(const char *name, int start = 1) const;
	const char *SwitchValue(const char *name) const;
	void PushArg(const char *string);
	void ClearArgs();
	void SetFromArgv(int count, char **strings);
	void Assign(const DArgs &other);
	DArgs *CollectFileArgs(const char *name, const char *extension, bool acceptNoExtension) const;

private:
	int Count = 0;
	char **Strings = nullptr;
};

// The program's command line.
extern DArgs ProgramArgs;
