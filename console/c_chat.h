// Sending chat: the say net command that the chat line, the macros and the
// say commands append to the local stream.
#pragma once

// Sends a message; flags bit 0 makes it a team message. A text that starts
// with "/me" is sent as an action.
void C_SayText(const char *text, int flags);
