// The pad register source: "/dev/mem" on the handheld, nothing elsewhere.
#include "platform/gp2x_padregisters.h"

#include <fcntl.h>

namespace
{
int PadRegistersDescriptor = -1;
bool PadRegistersClaimed;
}  // namespace

int GP2X_ClaimPadRegisters()
{
	if (PadRegistersClaimed)
		return PadRegistersDescriptor;
	PadRegistersClaimed = true;
#ifdef QUORL_TARGET_GP2X
	PadRegistersDescriptor = open("/dev/mem", O_RDWR | O_CLOEXEC);
#endif
	return PadRegistersDescriptor;
}

int GP2X_PadRegistersDescriptor() { return PadRegistersDescriptor; }
