// CD audio on a device without a drive: nothing opens, nothing plays.
#include "platform/i_cd.h"

int I_CDOpenDrive(int) { return 0; }
int I_CDOpenDriveById(unsigned int) { return 0; }
int I_CDHasTrack(int) { return 0; }
int I_CDPlayTrack(int, bool) { return 0; }
int I_CDPlayDisc(bool) { return 0; }
int I_CDGetStatus() { return 0; }
int I_CDResume() { return 0; }
void I_CDStop() {}
void I_CDPause() {}
void I_CDEject() {}
int I_CDCloseTray() { return 0; }
