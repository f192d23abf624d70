// The text form of an actor class's states and labels, one line each, as
// the definition tests compare them and decodump prints them:
//   "I: SPRT F TICS[ bright][ ACTION] -> NEXT" and "PATH -> TARGET",
// where NEXT and TARGET are an index of the class's own states,
// "CLASS:INDEX" for another class's, "stop" (a null next state) or "none"
// (a label without a state); TICS -1 lasts forever.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "actordefs/info.h"

// The name an action function is shown by (empty: none shown).
using FActionNamer = std::function<std::string(FActionFunction)>;

std::vector<std::string> DescribeOwnedStates(const FActorClassInfo &info, const FActionNamer &namer);
// In tree order: each level by name index, a label before its sub-labels.
std::vector<std::string> DescribeStateLabels(const FActorClassInfo &info);
// The lines joined by "; ", for comparing against one expected string.
std::string JoinLines(const std::vector<std::string> &lines);
