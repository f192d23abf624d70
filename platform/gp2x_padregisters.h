// The handheld's pad registers, reached through the device's memory.
//
// On the device the registers sit behind "/dev/mem", which needs privileges to
// open, so the descriptor is claimed before the program drops them and kept for
// the pad input. Other hosts have no such registers: nothing is opened there and
// the descriptor stays -1.
#pragma once

// Opens the register source once (on the device only); returns the descriptor.
int GP2X_ClaimPadRegisters();

// The descriptor claimed above, or -1.
int GP2X_PadRegistersDescriptor();
