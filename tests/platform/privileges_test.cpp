// Dropping set-user-id privileges, in a child whose real user is not root but
// whose effective and saved ids are (as a set-user-id program starts).
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include "platform/i_privileges.h"

TEST(Privileges, DropSetsAllIdsToTheRealUserForGood)
{
	if (geteuid() != 0)
		GTEST_SKIP() << "needs root to set up a set-user-id child";

	const pid_t child = fork();
	ASSERT_GE(child, 0);
	if (child == 0)
	{
		if (setresgid(65534, 0, 0) != 0 || setresuid(65534, 0, 0) != 0)
			_exit(10);
		I_DropPrivileges();
		uid_t r, e, s;
		gid_t rg, eg, sg;
		getresuid(&r, &e, &s);
		getresgid(&rg, &eg, &sg);
		if (r != 65534 || e != 65534 || s != 65534)
			_exit(11);
		if (rg != 65534 || eg != 65534 || sg != 65534)
			_exit(12);
		// The saved id is gone too: root cannot be taken back.
		if (seteuid(0) == 0)
			_exit(13);
		_exit(0);
	}
	int status = 0;
	waitpid(child, &status, 0);
	ASSERT_TRUE(WIFEXITED(status));
	EXPECT_EQ(WEXITSTATUS(status), 0);
}
