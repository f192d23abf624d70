// The SDL video back end, as the video subsystem starts it.
#pragma once

// Starts the SDL video object that lists modes and makes frame buffers;
// registers its shut-down as an exit function.
void I_InitVideoDisplay();
