// The message of the recoverable error an action raises, for the core tests
// that check what bad input is refused with.
#pragma once

#include <functional>
#include <string>

#include "platform/i_error.h"

inline std::string RaisedMessage(const std::function<void()> &action)
{
	try
	{
		action();
	}
	catch (const CRecoverableError &error)
	{
		return error.GetMessage();
	}
	return "(nothing raised)";
}
