// The intermission between levels.
#pragma once

struct FLevelEndInfo;

void WI_Begin(FLevelEndInfo *info);
void WI_Tick();
void WI_Paint();
