// The kind of screen wipe the next frame-buffer wipe uses; 0 means none.
#pragma once

extern int WipeKind;

// The screen wipe the frame buffer runs: the start picture (true when a wipe
// of that type will run), the end picture, the steps (true when done) and the
// release of both pictures.
bool Wipe_CaptureStart(int type);
void Wipe_CaptureEnd();
bool Wipe_Run(int tics);
void Wipe_Finish();
