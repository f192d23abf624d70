// CD audio. The device has no drive: every operation fails or does nothing.
#pragma once

int I_CDOpenDrive(int drive);
int I_CDOpenDriveById(unsigned int id);
int I_CDHasTrack(int track);
int I_CDPlayTrack(int track, bool looping);
int I_CDPlayDisc(bool looping);
int I_CDGetStatus();
int I_CDResume();
void I_CDStop();
void I_CDPause();
void I_CDEject();
int I_CDCloseTray();
