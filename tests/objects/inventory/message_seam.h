// The centre messages shown while RecordCenterMessages is set
// (tests/objects/inventory/message_seam.cpp).
#pragma once

#include <string>
#include <vector>

extern std::vector<std::string> CenterMessages;
extern bool RecordCenterMessages;
