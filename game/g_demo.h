// Demo recording and playback, as other modules see them.
#pragma once

extern bool DemoRecording;
extern bool DemoPlayback;
// Set by a timed demo run with "-nodraw": frames are not drawn.
extern bool DemoNoDraw;

// Ends the demo being recorded (writing it out) or played back.
void G_EndDemo();
