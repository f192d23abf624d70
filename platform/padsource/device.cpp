// The pad source of the handheld: the pad's registers in the device's physical
// memory, reached through the memory device.
//
// Opening the memory device needs privileges, so the program claims the
// descriptor just before it drops them (I_DropPrivileges) and the pad's
// start-up maps it later. Only reads are ever made, so both the open and the
// mapping are read-only. Where the device is missing or refuses, the pad reads
// idle instead of the first poll reading through a failed mapping.
#define _FILE_OFFSET_BITS 64  // the register block lies above 2 GiB

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "core/m_print.h"
#include "platform/gp2x_padregisters.h"
#include "platform/i_gp2xpad.h"

namespace
{
constexpr off_t RegisterBlockAddress = off_t(0xC0000000u);
constexpr size_t RegisterBlockSize = 0x10000;

int PadRegistersDescriptor = -1;
int ClaimError;
bool PadRegistersClaimed;
const volatile uint16_t *Registers;

uint16_t ReadRegister(size_t byteOffset) { return Registers[byteOffset / sizeof(uint16_t)]; }

void ReportMapFailure(int error)
{
	C_Print("GP2X_InputInit: cannot map the pad registers: %s\n", strerror(error));
}
}  // namespace

int GP2X_ClaimPadRegisters()
{
	if (PadRegistersClaimed)
		return PadRegistersDescriptor;
	PadRegistersClaimed = true;
	PadRegistersDescriptor = open("/dev/mem", O_RDONLY | O_SYNC | O_CLOEXEC);
	if (PadRegistersDescriptor < 0)
		ClaimError = errno;
	return PadRegistersDescriptor;
}

int GP2X_PadRegistersDescriptor() { return PadRegistersDescriptor; }

void GP2X_MapPadRegisters()
{
	if (Registers != nullptr)
		return;
	const int descriptor = GP2X_ClaimPadRegisters();
	if (descriptor < 0)
	{
		ReportMapFailure(ClaimError);
		return;
	}
	void *block = mmap(nullptr, RegisterBlockSize, PROT_READ, MAP_SHARED, descriptor, RegisterBlockAddress);
	const int mapError = errno;
	close(descriptor);
	PadRegistersDescriptor = -1;
	if (block == MAP_FAILED)
	{
		ReportMapFailure(mapError);
		return;
	}
	Registers = static_cast<const volatile uint16_t *>(block);
}

void GP2X_ReadPadRegisters(uint16_t &r1184, uint16_t &r1186, uint16_t &r1198)
{
	if (Registers == nullptr)
	{
		r1184 = GP2X_IdleR1184;
		r1186 = GP2X_IdleR1186;
		r1198 = GP2X_IdleR1198;
		return;
	}
	r1184 = ReadRegister(0x1184);
	r1186 = ReadRegister(0x1186);
	r1198 = ReadRegister(0x1198);
}
