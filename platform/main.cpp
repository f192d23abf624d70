// The process entry: the platform layer's entry routine with the real start-up.
#include "game/d_main.h"
#include "platform/i_main.h"

int main(int argc, char **argv)
{
	return I_Main(argc, argv, D_Startup);
}
