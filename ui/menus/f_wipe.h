// The kind of screen wipe the next frame-buffer wipe uses; 0 means none.
#pragma once

extern int WipeKind;
