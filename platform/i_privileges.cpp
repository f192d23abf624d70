// Dropping set-user-id privileges.
//
// Setting only the effective user id would keep the saved set-user-id (so any
// later code could take root back) and leave the group ids alone. All three ids
// of both kinds are set to the real ones instead, and read back to be sure.
#include "platform/i_privileges.h"

#include <unistd.h>

#include "platform/gp2x_padregisters.h"
#include "platform/i_error.h"

void I_DropPrivileges()
{
	GP2X_ClaimPadRegisters();

	const gid_t gid = getgid();
	const uid_t uid = getuid();
	if (setresgid(gid, gid, gid) != 0)
		I_DieWithError("Could not drop group privileges");
	if (setresuid(uid, uid, uid) != 0)
		I_DieWithError("Could not drop user privileges");

	uid_t ruid, euid, suid;
	gid_t rgid, egid, sgid;
	if (getresuid(&ruid, &euid, &suid) != 0 || getresgid(&rgid, &egid, &sgid) != 0
		|| ruid != uid || euid != uid || suid != uid
		|| rgid != gid || egid != gid || sgid != gid)
	{
		I_DieWithError("Could not drop privileges");
	}
}
