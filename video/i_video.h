// The SDL video back end, as the video subsystem starts it, and its mode
// routines.
#pragma once

class DFrameBuffer;

// Starts the SDL video object that lists modes and makes frame buffers;
// registers its shut-down as an exit function.
void I_InitVideoDisplay();
// Deletes the screen frame buffer, then the video object.
void I_ShutdownGraphics();
// A frame buffer of that size, full screen as the display kind and
// `fullscreen` say; may return the old one.
DFrameBuffer *I_CreateScreenFrameBuffer(int width, int height, DFrameBuffer *old);
// True when the mode list of that depth holds exactly that size.
bool I_VideoModeExists(int width, int height, int bits);
// Replaces the size by the nearest listed mode of that depth.
void I_FindNearestVideoMode(int *width, int *height, int bits);
