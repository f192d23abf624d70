// Stand-ins for the foundation pieces not built yet: the argument list holds
// nothing.
#include "core/m_argv.h"

DArgs::DArgs() {}  // STANDIN
DArgs::DArgs(int, char **) {}  // STANDIN
DArgs::DArgs(const DArgs &) {}  // STANDIN
DArgs::~DArgs() {}  // STANDIN
int DArgs::ArgCount() const { return 0; }  // STANDIN
const char *DArgs::ArgAt(int) const { return nullptr; }  // STANDIN
char **DArgs::ArgsFrom(int) const { return nullptr; }  // STANDIN
int DArgs::FindSwitch(const char *, int) const { return 0; }  // STANDIN
const char *DArgs::SwitchValue(const char *) const { return nullptr; }  // STANDIN
void DArgs::PushArg(const char *) {}  // STANDIN
void DArgs::ClearArgs() {}  // STANDIN
void DArgs::SetFromArgv(int, char **) {}  // STANDIN
void DArgs::Assign(const DArgs &) {}  // STANDIN
DArgs *DArgs::CollectFileArgs(const char *, const char *, bool) const { return nullptr; }  // STANDIN
