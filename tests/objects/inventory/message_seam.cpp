// Centre messages recorded instead of shown while a test asks for them (the
// linker routes the call here, tests/CMakeLists.txt).
#include "tests/objects/inventory/message_seam.h"

std::vector<std::string> CenterMessages;
bool RecordCenterMessages = false;

extern "C" {
void __real__Z19C_ShowCenterMessagePKc(const char *text);

void __wrap__Z19C_ShowCenterMessagePKc(const char *text)
{
	if (!RecordCenterMessages)
		return __real__Z19C_ShowCenterMessagePKc(text);
	CenterMessages.push_back(text != nullptr ? text : "");
}
}
