/*
 * Loads the sound definitions and then the actor classes once per program, keeping the text
 * printed meanwhile.
 */
#include "tests/support/packageclasses.h"

#include "actordefs/info.h"
#include "sound/s_sndinfo.h"
#include "tests/support/capture.h"

const std::string &DefinePackageClassesOnce()
{
	static const std::string startupText = [] {
		FOutputCapture capture(1);
		S_LoadSoundDefs();
		InitActorInfo();
		return capture.Finish();
	}();
	return startupText;
}
