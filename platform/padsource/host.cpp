// The pad source of hosts without the handheld's registers: nothing is
// claimed or opened, and the pad always reads idle.
#include "platform/gp2x_padregisters.h"
#include "platform/i_gp2xpad.h"

int GP2X_ClaimPadRegisters() { return -1; }
int GP2X_PadRegistersDescriptor() { return -1; }

void GP2X_MapPadRegisters() {}

void GP2X_ReadPadRegisters(uint16_t &r1184, uint16_t &r1186, uint16_t &r1198)
{
	r1184 = GP2X_IdleR1184;
	r1186 = GP2X_IdleR1186;
	r1198 = GP2X_IdleR1198;
}
