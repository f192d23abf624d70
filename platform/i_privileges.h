// Dropping set-user-id privileges at start-up.
#pragma once

// Claims the pad's device registers (the one open that may need privileges),
// then sets the real, effective and saved user and group ids to the real ones
// and verifies that they stuck. Any failure is a fatal error.
void I_DropPrivileges();
